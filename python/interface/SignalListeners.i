// InputSignalListener and OutputSignalListener: the step listeners that apply an input queue
// before every collision detection and refill an output queue after every step, made on an
// engine assembly and added to a simulation through the engine's module at the priorities of the
// module's constants. Their callbacks run from Python as the engine runs them; an exception in one
// is logged to the engine and ends in SystemError (StepCallbacks.i).

%include "EngineListeners.i"
%include "StepCallbacks.i"

%{
#include "kvovelmora/InputSignalListener.h"
#include "kvovelmora/OutputSignalListener.h"
%}

%engine_listener(kvovelmora::InputSignalListener, kvoSDK::StepEventListener)
%engine_listener(kvovelmora::OutputSignalListener, kvoSDK::StepEventListener)

%step_callback(kvovelmora::InputSignalListener::preCollide, 80)
%step_callback(kvovelmora::InputSignalListener::addNotification, 69)
%step_callback(kvovelmora::OutputSignalListener::post, 82)

%feature("autodoc", "new_InputSignalListener(Assembly assembly, std::shared_ptr< kvovelmora::InputSignalQueue > input_queue) -> InputSignalListener

Parameters
----------
assembly: kvoSDK::Assembly *
input_queue: std::shared_ptr< kvovelmora::InputSignalQueue >
") kvovelmora::InputSignalListener::InputSignalListener;
%feature("autodoc", "new_OutputSignalListener(Assembly assembly, std::shared_ptr< velmora::Core::Object > const & velmora_scene, std::shared_ptr< kvovelmora::OutputSignalQueue > output_queue) -> OutputSignalListener

Parameters
----------
assembly: kvoSDK::Assembly *
velmora_scene: std::shared_ptr< velmora::Core::Object > const &
output_queue: std::shared_ptr< kvovelmora::OutputSignalQueue >
") kvovelmora::OutputSignalListener::OutputSignalListener;

namespace kvovelmora {

class InputSignalListener {
public:
    InputSignalListener(kvoSDK::Assembly *assembly, std::shared_ptr< kvovelmora::InputSignalQueue > input_queue);
    void preCollide(kvo::TimeStamp const & time);
    void addNotification();
};

class OutputSignalListener {
public:
    OutputSignalListener(kvoSDK::Assembly *assembly, std::shared_ptr< velmora::Core::Object > const & velmora_scene,
                         std::shared_ptr< kvovelmora::OutputSignalQueue > output_queue);
    void syncOutputSignals();
    void post(kvo::TimeStamp const & time);
};

} // namespace kvovelmora

// Given back also when the module is used without its class layer (OwnedHolders.i).
%init %{
  kvovelmora::python::unrefHeldOf<kvovelmora::InputSignalListener>("kvovelmora::InputSignalListener *");
  kvovelmora::python::unrefHeldOf<kvovelmora::OutputSignalListener>("kvovelmora::OutputSignalListener *");
%}
