// The engine's listener bases. Listeners are made by native code (the mapper, the system's
// module, the test kit); a simulation of this module adds them through these bases.

%{
#include "kvoSDK/EventListener.h"
#include "kvoSDK/GuiEventListener.h"
#include "kvoSDK/StepEventListener.h"
%}

namespace kvoSDK {

class Simulation;

%nodefaultctor EventListener;
class EventListener : public kvo::Referenced {
public:
    enum ActivationMask {
        PRE_COLLIDE = 1,
        PRE_STEP = 2,
        POST_STEP = 4,
        LAST_STEP = 8,
    };

    int getActivationMask() const;
    const kvo::Name& getName() const;
    %newobject getSimulation;
    kvoSDK::Simulation* getSimulation() const;
};

%nodefaultctor StepEventListener;
class StepEventListener : public EventListener {
};

// The viewer's key events reach the listeners of this kind that a simulation holds.
%nodefaultctor GuiEventListener;
class GuiEventListener : public EventListener {
public:
    enum GuiMask {
        KEYBOARD = 8,
    };

    virtual bool keyboard(int key, unsigned int modkeyMask, float x, float y, bool keyDown);
};

} // namespace kvoSDK
