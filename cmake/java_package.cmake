# pelmora-<version>.jar and the Maven artifacts, included from java/.
#
# The classes are compiled for Java 8. The jar carries the Linux natives of
# this build (copied with the run path $ORIGIN, so they find each other
# wherever they are put) and the Windows DLLs of the Windows builds beside
# this one, when they are there; it is assembled on every build, because those
# builds happen outside this one. scripts/test builds it again after the
# Windows faces, which copies the same jar into their dist/.

set(PELMORA_JAR_FILE ${CMAKE_CURRENT_BINARY_DIR}/pelmora-${PROJECT_VERSION}.jar)
set(PELMORA_WINDOWS_X86_DIR ${PROJECT_SOURCE_DIR}/build/windows-i686 CACHE PATH
  "The 32-bit Windows build whose Quendril.dll the jar carries")
set(PELMORA_WINDOWS_X86_64_DIR ${PROJECT_SOURCE_DIR}/build/windows-x86_64 CACHE PATH
  "The 64-bit Windows build whose Quendril.dll the jar carries")
set(PELMORA_MAVEN_REPOSITORY ${CMAKE_BINARY_DIR}/maven-repository CACHE PATH
  "The Maven repository (a directory) that the maven_repository target writes")

file(GLOB_RECURSE PELMORA_JAVA_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.java)
set(PELMORA_JAVA_GENERATED ${CMAKE_CURRENT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/src/com/korvane/pelmora/PelmoraVersion.java.in
  ${PELMORA_JAVA_GENERATED}/com/korvane/pelmora/PelmoraVersion.java @ONLY)
list(APPEND PELMORA_JAVA_SOURCES ${PELMORA_JAVA_GENERATED}/com/korvane/pelmora/PelmoraVersion.java)

set(PELMORA_CLASSES ${CMAKE_CURRENT_BINARY_DIR}/classes)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/classes.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${PELMORA_CLASSES}
  COMMAND ${Java_JAVAC_EXECUTABLE} --release 8 -encoding UTF-8 -d ${PELMORA_CLASSES} ${PELMORA_JAVA_SOURCES}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/classes.stamp
  DEPENDS ${PELMORA_JAVA_SOURCES}
  COMMENT "Compiling com.korvane.pelmora for Java 8")

install(TARGETS Quendril mapiemu LIBRARY DESTINATION linux-x86_64 COMPONENT pelmora_natives)
set(PELMORA_NATIVES ${CMAKE_CURRENT_BINARY_DIR}/natives)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/natives.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${PELMORA_NATIVES}
  COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --component pelmora_natives --prefix ${PELMORA_NATIVES} --strip
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/natives.stamp
  DEPENDS Quendril mapiemu
  COMMENT "Linux natives for the jar, with the run path \$ORIGIN")

get_filename_component(PELMORA_JDK_BIN ${Java_JAVAC_EXECUTABLE} DIRECTORY)
find_program(PELMORA_JAR_TOOL jar HINTS ${PELMORA_JDK_BIN} REQUIRED)
find_program(PELMORA_JAVADOC javadoc HINTS ${PELMORA_JDK_BIN} REQUIRED)

add_custom_target(pelmora_jar ALL
  COMMAND ${CMAKE_COMMAND}
    -DVERSION=${PROJECT_VERSION} -DJAR=${PELMORA_JAR_TOOL} -DCLASSES=${PELMORA_CLASSES}
    -DWORK=${CMAKE_CURRENT_BINARY_DIR}/jar-work -DOUTPUT=${PELMORA_JAR_FILE}
    "-DPLATFORMS=linux-x86_64\;windows-x86\;windows-x86_64"
    -DNATIVES_linux-x86_64=${PELMORA_NATIVES}/linux-x86_64
    -DNATIVES_windows-x86=${PELMORA_WINDOWS_X86_DIR}/dist/Quendril.dll
    -DNATIVES_windows-x86_64=${PELMORA_WINDOWS_X86_64_DIR}/dist/Quendril.dll
    "-DDISTS=${PELMORA_WINDOWS_X86_DIR}/dist\;${PELMORA_WINDOWS_X86_64_DIR}/dist"
    -DOBJDUMP=${CMAKE_OBJDUMP}
    -P ${PROJECT_SOURCE_DIR}/cmake/java_artifacts.cmake
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/classes.stamp ${CMAKE_CURRENT_BINARY_DIR}/natives.stamp
  BYPRODUCTS ${PELMORA_JAR_FILE}
  COMMENT "pelmora-${PROJECT_VERSION}.jar")
# As add_jar's targets have it, so INCLUDE_JARS can name the target.
set_target_properties(pelmora_jar PROPERTIES JAR_FILE ${PELMORA_JAR_FILE})

# Sources and javadoc for the Maven artifacts; the javadoc fails the build on
# any doclint warning.
set(PELMORA_JAVADOC_DIR ${CMAKE_CURRENT_BINARY_DIR}/javadoc)
set(PELMORA_SOURCES_JAR ${CMAKE_CURRENT_BINARY_DIR}/pelmora-${PROJECT_VERSION}-sources.jar)
set(PELMORA_JAVADOC_JAR ${CMAKE_CURRENT_BINARY_DIR}/pelmora-${PROJECT_VERSION}-javadoc.jar)
add_custom_command(
  OUTPUT ${PELMORA_JAVADOC_JAR}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${PELMORA_JAVADOC_DIR}
  COMMAND ${PELMORA_JAVADOC} --release 8 -encoding UTF-8 -docencoding UTF-8 -charset UTF-8 -quiet
    -Xdoclint:all -Werror -notimestamp -windowtitle "Pelmora ${PROJECT_VERSION}"
    -d ${PELMORA_JAVADOC_DIR} ${PELMORA_JAVA_SOURCES}
  COMMAND ${PELMORA_JAR_TOOL} --create --file ${PELMORA_JAVADOC_JAR} --date 1980-01-01T00:00:02Z -C ${PELMORA_JAVADOC_DIR} .
  DEPENDS ${PELMORA_JAVA_SOURCES}
  COMMENT "javadoc with doclint")
set(PELMORA_SOURCES_DIR ${CMAKE_CURRENT_BINARY_DIR}/sources)
add_custom_command(
  OUTPUT ${PELMORA_SOURCES_JAR}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${PELMORA_SOURCES_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_SOURCE_DIR}/src ${PELMORA_SOURCES_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PELMORA_JAVA_GENERATED} ${PELMORA_SOURCES_DIR}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${PELMORA_SOURCES_DIR}/com/korvane/pelmora/PelmoraVersion.java.in
  COMMAND ${PELMORA_JAR_TOOL} --create --file ${PELMORA_SOURCES_JAR} --date 1980-01-01T00:00:02Z -C ${PELMORA_SOURCES_DIR} .
  DEPENDS ${PELMORA_JAVA_SOURCES}
  COMMENT "pelmora-${PROJECT_VERSION}-sources.jar")

configure_file(${CMAKE_CURRENT_SOURCE_DIR}/pom.xml.in ${CMAKE_CURRENT_BINARY_DIR}/pelmora-${PROJECT_VERSION}.pom @ONLY)
add_custom_target(maven_repository ALL
  COMMAND ${CMAKE_COMMAND} -DREPOSITORY=${PELMORA_MAVEN_REPOSITORY} -DGROUP=com.korvane -DARTIFACT=pelmora
    -DVERSION=${PROJECT_VERSION} -DPOM=${CMAKE_CURRENT_BINARY_DIR}/pelmora-${PROJECT_VERSION}.pom
    -DJAR=${PELMORA_JAR_FILE} -DSOURCES=${PELMORA_SOURCES_JAR} -DJAVADOC=${PELMORA_JAVADOC_JAR}
    -P ${PROJECT_SOURCE_DIR}/cmake/maven_repository.cmake
  DEPENDS ${PELMORA_SOURCES_JAR} ${PELMORA_JAVADOC_JAR} ${CMAKE_CURRENT_BINARY_DIR}/pelmora-${PROJECT_VERSION}.pom
  COMMENT "com.korvane:pelmora:${PROJECT_VERSION} into ${PELMORA_MAVEN_REPOSITORY}")
add_dependencies(maven_repository pelmora_jar)
