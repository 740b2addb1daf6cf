# Writes one artifact (pom, jar, sources, javadoc) into a Maven repository
# directory, with the checksums and metadata a file repository serves.
# -D REPOSITORY, GROUP, ARTIFACT, VERSION, POM, JAR, SOURCES, JAVADOC.
cmake_minimum_required(VERSION 3.20)

string(REPLACE "." "/" group_path ${GROUP})
set(artifact_dir ${REPOSITORY}/${group_path}/${ARTIFACT})
set(version_dir ${artifact_dir}/${VERSION})
file(MAKE_DIRECTORY ${version_dir})

function(publish source name)
  set(target ${version_dir}/${name})
  file(COPY_FILE ${source} ${target} ONLY_IF_DIFFERENT)
  foreach(algorithm MD5 SHA1)
    string(TOLOWER ${algorithm} extension)
    file(${algorithm} ${target} sum)
    file(WRITE ${target}.${extension} ${sum})
  endforeach()
endfunction()

set(base ${ARTIFACT}-${VERSION})
publish(${POM} ${base}.pom)
publish(${JAR} ${base}.jar)
publish(${SOURCES} ${base}-sources.jar)
publish(${JAVADOC} ${base}-javadoc.jar)

# The versions this repository holds, as a remote repository lists them.
file(GLOB versions RELATIVE ${artifact_dir} ${artifact_dir}/*/${ARTIFACT}-*.pom)
set(listed "")
foreach(pom ${versions})
  get_filename_component(held ${pom} DIRECTORY)
  string(APPEND listed "      <version>${held}</version>\n")
endforeach()
string(TIMESTAMP updated "%Y%m%d%H%M%S" UTC)
file(WRITE ${artifact_dir}/maven-metadata.xml
  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
  "<metadata>\n"
  "  <groupId>${GROUP}</groupId>\n"
  "  <artifactId>${ARTIFACT}</artifactId>\n"
  "  <versioning>\n"
  "    <latest>${VERSION}</latest>\n"
  "    <release>${VERSION}</release>\n"
  "    <versions>\n${listed}    </versions>\n"
  "    <lastUpdated>${updated}</lastUpdated>\n"
  "  </versioning>\n"
  "</metadata>\n")
foreach(algorithm MD5 SHA1)
  string(TOLOWER ${algorithm} extension)
  file(${algorithm} ${artifact_dir}/maven-metadata.xml sum)
  file(WRITE ${artifact_dir}/maven-metadata.xml.${extension} ${sum})
endforeach()
