# Runs a Python example where the install put it, EXAMPLE (a script of the moved prefix's
# examples folder, its model beside it), against the prefix's Python modules, PYTHONDIR: by
# Debian's interpreter with PYTHONDIR alone on its path (no user site packages; neither the
# source tree nor the build tree on it), with ARGS, in which "<work>" stands for a new folder of
# its own under WORK, its working directory. Its standard output, log lines among it, must match
# EXPECTED, and the modules it may import (Messaging_pb2 among them) must be the prefix's.
get_filename_component(script ${EXAMPLE} NAME)
get_filename_component(name ${EXAMPLE} NAME_WE)
set(work_folder ${WORK}/${name})
file(REMOVE_RECURSE ${work_folder})
file(MAKE_DIRECTORY ${work_folder})
string(REPLACE "<work>" "${work_folder}" arguments "${ARGS}")
set(python ${CMAKE_COMMAND} -E env --unset=VELMORA_SOURCE_DIR PYTHONPATH=${PYTHONDIR}
           /usr/bin/python3 -s)

execute_process(COMMAND ${python} ${EXAMPLE} ${arguments}
                WORKING_DIRECTORY ${work_folder} OUTPUT_VARIABLE output ERROR_VARIABLE errors
                RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT output MATCHES "${EXPECTED}")
  message(FATAL_ERROR "${script} (exit ${result}) printed:\n${output}\nnot ${EXPECTED}\n"
                      "standard error:\n${errors}")
endif()

set(modules Messaging_pb2 KvoVelmoraPyApi _KvoVelmoraPyApi KvoVelmoraSignals _KvoVelmoraSignals kvoengine)
list(JOIN modules ", " imports)
execute_process(COMMAND ${python} -c
                  "import ${imports}\nfor module in (${imports}): print(module.__file__)"
                WORKING_DIRECTORY ${work_folder} OUTPUT_VARIABLE files OUTPUT_STRIP_TRAILING_WHITESPACE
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
