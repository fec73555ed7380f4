#pragma once

#include "kvo/TimeStamp.h"
#include "kvoSDK/EventListener.h"

namespace kvoSDK {

// Called in each step: before collision detection (mask 1), before the solve (2), after the
// step (4) and at the last-step point (8), with the simulation time at that point.
class StepEventListener : public EventListener {
public:
    explicit StepEventListener(int mask = kvo::defaults::activationMask)
        : EventListener(mask)
    {}

    virtual void preCollide(const kvo::TimeStamp& /*time*/) {}
    virtual void pre(const kvo::TimeStamp& /*time*/) {}
    virtual void post(const kvo::TimeStamp& /*time*/) {}
    virtual void last(const kvo::TimeStamp& /*time*/) {}
};

using StepEventListenerRef = kvo::ref_ptr<StepEventListener>;

} // namespace kvoSDK
