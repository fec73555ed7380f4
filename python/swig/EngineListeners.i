// The system's engine listeners as the modules hand them over: each Python object holds one engine
// reference to its listener, taken by the constructor entry and given back by the deletion entry
// (None: nothing), so that a listener added to a simulation lives on with the simulation when its
// Python object goes, and one never added goes with it. A listener passes wherever the engine's
// module takes its engine base, kvoSDK::EventListener or kvo::Referenced.

%{
#include "kvoSDK/EventListener.h"
#include "kvoSDK/StepEventListener.h"
%}

namespace kvo {
class Referenced;
typedef double TimeStamp;
}
namespace kvoSDK {
class StepEventListener;
}

%types(kvo::Referenced *, kvoSDK::EventListener *, kvoSDK::StepEventListener *);

// %engine_listener(TYPE, BASE): TYPE, an engine listener whose engine base is BASE.
%define %engine_listener(TYPE, BASE)
%feature("ref") TYPE "if ($this) $this->ref();"
%feature("unref") TYPE "if ($this) $this->unref();"
%types(TYPE = BASE) %{
  return static_cast< BASE * >(static_cast< TYPE * >($from));
%}
%types(TYPE = kvoSDK::EventListener) %{
  return static_cast< kvoSDK::EventListener * >(static_cast< TYPE * >($from));
%}
%types(TYPE = kvo::Referenced) %{
  return static_cast< kvo::Referenced * >(static_cast< TYPE * >($from));
%}
%enddef
