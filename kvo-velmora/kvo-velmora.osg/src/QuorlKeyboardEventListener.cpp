/*
 * Handles the keys that concern remote control: resets are announced through the adapter, 'e'
 * toggles autostepping, and 'r' can log a warning. The adapter is held weakly, so the listener may
 * outlive it, while the input listener is shared and must not be null.
 */
#include "kvovelmora/QuorlKeyboardEventListener.h"

#include "kvovelmora/OsgQuorlAdapter.h"

#include "velmora/Log.h"

#include <stdexcept>
#include <utility>

namespace kvovelmora {

QuorlKeyboardEventListener::QuorlKeyboardEventListener(
    std::shared_ptr<QuorlInputListener> quorl_input_listener, kvoOSG::ExampleApplication* app,
    OsgQuorlAdapter* quorl_adapter)
    : kvoSDK::GuiEventListener(KEYBOARD)
    , m_inputListener(std::move(quorl_input_listener))
    , m_adapter(quorl_adapter ? quorl_adapter->weakHandle() : std::weak_ptr<OsgQuorlAdapter>())
    , m_app(app)
{
    // Tests the member, since the parameter has already been moved from.
    if (!m_inputListener) {
        throw std::invalid_argument("QuorlKeyboardEventListener needs an input listener");
    }
    setName(kvo::Name("SimulationListener"));
}

QuorlKeyboardEventListener::~QuorlKeyboardEventListener() = default;

bool QuorlKeyboardEventListener::keyboard(int key, unsigned int /*modkeyMask*/, float /*x*/,
                                          float /*y*/, bool keyDown)
{
    // Only presses count; otherwise the release of 'e' would undo its toggle.
    if (!keyDown) {
        return false;
    }
    // No reload is called here: the adapter only sends the reset message, and false is returned.
    if ((key >= '1' && key <= '9') || key == 'N') {
        if (const auto adapter = m_adapter.lock()) {
            adapter->sendResetMessage();
        } else {
            VELMORA_LOG_WARN("No remote-control adapter - the controller gets no reset message");
        }
        VELMORA_LOG_DEBUG("Reloading scene");
        return false;
    }
    if (key == 'e') {
        // The input listener's flag decides the new state, which is then written to both the
        // listener and the application to keep them in step.
        const bool enabled = !m_inputListener->is_autostepping_enabled();
        m_inputListener->set_autostepping_enabled(enabled);
        if (kvoOSG::ExampleApplication* app = m_app.get()) {
            app->setAutoStepping(enabled, true);
        }
        VELMORA_LOG_DEBUG("Toggled autostepping to {}", enabled);
        return true;
    }
    if (key == 'r' && !m_inputListener->is_quorl_signal_available()) {
        VELMORA_LOG_WARN("Stepping even though there was no quorl input signal available");
    }
    return false;
}

} // namespace kvovelmora
