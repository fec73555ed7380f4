# Checks that the installed prefix PREFIX names the folder of the remote-control link's message
# schema, PREFIX/PROTODIR, in its CMake package (the project SCHEMA_PROJECT configured in
# WORK/schema with the C++ compiler COMPILER) and in its pkg-config file (PREFIX/LIBDIR/pkgconfig),
# and that the folder holds the schema as the source tree has it (SCHEMA).
set(build ${WORK}/schema)
file(REMOVE_RECURSE ${build})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SCHEMA_PROJECT} -B ${build} -G Ninja
                        -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_CXX_COMPILER=${COMPILER}
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring the project that finds the schema failed (${result}):\n${output}")
endif()
file(READ ${build}/proto-dir.txt from_cmake)

set(ENV{PKG_CONFIG_PATH} ${PREFIX}/${LIBDIR}/pkgconfig)
execute_process(COMMAND pkg-config --variable=protodir kvovelmora OUTPUT_VARIABLE from_pkgconfig
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

file(READ ${SCHEMA} expected)
foreach(with IN ITEMS cmake pkgconfig)
  file(REAL_PATH ${from_${with}} folder)
  file(REAL_PATH ${PREFIX}/${PROTODIR} installed)
  if(NOT folder STREQUAL installed)
    message(FATAL_ERROR "${with} names ${from_${with}} as the schema's folder, not ${installed}")
  endif()
  file(READ ${folder}/Messaging.proto schema)
  if(NOT schema STREQUAL expected)
    message(FATAL_ERROR "${folder}/Messaging.proto is not the source tree's ${SCHEMA}")
  endif()
endforeach()
