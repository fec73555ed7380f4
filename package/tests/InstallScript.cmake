# Runs scripts/install.sh with a relative prefix in a sandbox under SANDBOX where installing the
# packages, building and cmake are stand-ins that record their arguments. Checks that it builds
# a release tree without debug information, tests or benchmarks, and installs that tree, stripped,
# into the prefix made absolute; and that it refuses to run without a prefix.
file(REMOVE_RECURSE ${SANDBOX})
file(MAKE_DIRECTORY ${SANDBOX}/scripts ${SANDBOX}/bin ${SANDBOX}/elsewhere)
file(COPY ${SOURCE_DIR}/scripts/install.sh ${SOURCE_DIR}/scripts/build-release.sh
     DESTINATION ${SANDBOX}/scripts)

function(stand_in path body)
  file(WRITE ${path} "#!/usr/bin/env bash\n${body}\n")
  file(CHMOD ${path} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()
stand_in(${SANDBOX}/scripts/install-deps.sh "echo installing")
stand_in(${SANDBOX}/scripts/build.sh "echo \"$*\" >> ${SANDBOX}/builds")
stand_in(${SANDBOX}/bin/cmake "echo \"$*\" >> ${SANDBOX}/installs")

execute_process(COMMAND ${CMAKE_COMMAND} -E env PATH=${SANDBOX}/bin:$ENV{PATH}
                        bash ${SANDBOX}/scripts/install.sh ../opt/kvovelmora
                WORKING_DIRECTORY ${SANDBOX}/elsewhere RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install.sh failed (${result})")
endif()
file(READ ${SANDBOX}/builds builds)
foreach(option IN ITEMS "^build-release " " -DCMAKE_BUILD_TYPE=Release "
                        " -DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG " " -DVELMORA_TESTS=OFF "
                        " -DVELMORA_BENCHMARKS=OFF ")
  if(NOT builds MATCHES "${option}")
    message(FATAL_ERROR "install.sh builds without ${option}: ${builds}")
  endif()
endforeach()
file(READ ${SANDBOX}/installs installs)
if(NOT installs STREQUAL "--install build-release --prefix ${SANDBOX}/opt/kvovelmora --strip\n")
  message(FATAL_ERROR "install.sh installs otherwise: ${installs}")
endif()

execute_process(COMMAND bash ${SANDBOX}/scripts/install.sh RESULT_VARIABLE result
                ERROR_VARIABLE errors)
if(NOT result EQUAL 2 OR NOT errors STREQUAL "usage: scripts/install.sh PREFIX\n")
  message(FATAL_ERROR "install.sh without a prefix (${result}): ${errors}")
endif()
