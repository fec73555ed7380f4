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

# Every log call site is compiled in; the logger's runtime level decides what is written.
add_compile_definitions(SPDLOG_ACTIVE_LEVEL=SPDLOG_LEVEL_TRACE)

# velmora_add_library(<target> DEPS <targets...>)
# Sources are src/**/*.cpp of the calling folder, public headers live in include/.
function(velmora_add_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "${target}: no sources under ${CMAKE_CURRENT_SOURCE_DIR}/src")
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                       PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  target_compile_options(${target} PRIVATE ${VELMORA_WARNINGS})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# velmora_add_test_executable(<target> SOURCES <files...> DEPS <targets...>)
# A GoogleTest program whose tests CTest runs one by one. Test code is compiled without
# optimisation whatever the build type: it builds faster, and the code under test keeps its own.
function(velmora_add_test_executable target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_options(${target} PRIVATE ${VELMORA_WARNINGS} -O0)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
endfunction()

# velmora_add_tests(<target> DEPS <targets...>)
# Test sources are tests/**/*.cpp of the calling folder; test data stays beside them
# and is reachable through the VELMORA_TEST_DATA_DIR definition.
function(velmora_add_tests target)
  if(NOT VELMORA_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "${target}: no tests under ${CMAKE_CURRENT_SOURCE_DIR}/tests")
  endif()
  velmora_add_test_executable(${target} SOURCES ${sources} DEPS ${ARG_DEPS})
  target_compile_definitions(${target} PRIVATE
    VELMORA_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
endfunction()
