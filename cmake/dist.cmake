# dist/: what a Windows user installs: the library, the tool and how to put
# them in place. pelmora-<version>.jar joins them from the Linux build, which
# assembles the one jar of every face once the faces are built.

# A user needs the build of their Outlook's bitness and a Java runtime of the
# same bitness; the notes say which this one is.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(PELMORA_INSTALL_TITLE "64-BIT WINDOWS")
  set(PELMORA_INSTALL_FOLDER "C:\\Program Files\\Pelmora")
  set(PELMORA_INSTALL_REQUIREMENTS [=[
  - 64-bit Windows.
  - A 64-bit Java runtime, Java 8 or later. A 32-bit Java runtime cannot
    load a 64-bit library: it fails with "Can't load AMD 64-bit .dll on a
    IA 32-bit platform". For a 32-bit Java runtime and a 32-bit Outlook,
    use the 32-bit build.
  - A 64-bit MAPI: 64-bit Outlook (what Office installs by default since
    Office 2019).]=])
else()
  set(PELMORA_INSTALL_TITLE "32-BIT WINDOWS")
  set(PELMORA_INSTALL_FOLDER "C:\\Program Files (x86)\\Pelmora")
  set(PELMORA_INSTALL_REQUIREMENTS [=[
  - 32-bit Windows, or 64-bit Windows running 32-bit programs.
  - A 32-bit Java runtime, Java 8 or later. A 64-bit Java runtime cannot
    load a 32-bit library: it fails with "Can't load IA 32-bit .dll on a
    AMD 64-bit platform".
  - A 32-bit MAPI: 32-bit Outlook, or the MAPI that came with Exchange.]=])
endif()
# configure_file gives the file's own lines Windows line ends, not those
# within a value.
string(REPLACE "\n" "\r\n" PELMORA_INSTALL_REQUIREMENTS "${PELMORA_INSTALL_REQUIREMENTS}")

# Windows line ends: users open it in Notepad.
configure_file(${PROJECT_SOURCE_DIR}/docs/INSTALL.txt ${CMAKE_BINARY_DIR}/INSTALL.txt @ONLY NEWLINE_STYLE CRLF)

set(PELMORA_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
set(PELMORA_DIST_FILES
  ${PELMORA_DIST_DIR}/Quendril.dll
  ${PELMORA_DIST_DIR}/Tarnwick.exe
  ${PELMORA_DIST_DIR}/INSTALL.txt)
add_custom_command(
  OUTPUT ${PELMORA_DIST_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PELMORA_DIST_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Quendril> ${PELMORA_DIST_DIR}/Quendril.dll
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:tarnwick> ${PELMORA_DIST_DIR}/Tarnwick.exe
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/INSTALL.txt ${PELMORA_DIST_DIR}/INSTALL.txt
  # A jar of an earlier layout would pass for the current one.
  COMMAND ${CMAKE_COMMAND} -E rm -f ${PELMORA_DIST_DIR}/pelmora.jar
  DEPENDS Quendril tarnwick ${CMAKE_BINARY_DIR}/INSTALL.txt
  COMMENT "dist/: Quendril.dll, Tarnwick.exe, INSTALL.txt")
add_custom_target(dist ALL DEPENDS ${PELMORA_DIST_FILES})
