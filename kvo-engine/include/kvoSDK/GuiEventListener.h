#pragma once

#include "kvo/AffineMatrix4x4.h"
#include "kvoSDK/EventListener.h"

namespace kvoSDK {

// Called with the viewer's input events. The simulation it is added to dispatches keyboard events
// (Simulation::keyboard) to the listeners whose mask holds KEYBOARD; a GUI listener is never a
// step listener, whatever its mask.
class GuiEventListener : public EventListener {
public:
    enum GuiMask {
        KEYBOARD = 8,
    };

    explicit GuiEventListener(int mask = KEYBOARD)
        : EventListener(mask)
    {}

    // Each answers true when it handled the event, so that no later listener gets it.
    virtual bool mouseDragged(int /*buttonMask*/, float /*x*/, float /*y*/) { return false; }
    virtual bool mouseMoved(float /*x*/, float /*y*/) { return false; }
    virtual bool mouse(int /*button*/, int /*state*/, float /*x*/, float /*y*/) { return false; }
    // `key` is the key's character code; `keyDown` is false for a release.
    virtual bool keyboard(int /*key*/, unsigned int /*modkeyMask*/, float /*x*/, float /*y*/,
                          bool /*keyDown*/)
    {
        return false;
    }
    // Called once per rendered frame.
    virtual void update(float /*x*/, float /*y*/) {}
    // The inverse of the camera's view transform, for listeners that turn window coordinates
    // into world terms.
    virtual void setInverseTransform(const kvo::AffineMatrix4x4& /*inverse*/) {}
};

using GuiEventListenerRef = kvo::ref_ptr<GuiEventListener>;

} // namespace kvoSDK
