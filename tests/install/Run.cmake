# run(WHAT text COMMAND command... [OUTPUT variable]): runs the command and stops the script with
# its output when it fails; OUTPUT gets its standard output, stripped.
function(run)
  cmake_parse_arguments(R "" "WHAT;OUTPUT" "COMMAND" ${ARGN})
  execute_process(COMMAND ${R_COMMAND} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc)
    message(FATAL_ERROR "${R_WHAT} failed (${rc}):\n${out}\n${err}")
  endif()
  if(R_OUTPUT)
    string(STRIP "${out}" out)
    set(${R_OUTPUT} "${out}" PARENT_SCOPE)
  endif()
endfunction()
