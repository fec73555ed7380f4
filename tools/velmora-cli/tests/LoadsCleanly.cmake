# Loads MODEL with the velmora tool: it exits with 0, reports nothing on standard error, and the
# printed tree contains EXPECTED.
execute_process(COMMAND ${VELMORA} ${MODEL} OUTPUT_VARIABLE output ERROR_VARIABLE errors
                RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "velmora failed (${result}):\n${errors}")
endif()
string(FIND "${output}" "${EXPECTED}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "the tree lacks ${EXPECTED}:\n${output}")
endif()
