# Runs the velmora tool twice, with FIRST and with SECOND as its arguments (each separated by
# "|"), and checks that both exit with 0 and print the same standard output.
foreach(run IN ITEMS FIRST SECOND)
  string(REPLACE "|" ";" arguments "${${run}}")
  execute_process(COMMAND ${VELMORA} ${arguments} OUTPUT_VARIABLE output_${run}
                  ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "velmora ${arguments} exited with ${result}:\n${errors}")
  endif()
endforeach()
if(output_FIRST STREQUAL "")
  message(FATAL_ERROR "velmora ${FIRST} printed nothing")
endif()
if(NOT output_FIRST STREQUAL output_SECOND)
  message(FATAL_ERROR "velmora ${FIRST} and velmora ${SECOND} print differently:\n"
                      "${output_FIRST}\n---\n${output_SECOND}")
endif()
