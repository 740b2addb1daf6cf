# dist/: what a Windows user installs: the library, the tool, the Java classes
# (compiled by the build machine's JDK) and how to put them in place.
find_package(Java 11 REQUIRED COMPONENTS Development)
include(UseJava)

# Class files for Java 8: most 32-bit Java runtimes for Windows are 8 or 11.
set(CMAKE_JAVA_COMPILE_FLAGS --release 8 -encoding UTF-8)
file(GLOB_RECURSE PELMORA_DIST_JAVA_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/java/src/*.java)
add_jar(pelmora_jar SOURCES ${PELMORA_DIST_JAVA_SOURCES} OUTPUT_NAME pelmora)
get_target_property(PELMORA_DIST_JAR_FILE pelmora_jar JAR_FILE)

# Windows line ends: users open it in Notepad.
configure_file(${PROJECT_SOURCE_DIR}/docs/INSTALL.txt ${CMAKE_BINARY_DIR}/INSTALL.txt @ONLY NEWLINE_STYLE CRLF)

set(PELMORA_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
set(PELMORA_DIST_FILES
  ${PELMORA_DIST_DIR}/Quendril.dll
  ${PELMORA_DIST_DIR}/Tarnwick.exe
  ${PELMORA_DIST_DIR}/pelmora.jar
  ${PELMORA_DIST_DIR}/INSTALL.txt)
add_custom_command(
  OUTPUT ${PELMORA_DIST_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PELMORA_DIST_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Quendril> ${PELMORA_DIST_DIR}/Quendril.dll
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:tarnwick> ${PELMORA_DIST_DIR}/Tarnwick.exe
  COMMAND ${CMAKE_COMMAND} -E copy ${PELMORA_DIST_JAR_FILE} ${PELMORA_DIST_DIR}/pelmora.jar
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/INSTALL.txt ${PELMORA_DIST_DIR}/INSTALL.txt
  DEPENDS Quendril tarnwick pelmora_jar ${PELMORA_DIST_JAR_FILE} ${CMAKE_BINARY_DIR}/INSTALL.txt
  COMMENT "dist/: Quendril.dll, Tarnwick.exe, pelmora.jar, INSTALL.txt")
add_custom_target(dist ALL DEPENDS ${PELMORA_DIST_FILES})
