// The shared pointers of the language side that the module's functions take and return, as
// holders: model objects (any model class passes as its model bases, MostDerived.i), errors and
// their lists, error reporters, loading contexts and plug-ins.

%include <std_shared_ptr.i>
%include <std_string.i>
%include <std_vector.i>

%{
#include "velmora/Error.h"
#include "velmora/ErrorReporter.h"
#include "velmora/Object.h"
#include "velmora/Plugin.h"
#include "velmora/VelmoraContext.h"
%}

// %shared_holder(TYPE): TYPE is held through std::shared_ptr< TYPE >. A shared pointer returned
// by value comes to Python as a holder also when it is empty (one returned by const reference:
// None when empty).
%define %shared_holder(TYPE)
%shared_ptr(TYPE)
%typemap(out) std::shared_ptr< TYPE > {
  std::shared_ptr< TYPE > *smartresult = new std::shared_ptr< TYPE >($1);
  %set_output(SWIG_NewPointerObj(%as_voidptr(smartresult), $descriptor(std::shared_ptr< TYPE > *), SWIG_POINTER_OWN));
}
%enddef

%shared_holder(velmora::Core::Object)
%shared_holder(velmora::Error)
%shared_holder(velmora::ErrorReporter)
%shared_holder(velmora::Core::Api::VelmoraContext)
%shared_holder(velmora::Plugin)

namespace velmora {
class Error;
class ErrorReporter;
class Plugin;
namespace Core {
class Object;
namespace Api {
class VelmoraContext;
}
}
}

%template() std::vector< std::shared_ptr< velmora::Error > >;
%template() std::vector< std::string >;

namespace velmora {
typedef std::vector< std::shared_ptr< velmora::Error > > Errors;
}
