# Builds the project CONSUMER (a program `drop` that loads a model and steps it) against the
# installed prefix PREFIX with CMake in WORK/consumer, with the C++ compiler COMPILER (and the
# optional LAUNCHER and LINKER_FLAGS), then runs `drop MODEL SECONDS` from WORK, whose standard
# output must match EXPECTED.
file(REMOVE_RECURSE ${WORK}/consumer)
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${CONSUMER} -B ${WORK}/consumer -G Ninja
          -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_CXX_COMPILER=${COMPILER}
          -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER} -DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring the consumer failed (${result}):\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/consumer
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "building the consumer failed (${result}):\n${output}")
endif()
execute_process(COMMAND ${WORK}/consumer/drop ${MODEL} ${SECONDS} WORKING_DIRECTORY ${WORK}
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT output MATCHES "${EXPECTED}")
  message(FATAL_ERROR "drop (exit ${result}) printed:\n${output}\nnot ${EXPECTED}\n"
                      "standard error:\n${errors}")
endif()
