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
endfunction()
