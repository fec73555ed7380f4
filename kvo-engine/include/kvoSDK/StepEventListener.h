#pragma once

#include "kvoSDK/EventListener.h"

namespace kvoSDK {

// Called in each step: before collision detection (mask 1), before the solve (2), after the
// step (4) and at the last-step point (8), with the simulation time at that point.
class StepEventListener : public EventListener {
public:
    explicit StepEventListener(int mask = kvo::defaults::activationMask)
        : EventListener(mask)
    {}

    virtual void preCollide(double /*time*/) {}
    virtual void pre(double /*time*/) {}
    virtual void post(double /*time*/) {}
    virtual void last(double /*time*/) {}
};

using StepEventListenerRef = kvo::ref_ptr<StepEventListener>;

} // namespace kvoSDK
