# Builds the program `drop` of the project CONSUMER (it loads a model and steps it) against the
# installed prefix PREFIX, in WORK/<WITH>, WITH its CMake package ("cmake") or with what
# pkg-config gives from PREFIX/LIBDIR/pkgconfig ("pkg-config", the package's BuiltinBundleRoot.cpp
# compiled beside it), with the C++ compiler COMPILER, the optional LAUNCHER and LINKER_FLAGS.
# Then runs `drop MODEL SECONDS` from WORK, whose standard output must match EXPECTED.
set(build ${WORK}/${WITH})
file(REMOVE_RECURSE ${build})
function(run what)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output ERROR_VARIABLE output
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${ARGN}\n${output}")
  endif()
endfunction()

if(WITH STREQUAL "cmake")
  run("configuring the consumer"
      ${CMAKE_COMMAND} -S ${CONSUMER} -B ${build} -G Ninja -DCMAKE_PREFIX_PATH=${PREFIX}
      -DCMAKE_CXX_COMPILER=${COMPILER} -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER}
      -DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS})
  run("building the consumer" ${CMAKE_COMMAND} --build ${build})
elseif(WITH STREQUAL "pkg-config")
  set(ENV{PKG_CONFIG_PATH} ${PREFIX}/${LIBDIR}/pkgconfig)
  execute_process(COMMAND pkg-config --cflags --libs kvovelmora OUTPUT_VARIABLE flags
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  foreach(variable IN ITEMS pkgdatadir bundledir)
    execute_process(COMMAND pkg-config --variable=${variable} kvovelmora
                    OUTPUT_VARIABLE ${variable} OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  file(MAKE_DIRECTORY ${build})
  run("compiling the consumer with pkg-config's flags"
      ${LAUNCHER} ${COMPILER} -std=c++20 ${CONSUMER}/Drop.cpp
      ${pkgdatadir}/BuiltinBundleRoot.cpp "-DKVOVELMORA_BUNDLE_ROOT=\"${bundledir}\""
      -o ${build}/drop ${LINKER_FLAGS} ${flags})
else()
  message(FATAL_ERROR "WITH is cmake or pkg-config, not ${WITH}")
endif()

execute_process(COMMAND ${build}/drop ${MODEL} ${SECONDS} WORKING_DIRECTORY ${WORK}
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT output MATCHES "${EXPECTED}")
  message(FATAL_ERROR "drop (exit ${result}) printed:\n${output}\nnot ${EXPECTED}\n"
                      "standard error:\n${errors}")
endif()
