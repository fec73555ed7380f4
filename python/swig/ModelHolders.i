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

%shared_ptr(velmora::Core::Object)
%shared_ptr(velmora::Error)
%shared_ptr(velmora::ErrorReporter)
%shared_ptr(velmora::Core::Api::VelmoraContext)
%shared_ptr(velmora::Plugin)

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
