# The layering, held by the build. Product files include their neighbours by
# their path from the top ("session/mapi_session.h"), so the top folder itself
# cannot be an include directory: it would show every folder to every target.
# Instead each product target gets a folder of its own in the build tree that
# holds links to the source folders it may include, and nothing else; an
# include against the arrows then fails to compile:
#
#   fatal error: bridge/jni_support.h: No such file or directory
#
# PELMORA_PRODUCT marks product code for the emulation's headers, which the
# seam's headers must reach and which therefore stay on the include path: they
# refuse to be included by product code except through platform/.

# pelmora_layer(TARGET FOLDER...): TARGET includes only these folders.
function(pelmora_layer target)
  # Named after its contents, so a folder taken off the list is gone from
  # the next configure's view without anything ever being deleted.
  string(MD5 contents "${ARGN}")
  string(SUBSTRING ${contents} 0 8 contents)
  set(view ${CMAKE_BINARY_DIR}/layers/${target}-${contents})
  set(linked TRUE)
  foreach(folder IN LISTS ARGN)
    if(NOT IS_SYMLINK ${view}/${folder})
      get_filename_component(parent ${view}/${folder} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${view}/${folder} RESULT result SYMBOLIC)
      if(NOT result EQUAL 0)
        set(linked FALSE)
      endif()
    endif()
  endforeach()
  if(linked)
    target_include_directories(${target} PRIVATE ${view})
  else()
    # A Windows account without the right to make links: the build works,
    # only the arrows are no longer checked on this machine.
    message(WARNING "${target}: no folder links here; its includes are not checked against the layering")
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  endif()
  target_compile_definitions(${target} PRIVATE PELMORA_PRODUCT)
endfunction()
