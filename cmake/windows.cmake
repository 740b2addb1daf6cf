# Windows face: the real MAPI32.dll through an import library of our own that
# binds by ordinal, the JDK's jni.h with our own jni_md.h.
find_program(PELMORA_DLLTOOL NAMES ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32-dlltool dlltool REQUIRED)
# The same ordinals on both architectures; only the names the compiler asks
# for differ (stdcall-decorated on 32-bit).
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(PELMORA_MAPI32_DEF ${PROJECT_SOURCE_DIR}/cmake/mapi32_x86_64.def)
else()
  set(PELMORA_MAPI32_DEF ${PROJECT_SOURCE_DIR}/cmake/mapi32.def)
endif()
set(PELMORA_MAPI32_IMPLIB ${CMAKE_BINARY_DIR}/libmapi32_ordinal.a)
add_custom_command(
  OUTPUT ${PELMORA_MAPI32_IMPLIB}
  COMMAND ${PELMORA_DLLTOOL} --input-def ${PELMORA_MAPI32_DEF}
          --output-lib ${PELMORA_MAPI32_IMPLIB} --kill-at
  DEPENDS ${PELMORA_MAPI32_DEF}
  COMMENT "MAPI32 import library by ordinal")
add_custom_target(mapi32_implib DEPENDS ${PELMORA_MAPI32_IMPLIB})
add_library(mapi32_ordinal STATIC IMPORTED GLOBAL)
set_target_properties(mapi32_ordinal PROPERTIES IMPORTED_LOCATION ${PELMORA_MAPI32_IMPLIB})
add_dependencies(mapi32_ordinal mapi32_implib)

# jni.h comes from the build machine's JDK; only its machine header differs.
include(${CMAKE_CURRENT_LIST_DIR}/jni.cmake)
set(PELMORA_JNI_INCLUDE_DIRS ${PROJECT_SOURCE_DIR}/cmake/jni ${PELMORA_JNI_INCLUDE})

add_link_options(-static-libgcc -static-libstdc++)
