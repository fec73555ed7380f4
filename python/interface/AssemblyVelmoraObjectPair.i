// AssemblyVelmoraObjectPair: a model object and an engine assembly reference. `first` reads as a
// new holder of the object (None when empty); `second` reads as a view of the pair's own
// reference, which keeps the pair alive.

%include <std_pair.i>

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

%template(AssemblyVelmoraObjectPair) std::pair< std::shared_ptr< velmora::Core::Object >, kvoSDK::AssemblyRef >;

// Freed also when the module is used without its class layer (OwnedHolders.i).
%init %{
  kvovelmora::python::deleteHoldersOf<std::pair<std::shared_ptr<velmora::Core::Object>, kvoSDK::AssemblyRef>>("std::pair< std::shared_ptr< velmora::Core::Object >,kvo::ref_ptr< kvoSDK::Assembly > > *");
%}
