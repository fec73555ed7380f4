// AssemblyVelmoraObjectPair: a model object and an engine assembly reference. `first` reads as a
// new holder of the object (None when empty); `second` reads as a view of the pair's own
// reference, which keeps the pair alive.

%include <std_pair.i>

%pythoncode %{
import operator as _operator
%}

%{
#include "kvoSDK/Assembly.h"
#include "velmora/Object.h"

#include <utility>
%}

%typemap(out, noblock=1) kvo::ref_ptr< kvoSDK::Assembly > *second {
  $result = kvovelmora::python::viewOf(swig_obj[0], $1, $descriptor,
                                       &kvovelmora::python::copyOf< kvo::ref_ptr< kvoSDK::Assembly > >);
  if (!$result) SWIG_fail;
}

%typemap(in, noblock=1) kvo::ref_ptr< kvoSDK::Assembly > *second (void *argp = 0, int res = 0) {
  res = SWIG_ConvertPtr($input, &argp, $descriptor, 0);
  if (!SWIG_IsOK(res)) {
    %argument_fail(res, "kvo::ref_ptr< kvoSDK::Assembly > const &", $symname, $argnum);
  }
  if (!argp) {
    %argument_nullref("kvo::ref_ptr< kvoSDK::Assembly > const &", $symname, $argnum);
  }
  $1 = %reinterpret_cast(argp, $ltype);
}

// A pair reads as the sequence (first, second) of length 2: indexes 0 and 1, or -2 and -1 from
// the end, and IndexError beyond, so that iterating a pair, `in` and unpacking stop after its two
// members. (These definitions follow, and so replace, the generic pair's, which wrap any index
// around to a member and so never end an iteration.)
%extend std::pair< std::shared_ptr< velmora::Core::Object >, kvoSDK::AssemblyRef > {
%pythoncode %{
def _member(self, index):
    index = _operator.index(index)
    if not -2 <= index <= 1:
        raise IndexError("AssemblyVelmoraObjectPair index out of range")
    return "first" if index % 2 == 0 else "second"

def __getitem__(self, index):
    return getattr(self, self._member(index))

def __setitem__(self, index, value):
    setattr(self, self._member(index), value)
%}
}

%template(AssemblyVelmoraObjectPair) std::pair< std::shared_ptr< velmora::Core::Object >, kvoSDK::AssemblyRef >;

// Freed also when the module is used without its class layer (OwnedHolders.i).
%init %{
  kvovelmora::python::deleteHoldersOf<std::pair<std::shared_ptr<velmora::Core::Object>, kvoSDK::AssemblyRef>>("std::pair< std::shared_ptr< velmora::Core::Object >,kvo::ref_ptr< kvoSDK::Assembly > > *");
%}
