// The engine's reference pointers, kvo::ref_ptr<T>, as smart pointers of T in every module: a
// holder of kvo::ref_ptr< T > passes wherever a T *, or a pointer to a base of T, is expected
// (an empty one as a null pointer), so that Simulation.add takes Result_assembly's holder. The
// modules declare the same casts under the engine's C++ names, by which their type records are
// one record in the shared type table.

%{
#include "kvo/ref_ptr.h"
%}

namespace kvo {
template <typename T> class ref_ptr;
}

// %kvo_ref_ptr_cast(TYPE, TARGET): a kvo::ref_ptr< TYPE > holder passes as a TARGET * (TYPE itself
// or one of its bases).
%define %kvo_ref_ptr_cast(TYPE, TARGET)
%types(kvo::ref_ptr< TYPE > = TARGET) %{
  return static_cast< TARGET * >(static_cast< kvo::ref_ptr< TYPE > * >($from)->get());
%}
%enddef

// %kvo_ref_ptr(TYPE): the holder type of TYPE, which passes as a TYPE *; each base it also passes
// as is named by a %kvo_ref_ptr_cast of its own.
%define %kvo_ref_ptr(TYPE)
%types(kvo::ref_ptr< TYPE > *);
%kvo_ref_ptr_cast(TYPE, TYPE)
%enddef
