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

%template(AssemblyVelmoraObjectPair) std::pair< std::shared_ptr< velmora::Core::Object >, kvoSDK::AssemblyRef >;
