// The engine's listener bases. Listeners are made by native code (the mapper, the system's
// module, the test kit); a simulation of this module adds them through these bases.

%{
#include "kvoSDK/EventListener.h"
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

} // namespace kvoSDK
