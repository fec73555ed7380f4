#pragma once

// The viewer's keys on the remote-control link, for presses (releases do nothing):
//
// | key            | action                                                  | handled |
// |----------------|---------------------------------------------------------|---------|
// | '1'..'9', 'N'  | the adapter's sendResetMessage ("Reloading scene")      | no      |
// | 'e'            | toggles the input listener's autostepping, then the     | yes     |
// |                | application's setAutoStepping(new value, true)          |         |
// | 'r'            | a warning when no control came in this frame            | no      |
// | any other      | nothing                                                 | no      |
//
// Keys it does not handle go on to the application's own keys as well, where the reset keys
// reload the scene. The adapter and the application are watched, not held: once the
// application is gone 'e' changes the input listener only, and once the adapter is gone a reset
// key only warns.

#include "kvovelmora/QuorlInputListener.h"

#include "kvo/observer_ptr.h"
#include "kvoOSG/ExampleApplication.h"
#include "kvoSDK/GuiEventListener.h"

#include <memory>

namespace kvovelmora {

class OsgQuorlAdapter;

class QuorlKeyboardEventListener : public kvoSDK::GuiEventListener {
public:
    // The priority OsgQuorlAdapter adds the listener with.
    static constexpr int RECOMMENDED_PRIO = 99;

    // Named "SimulationListener", with the keyboard mask. The application and the adapter may be
    // null; std::invalid_argument for a null input listener.
    QuorlKeyboardEventListener(std::shared_ptr<QuorlInputListener> quorl_input_listener,
                               kvoOSG::ExampleApplication* app, OsgQuorlAdapter* quorl_adapter);
    ~QuorlKeyboardEventListener() override;

    // Never throws.
    bool keyboard(int key, unsigned int modkeyMask, float x, float y, bool keyDown) override;

private:
    std::shared_ptr<QuorlInputListener> m_inputListener;
    std::weak_ptr<OsgQuorlAdapter> m_adapter;
    kvo::observer_ptr<kvoOSG::ExampleApplication> m_app;
};

using QuorlKeyboardEventListenerRef = kvo::ref_ptr<QuorlKeyboardEventListener>;

} // namespace kvovelmora
