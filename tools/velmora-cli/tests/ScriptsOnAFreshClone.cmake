# Runs the README's two commands in order, scripts/run-example.sh then scripts/test.sh, in a
# sandbox under SANDBOX where the installing, building, format check, fuzzing and ctest are
# stand-ins that record their arguments and the tool prints its own. Checks that the example's
# standard output is the tool's alone (the engine view of the WAM scene, then its simulation),
# that the example builds only the tool, in the release tree the install builds whole, that the
# test script sets again every option the example's configuration left in a tree it shares and
# turns the tests on, and that every ctest call fails when it finds no test.
file(REMOVE_RECURSE ${SANDBOX})
file(MAKE_DIRECTORY ${SANDBOX}/scripts ${SANDBOX}/bin ${SANDBOX}/build-release/tools/velmora-cli)
file(COPY ${SOURCE_DIR}/scripts/run-example.sh ${SOURCE_DIR}/scripts/test.sh
          ${SOURCE_DIR}/scripts/build-release.sh
     DESTINATION ${SANDBOX}/scripts)

function(stand_in path body)
  file(WRITE ${path} "#!/usr/bin/env bash\n${body}\n")
  file(CHMOD ${path} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()
stand_in(${SANDBOX}/scripts/install-deps.sh "echo installing")
stand_in(${SANDBOX}/scripts/check-format.sh "echo checking")
stand_in(${SANDBOX}/scripts/fuzz.sh "echo fuzzing \"$@\"")
stand_in(${SANDBOX}/scripts/build.sh "echo building \"$@\"; echo \"$*\" >> ${SANDBOX}/builds")
stand_in(${SANDBOX}/bin/ctest "echo \"$*\" >> ${SANDBOX}/ctests")
stand_in(${SANDBOX}/build-release/tools/velmora-cli/velmora "echo \"velmora $*\"")

execute_process(COMMAND bash ${SANDBOX}/scripts/run-example.sh OUTPUT_VARIABLE output
                RESULT_VARIABLE result)
set(expected "velmora --engine examples/wam/Scene.velmora
velmora --simulate 1 --every 6 examples/wam/Scene.velmora
")
if(NOT result EQUAL 0 OR NOT output STREQUAL expected)
  message(FATAL_ERROR "run-example.sh (${result}) wrote more than the tool's output:\n${output}")
endif()
file(STRINGS ${SANDBOX}/builds example_builds)
if(NOT example_builds MATCHES "^--target velmora build-release -DCMAKE_BUILD_TYPE=Release ")
  message(FATAL_ERROR "run-example.sh builds more than the tool, or not in the release tree: ${example_builds}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E env PATH=${SANDBOX}/bin:$ENV{PATH}
                        bash ${SANDBOX}/scripts/test.sh
                OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "test.sh failed (${result})")
endif()
file(STRINGS ${SANDBOX}/builds all_builds)
list(LENGTH example_builds skipped)
list(SUBLIST all_builds ${skipped} -1 test_builds)

foreach(example_build IN LISTS example_builds)
  string(REGEX REPLACE "^(--target [^ ]+ )+" "" example_build "${example_build}")
  string(REGEX MATCH "^[^ ]+" tree "${example_build}")
  string(REGEX MATCHALL "-D[A-Z_]+=" left_options "${example_build}")
  foreach(test_build IN LISTS test_builds)
    if(NOT test_build MATCHES "^${tree} ")
      continue()
    endif()
    foreach(option IN LISTS left_options)
      string(FIND "${test_build}" " ${option}" found)
      if(found EQUAL -1)
        message(FATAL_ERROR "test.sh leaves ${option} of ${tree} as the example set it: ${test_build}")
      endif()
    endforeach()
  endforeach()
endforeach()
foreach(test_build IN LISTS test_builds)
  if(NOT test_build MATCHES " -DVELMORA_TESTS=ON( |$)")
    message(FATAL_ERROR "test.sh does not turn the tests on: ${test_build}")
  endif()
endforeach()

file(STRINGS ${SANDBOX}/ctests ctests)
if(NOT ctests)
  message(FATAL_ERROR "test.sh runs no ctest")
endif()
foreach(ctest IN LISTS ctests)
  if(NOT ctest MATCHES "--no-tests=error")
    message(FATAL_ERROR "a ctest call passes without tests: ${ctest}")
  endif()
endforeach()
