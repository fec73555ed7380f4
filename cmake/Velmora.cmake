# Shared build settings and the two functions every library folder uses.

option(VELMORA_WERROR "Treat compiler warnings as errors" OFF)
set(VELMORA_WARNINGS -Wall -Wextra -Wshadow -Wpedantic)
if(VELMORA_WERROR)
  list(APPEND VELMORA_WARNINGS -Werror)
endif()
set(VELMORA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

if(VELMORA_SANITIZE)
  add_compile_options(${VELMORA_SANITIZER_FLAGS})
  add_link_options(${VELMORA_SANITIZER_FLAGS})
  # The sanitizers' metadata gives a position-independent program millions of relocations,
  # which the loader applies at every start: half a second for each test process.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

# The LLVM linker links the large test programs in a fraction of the time and memory of the
# default one; without it the default linker serves.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VELMORA_HAS_LLD)
if(VELMORA_HAS_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Unity builds: a library or test program compiles its sources (the generated classes of a
# bundle included) in batches of VELMORA_UNITY_BUILD_BATCH_SIZE files (0: all in one), so that
# the heavy headers they share are parsed, and the templates and inline functions they share
# compiled, once per batch rather than once per file. The file-local names of a target's files
# must therefore differ from one file to the other. One batch per target, measured side by side
# on two cores each against batches of 16: the release build of the tool 766 s of CPU against
# 947 s, the sanitizer tree 1,816 s against 1,946 s, the plain tree's nine largest targets 294 s
# of job time against 450 s; a build of a whole tree has targets enough to keep every core busy.
option(VELMORA_UNITY_BUILD "Compile the sources of each library and test program in batches" ON)
set(VELMORA_UNITY_BUILD_BATCH_SIZE 0 CACHE STRING "Sources per unity batch (0: the whole target)")

# velmora_target_defaults(<target>): the warnings and batching every library and test program
# shares.
function(velmora_target_defaults target)
  target_compile_options(${target} PRIVATE ${VELMORA_WARNINGS})
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ${VELMORA_UNITY_BUILD}
    UNITY_BUILD_BATCH_SIZE ${VELMORA_UNITY_BUILD_BATCH_SIZE})
endfunction()

# velmora_library_defaults(<target>): the settings every library shares; what links one is
# compiled as C++20 too, as its headers need.
function(velmora_library_defaults target)
  velmora_target_defaults(${target})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_features(${target} PUBLIC cxx_std_20)
endfunction()

# Every log call site is compiled in; the logger's runtime level decides what is written.
add_compile_definitions(SPDLOG_ACTIVE_LEVEL=SPDLOG_LEVEL_TRACE)

# Where an install puts the libraries' headers (one include tree for all of them), its data
# (the built-in bundles' model folders, one subfolder per bundle named after it, the
# remote-control link's message schema and the Python examples with their models) and the CMake
# package, under the prefix in the GNU layout.
include(GNUInstallDirs)
set(VELMORA_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/KvoVelmora)
set(VELMORA_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/KvoVelmora)
set(VELMORA_INSTALL_BUNDLEDIR ${VELMORA_INSTALL_DATADIR}/bundles)
set(VELMORA_INSTALL_PROTODIR ${VELMORA_INSTALL_DATADIR}/proto)
set(VELMORA_INSTALL_PYTHON_EXAMPLEDIR ${VELMORA_INSTALL_DATADIR}/examples/python)
set(VELMORA_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/KvoVelmora)

# velmora_install_library(<target> <export name>)
# Installs the library into the package's export set, where other projects link it as
# KvoVelmora::<export name>; its headers are those of the install's include tree. The global
# property VELMORA_INSTALLED_LIBRARIES lists the installed libraries in the order they are added.
function(velmora_install_library target export_name)
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${export_name})
  target_include_directories(${target} INTERFACE $<INSTALL_INTERFACE:${VELMORA_INSTALL_INCLUDEDIR}>)
  install(TARGETS ${target} EXPORT KvoVelmoraTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  set_property(GLOBAL APPEND PROPERTY VELMORA_INSTALLED_LIBRARIES ${target})
endfunction()

# velmora_sanitized_level(<target> <optimised>): under the sanitizers, a library whose code the
# tests and fuzz targets do not spend their time in is compiled without optimisation. There the
# sanitizers' checks make optimising cost two to three times the compile (the language's analysis
# 36 s against 13 s, the engine's world state 19 s against 8 s), and such code runs a few times
# per load, not per step. The libraries that run every step or every input stay optimised.
function(velmora_sanitized_level target optimised)
  if(VELMORA_SANITIZE AND NOT optimised)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# velmora_add_library(<target> EXPORT_NAME <name> | INTERNAL  DEPS <targets...>
#                     [OPTIMISED_UNDER_SANITIZERS])
# Sources are src/**/*.cpp of the calling folder, public headers live in include/. A library is
# installed with its headers as KvoVelmora::<name>, unless it is INTERNAL: for the tests,
# benchmarks and fuzz targets alone. Under the sanitizers it keeps the tree's optimisation only
# with OPTIMISED_UNDER_SANITIZERS (see velmora_sanitized_level).
function(velmora_add_library target)
  cmake_parse_arguments(ARG "INTERNAL;OPTIMISED_UNDER_SANITIZERS" "EXPORT_NAME" "DEPS" ${ARGN})
  if(NOT ARG_INTERNAL AND NOT ARG_EXPORT_NAME)
    message(FATAL_ERROR "${target}: an EXPORT_NAME to install it under, or INTERNAL")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "${target}: no sources under ${CMAKE_CURRENT_SOURCE_DIR}/src")
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
                                       PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  velmora_library_defaults(${target})
  velmora_sanitized_level(${target} "${ARG_OPTIMISED_UNDER_SANITIZERS}")
  if(NOT ARG_INTERNAL)
    velmora_install_library(${target} ${ARG_EXPORT_NAME})
    install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/include/ DESTINATION ${VELMORA_INSTALL_INCLUDEDIR})
  endif()
endfunction()

# CTest runs each test of a test program in a process of its own, so that a test that needs
# what another test left behind fails. Under the sanitizers a process start costs more than
# most tests: that tree may run each program's tests in one process instead.
option(VELMORA_TESTS_PER_PROGRAM "One CTest test per test program, running all its tests" OFF)

# velmora_add_test_executable(<target> SOURCES <files...> DEPS <targets...> [COST <cost>]
#                             [SHARDS <count>] [OPTIMISED])
# A GoogleTest program whose tests CTest runs one by one (or all at once, see above). Test code
# is compiled without optimisation whatever the build type: it builds faster, and the code under
# test keeps its own. A program whose tests check every step of long runs keeps the tree's level
# (OPTIMISED): unoptimised, the engine's checks took 40 % of its time under the sanitizers (248 s
# of processor time against 128 s for two of its longest tests) and a fifth without them (132 s
# against 104 s for its five longest tables), for 15 s more of compiling. CTest starts the tests
# of higher COST first; a fresh tree has no times of earlier runs to order them by, and a long
# test started last runs alone while the other cores idle. Run all at once, a program with SHARDS
# runs in that many processes, each a GoogleTest shard of its tests (`<target>_shard_<index>`):
# one program far longer than the others would keep one core busy after the rest are done.
function(velmora_add_test_executable target)
  cmake_parse_arguments(ARG "OPTIMISED" "COST;SHARDS" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  velmora_target_defaults(${target})
  if(NOT ARG_OPTIMISED)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  if(NOT VELMORA_TESTS_PER_PROGRAM)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES COST ${ARG_COST})
  elseif(ARG_SHARDS GREATER 1)
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${target}_shard_${shard} COMMAND ${target})
      set_tests_properties(${target}_shard_${shard} PROPERTIES COST ${ARG_COST} ENVIRONMENT
        "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
  else()
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES COST ${ARG_COST})
  endif()
endfunction()

# velmora_add_tests(<target> DEPS <targets...> [COST <cost>] [SHARDS <count>] [OPTIMISED])
# Test sources are tests/**/*.cpp of the calling folder; test data stays beside them
# and is reachable through the VELMORA_TEST_DATA_DIR definition.
function(velmora_add_tests target)
  if(NOT VELMORA_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "OPTIMISED" "COST;SHARDS" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "${target}: no tests under ${CMAKE_CURRENT_SOURCE_DIR}/tests")
  endif()
  set(optimised)
  if(ARG_OPTIMISED)
    set(optimised OPTIMISED)
  endif()
  velmora_add_test_executable(${target} SOURCES ${sources} DEPS ${ARG_DEPS} COST "${ARG_COST}"
                              SHARDS "${ARG_SHARDS}" ${optimised})
  target_compile_definitions(${target} PRIVATE
    VELMORA_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
endfunction()

# velmora_add_display_test(<name> COMMAND <command...>)
# A test that draws in a window. Where xvfb-run is there it runs under a virtual X server of its
# own, whose number starts at one of the process's own: runs that start together (here and in
# other build trees) would otherwise race for the same free number; the server does not reset
# when a window closes, so the next window of the run finds it. Without xvfb-run it runs as it
# is, and a program that finds no display skips itself with exit code 77. Under the sanitizers
# the leak checker is off for it: it stops every thread of the process to scan it, and the
# software renderer's threads make its tracer crash now and then, and a GL driver unloaded with
# the display takes its pointers to what it allocated with it.
find_program(VELMORA_XVFB_RUN xvfb-run)
function(velmora_add_display_test name)
  cmake_parse_arguments(ARG "" "" "COMMAND" ${ARGN})
  if(VELMORA_XVFB_RUN)
    add_test(NAME ${name}
             COMMAND sh -c "exec \"$0\" -a -n $((100 + $$ % 800)) -s '-screen 0 640x480x24 -noreset' \"$@\""
                     ${VELMORA_XVFB_RUN} ${ARG_COMMAND})
  else()
    add_test(NAME ${name} COMMAND ${ARG_COMMAND})
  endif()
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
  if(VELMORA_SANITIZE)
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:halt_on_error=1")
  endif()
endfunction()
