# Exports MODEL with the velmora tool into the file OUTPUT (with the further OPTIONS, separated
# by "|"), then loads what it wrote with --engine: both runs succeed, and the engine view of the
# written model is EXPECTED.
string(REPLACE "|" ";" options "${OPTIONS}")
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${VELMORA} ${options} --export ${OUTPUT} ${MODEL}
                ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the export failed (${result}):\n${errors}")
endif()
execute_process(COMMAND ${VELMORA} --engine ${OUTPUT}
                OUTPUT_VARIABLE view ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the written model does not load (${result}):\n${errors}")
endif()
if(NOT view STREQUAL EXPECTED)
  message(FATAL_ERROR "the written model's engine view is\n${view}\nnot\n${EXPECTED}")
endif()
