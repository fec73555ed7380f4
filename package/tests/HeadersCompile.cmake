# Compiles (syntax only) one source that includes every header installed under PREFIX/INCLUDEDIR,
# with the C++ compiler COMPILER and the flags pkg-config gives from PREFIX/LIBDIR/pkgconfig: an
# installed header that needs a header left out of the install fails here.
file(GLOB_RECURSE headers RELATIVE ${PREFIX}/${INCLUDEDIR} ${PREFIX}/${INCLUDEDIR}/*.h)
list(SORT headers)
set(source "")
foreach(header IN LISTS headers)
  string(APPEND source "#include \"${header}\"\n")
endforeach()
file(WRITE ${WORK}/AllHeaders.cpp "${source}")
set(ENV{PKG_CONFIG_PATH} ${PREFIX}/${LIBDIR}/pkgconfig)
execute_process(COMMAND pkg-config --cflags kvovelmora OUTPUT_VARIABLE flags
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(flags UNIX_COMMAND "${flags}")
execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only ${flags} ${WORK}/AllHeaders.cpp
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE result)
list(LENGTH headers count)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the ${count} installed headers do not compile:\n${output}")
endif()
