# The programs of the Windows build (vellumreg.exe, KeyScope.exe, Traffic.exe) run with UTF-8
# as their ANSI code page, through the activeCodePage setting of their manifest (Windows 10
# 1903 and later; Wine 8). The class library calls the ...A entry points of the registry and of
# the window system, and keeps text as 8-bit strings; in any other ANSI code page a key or value
# whose name that code page cannot spell (a CJK name under Windows-1252) comes back as question
# marks that open nothing. With UTF-8 every name is reached and shown, as on Linux. The price:
# string data that is not valid UTF-8 cannot be kept as a string there (the registry holds
# UTF-16), where a single-byte code page keeps every byte.
#
# vellum_utf8_code_page(TARGET) gives an executable that manifest. The manifest is compiled
# once, when the build is configured, into a resource object linked into each such program.
set(vellum_manifest ${CMAKE_CURRENT_LIST_DIR}/Utf8CodePage.manifest)
set(vellum_manifest_rc ${PROJECT_BINARY_DIR}/Utf8CodePage.rc)
set(vellum_manifest_obj ${PROJECT_BINARY_DIR}/Utf8CodePage.res.obj)
file(WRITE ${vellum_manifest_rc} "1 24 \"${vellum_manifest}\"\n")
if(NOT CMAKE_RC_COMPILER)
  message(FATAL_ERROR "the Windows build needs a resource compiler (windres) for its manifest")
endif()
execute_process(
  COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${vellum_manifest_rc} -o ${vellum_manifest_obj}
  RESULT_VARIABLE vellum_manifest_result ERROR_VARIABLE vellum_manifest_error)
if(NOT vellum_manifest_result EQUAL 0)
  message(FATAL_ERROR "compiling ${vellum_manifest} failed: ${vellum_manifest_error}")
endif()
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${vellum_manifest})
function(vellum_utf8_code_page target)
  target_link_options(${target} PRIVATE ${vellum_manifest_obj})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${vellum_manifest_obj})
endfunction()
