#pragma once

#include "kvo/Defaults.h"
#include "kvo/Name.h"
#include "kvo/Referenced.h"
#include "kvo/ref_ptr.h"

namespace kvoSDK {

class Simulation;

// Something a simulation calls back; the activation mask says at which points.
class EventListener : public kvo::Referenced {
public:
    enum ActivationMask {
        PRE_COLLIDE = 1,
        PRE_STEP = 2,
        POST_STEP = 4,
        LAST_STEP = 8,
    };

    int getActivationMask() const { return m_mask; }
    virtual void setMask(int mask) { m_mask = mask; }
    // The simulation the listener is added to, null for none.
    Simulation* getSimulation() const { return m_simulation; }

    const kvo::Name& getName() const { return m_name; }
    void setName(const kvo::Name& name) { m_name = name; }

    // Called by the simulation once an add or a remove of this listener has taken effect.
    virtual void addNotification() {}
    virtual void removeNotification() {}

protected:
    explicit EventListener(int mask = kvo::defaults::activationMask)
        : m_mask(mask)
    {}

private:
    friend class Simulation;

    int m_mask;
    kvo::Name m_name;
    Simulation* m_simulation = nullptr;
};

using EventListenerRef = kvo::ref_ptr<EventListener>;

} // namespace kvoSDK
