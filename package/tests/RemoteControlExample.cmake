# Runs the README's remote controller, EXAMPLE (a Python script that finds the two-arm fixture,
# MODEL, in kvo-velmora/kvo-velmora.testing/models from two folders above its own), against the
# installed prefix's Python modules, PYTHONDIR: a copy of the script and of the model, in the
# checkout's layout under WORK/controller, run by Debian's interpreter with PYTHONDIR alone on
# its path (no user site packages; neither the source tree nor the build tree on it), the link on
# an endpoint in WORK. Its standard output, log lines among it, must match EXPECTED, and the
# modules it imports (Messaging_pb2 among them) must be the prefix's.
set(copy ${WORK}/controller)
file(REMOVE_RECURSE ${copy})
file(COPY ${EXAMPLE} DESTINATION ${copy}/examples/python)
file(COPY ${MODEL} DESTINATION ${copy}/kvo-velmora/kvo-velmora.testing/models)
get_filename_component(script ${EXAMPLE} NAME)
set(python ${CMAKE_COMMAND} -E env --unset=VELMORA_SOURCE_DIR PYTHONPATH=${PYTHONDIR}
           /usr/bin/python3 -s)

execute_process(COMMAND ${python} ${copy}/examples/python/${script} ipc://${copy}/link
                WORKING_DIRECTORY ${copy} OUTPUT_VARIABLE output ERROR_VARIABLE errors
                RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT output MATCHES "${EXPECTED}")
  message(FATAL_ERROR "${script} (exit ${result}) printed:\n${output}\nnot ${EXPECTED}\n"
                      "standard error:\n${errors}")
endif()

execute_process(COMMAND ${python} -c
                  "import Messaging_pb2, KvoVelmoraPyApi, _KvoVelmoraPyApi, kvoengine\nfor module in (Messaging_pb2, KvoVelmoraPyApi, _KvoVelmoraPyApi, kvoengine): print(module.__file__)"
                WORKING_DIRECTORY ${copy} OUTPUT_VARIABLE files OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
file(REAL_PATH ${PYTHONDIR} installed)
string(REPLACE "\n" ";" files "${files}")
foreach(file IN LISTS files)
  get_filename_component(folder ${file} DIRECTORY)
  file(REAL_PATH ${folder} folder)
  if(NOT folder STREQUAL installed)
    message(FATAL_ERROR "the example imported ${file}, not from ${installed}")
  endif()
endforeach()
