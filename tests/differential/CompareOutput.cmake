# cmake -DPROGRAM=exe [-DARGS=arg] [-DEMULATOR=wine] -DEXPECTED=file -DACTUAL=file
#       -P CompareOutput.cmake
# Runs a program and compares its standard output with a golden file, byte for byte; on a
# difference the actual output is left in ACTUAL for a diff.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGS} OUTPUT_FILE ${ACTUAL} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed: ${rc}")
endif()
file(SHA256 ${EXPECTED} expected_hash)
file(SHA256 ${ACTUAL} actual_hash)
if(NOT expected_hash STREQUAL actual_hash)
  message(FATAL_ERROR "output differs from ${EXPECTED}; see: diff ${EXPECTED} ${ACTUAL}")
endif()
