// QuorlKeyboardEventListener: the viewer's keys on the remote-control link, an engine listener
// among the GUI listeners of a simulation, made on the shared pointer of an input listener that
// createQuorlInputListener handed out. Its `keyboard` is a step callback (StepCallbacks.i).

%include "EngineListeners.i"
%include "StepCallbacks.i"
%include "QuorlInputListener.i"

%{
#include "kvovelmora/QuorlKeyboardEventListener.h"
#include "kvoSDK/GuiEventListener.h"
%}

namespace kvoSDK {
class GuiEventListener;
}
namespace kvovelmora {
class OsgQuorlAdapter;
}
%types(kvoSDK::GuiEventListener *);

%engine_listener(kvovelmora::QuorlKeyboardEventListener, kvoSDK::GuiEventListener)

%step_callback(kvovelmora::QuorlKeyboardEventListener::keyboard, 74)

namespace kvovelmora {

class QuorlKeyboardEventListener {
public:
    QuorlKeyboardEventListener(std::shared_ptr< kvovelmora::QuorlInputListener > quorl_input_listener,
                               kvoOSG::ExampleApplication *app, kvovelmora::OsgQuorlAdapter *quorl_adapter);
    bool keyboard(int key, unsigned int modkeyMask, float x, float y, bool keyDown);
};

} // namespace kvovelmora

// Given back also when the module is used without its class layer (OwnedHolders.i).
%init %{
  kvovelmora::python::unrefHeldOf<kvovelmora::QuorlKeyboardEventListener>("kvovelmora::QuorlKeyboardEventListener *");
%}
