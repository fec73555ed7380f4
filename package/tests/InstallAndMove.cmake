# Installs the build tree BUILD_DIR into WORK/prefix, moves the prefix to WORK/moved and copies
# the tool alone into WORK/alone/BINDIR. Checks that the moved prefix holds each file of EXPECTED
# (";"-separated paths relative to it), and that no installed text file (CMake package,
# pkg-config file, headers, model files, Python modules, the message schema) names the prefix it
# was installed into, the build tree or the source tree SOURCE_DIR: what names a place names it
# relative to itself.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK}/prefix
                OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}):\n${errors}")
endif()
file(RENAME ${WORK}/prefix ${WORK}/moved)

foreach(expected IN LISTS EXPECTED)
  if(NOT EXISTS ${WORK}/moved/${expected})
    message(FATAL_ERROR "the install holds no ${expected}")
  endif()
endforeach()

file(GLOB_RECURSE texts ${WORK}/moved/*.cmake ${WORK}/moved/*.pc ${WORK}/moved/*.h
     ${WORK}/moved/*.def ${WORK}/moved/*.cpp ${WORK}/moved/*.velmora ${WORK}/moved/*.py
     ${WORK}/moved/*.proto)
foreach(text IN LISTS texts)
  file(READ ${text} content)
  foreach(place IN ITEMS ${WORK}/prefix ${BUILD_DIR} ${SOURCE_DIR})
    string(FIND "${content}" "${place}" found)
    if(NOT found EQUAL -1)
      message(FATAL_ERROR "${text} names ${place}")
    endif()
  endforeach()
endforeach()

file(COPY ${WORK}/moved/${BINDIR}/velmora DESTINATION ${WORK}/alone/${BINDIR})
