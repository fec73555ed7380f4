# The Python extension modules: built with SWIG against Debian's Python 3.11 (the first python3
# on the PATH may be another interpreter, without Debian's packages), each linking the one shared
# library of the project's libraries, so that the engine's state and the log exist once in a
# process however many modules load.

set(Python3_EXECUTABLE /usr/bin/python3)
find_package(Python3 3.11 EXACT REQUIRED COMPONENTS Interpreter Development.Module)
find_package(SWIG 4.1 REQUIRED COMPONENTS python)
include(UseSWIG)

# Where an install puts the modules: the folder of the prefix that Debian's interpreter searches
# (/usr/local/lib/python3.11/dist-packages for the default prefix).
set(VELMORA_INSTALL_PYTHONDIR
    lib/python${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}/dist-packages)
# The shared library from there, for the modules' run path.
file(RELATIVE_PATH VELMORA_PYTHON_TO_LIBDIR /prefix/${VELMORA_INSTALL_PYTHONDIR}
     /prefix/${CMAKE_INSTALL_LIBDIR})

# The interface files every module shares: the binding conventions and the engine's reference
# pointers.
set(VELMORA_SWIG_SHARED_DIR ${PROJECT_SOURCE_DIR}/python/swig)

# velmora_add_python_module(<target> INTERFACE <file.i> OUTPUT_DIR <dir> [SWIG_DIRS <dirs...>])
# The extension module of <file.i> (whose %module names it): `_<module>` and its class layer
# `<module>.py`, both written into OUTPUT_DIR. SWIG runs in its default proxy mode with
# -fastproxy; the interface sees the headers of the project's libraries, the shared interface
# files, the folder of <file.i> and SWIG_DIRS. The generated wrapper is not held to the project's
# warnings.
function(velmora_add_python_module target)
  cmake_parse_arguments(ARG "" "INTERFACE;OUTPUT_DIR" "SWIG_DIRS" ${ARGN})
  get_filename_component(interface ${ARG_INTERFACE} ABSOLUTE)
  get_filename_component(interface_dir ${interface} DIRECTORY)
  set_source_files_properties(${interface} PROPERTIES CPLUSPLUS ON USE_SWIG_DEPENDENCIES ON
    INCLUDE_DIRECTORIES "${VELMORA_SWIG_SHARED_DIR};${interface_dir};${ARG_SWIG_DIRS}")
  swig_add_library(${target} TYPE MODULE LANGUAGE python
                   OUTPUT_DIR ${ARG_OUTPUT_DIR} OUTFILE_DIR ${CMAKE_CURRENT_BINARY_DIR}/swig
                   SOURCES ${interface})
  set_target_properties(${target} PROPERTIES
    SWIG_COMPILE_OPTIONS -fastproxy
    SWIG_USE_TARGET_INCLUDE_DIRECTORIES ON
    SUFFIX .${Python3_SOABI}.so
    LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR}
    INSTALL_RPATH $ORIGIN/${VELMORA_PYTHON_TO_LIBDIR})
  # The headers and definitions of the libraries the shared library is made of, without linking
  # them a second time.
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:kvovelmora_shared,INCLUDE_DIRECTORIES>
                                               ${VELMORA_SWIG_SHARED_DIR})
  target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:kvovelmora_shared,COMPILE_DEFINITIONS>)
  target_link_libraries(${target} PRIVATE kvovelmora_shared Python3::Module)
  target_compile_features(${target} PRIVATE cxx_std_20)
  # Outside a release the wrapper, glue between the interpreter and the libraries, is compiled
  # without optimisation, as test code is: the largest compiles in half the time under the
  # sanitizers (33 s against 64 s) and in a fifth less without them, and what it calls keeps its
  # own.
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0>)
endfunction()

# The interpreter's environment for the Python tests: the modules of the build tree on the path
# (with the remote-control link's messages, Messaging_pb2, for the tests that play the
# controller), the source tree and the `velmora` tool named, and, in the sanitizer tree, the sanitizer runtime loaded first (the interpreter is not built
# with it) with the leak checker off, since the interpreter keeps what it allocates until exit.
set(VELMORA_PYTHON_TEST_PATH
    ${PROJECT_BINARY_DIR}/python/module ${PROJECT_BINARY_DIR}/kvo-engine-python/module
    ${PROJECT_BINARY_DIR}/python/testkit/module ${PROJECT_BINARY_DIR}/quorl/generated)
set(VELMORA_PYTHON_TEST_ENVIRONMENT VELMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR}
    VELMORA_TOOL=$<TARGET_FILE:velmora>)
if(VELMORA_SANITIZE)
  # gcc ships the two runtimes apart; clang's address sanitizer runtime holds the undefined
  # behaviour one.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(runtime_names libclang_rt.asan-x86_64.so)
  else()
    set(runtime_names libasan.so libubsan.so)
  endif()
  set(runtimes)
  foreach(runtime IN LISTS runtime_names)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    list(APPEND runtimes ${path})
  endforeach()
  list(JOIN runtimes " " preload)
  list(APPEND VELMORA_PYTHON_TEST_ENVIRONMENT "LD_PRELOAD=${preload}" PYTHONMALLOC=malloc
       ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:halt_on_error=1)
endif()

# velmora_add_python_test(<name> <arguments...>): a CTest test running the project's interpreter
# with the arguments, in the environment above.
function(velmora_add_python_test name)
  string(JOIN ":" python_path ${VELMORA_PYTHON_TEST_PATH})
  add_test(NAME ${name} COMMAND ${Python3_EXECUTABLE} ${ARGN})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${VELMORA_PYTHON_TEST_ENVIRONMENT}"
    ENVIRONMENT_MODIFICATION "PYTHONPATH=path_list_prepend:${python_path}")
endfunction()

# velmora_add_python_tests(<prefix>): each tests/test_*.py of the calling folder is one CTest
# test, <prefix>_<file name>, run by pytest.
function(velmora_add_python_tests prefix)
  if(NOT VELMORA_TESTS)
    return()
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_*.py)
  foreach(test IN LISTS tests)
    get_filename_component(name ${test} NAME_WE)
    velmora_add_python_test(${prefix}_${name} -m pytest -q -p no:cacheprovider ${test})
    set_tests_properties(${prefix}_${name} PROPERTIES
                         WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endforeach()
endfunction()
