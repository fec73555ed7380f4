# Loads MODEL with the velmora tool: it exits with 0, its standard output is the tree and nothing
# else, and the log lines of the load (containing EXPECTED_LOG) are on standard error.
execute_process(COMMAND ${VELMORA} ${MODEL} OUTPUT_VARIABLE output ERROR_VARIABLE errors
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "velmora failed (${result}):\n${errors}")
endif()
if(NOT output MATCHES "^{\"__name\":[^\n]*}\n$")
  message(FATAL_ERROR "standard output holds more than the tree:\n${output}")
endif()
string(FIND "${errors}" "${EXPECTED_LOG}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "standard error lacks the log line ${EXPECTED_LOG}:\n${errors}")
endif()
