#pragma once

// The step listener that carries controller input into a running simulation: before every
// collision detection it takes every signal queued on its input queue and writes the signal's
// value into the engine object the mapper made for the signal's target, found by name
// (ListenerLookups.h). A robot input signal is first spread over the robot's targets; the
// signals it gives are applied after every directly sent one. A signal that cannot be applied is
// dropped after one log line naming its target or source (or none, where nothing is wrong with
// the model: a motor whose controller was disabled when the listener was built, a target that
// needs the power line or the assembly when the listener has none); nothing throws and the next
// signal is applied as usual.
//
// Values pass unchanged, except the efforts of torque and force motors, held within the motor's
// `min_effort` and `max_effort` (the minimum winning when they cross; an infinite effort held at
// its bound), and gear numbers, which select the gear box's gears. A value that is not finite
// (NaN, or an infinity where no bound holds it) is refused with "Non-finite value in input signal
// for <target>", said once for an input until a finite value for it comes: a controller that
// sends NaN at every step gets one line, not one a step.

#include "kvovelmora/ListenerLookups.h"
#include "kvovelmora/SignalQueues.h"

#include "kvo/TimeStamp.h"
#include "kvo/observer_ptr.h"
#include "kvoPowerLine/PowerLine.h"
#include "kvoSDK/Assembly.h"
#include "kvoSDK/StepEventListener.h"

#include <memory>
#include <unordered_set>

namespace kvovelmora {

class InputSignalListener : public kvoSDK::StepEventListener {
public:
    // The priority to add the listener with, and the higher one for listeners that send input
    // signals in their own preCollide, so that they run first and their signals count in the
    // same step.
    static constexpr int RECOMMENDED_PRIO = 99;
    static constexpr int SEND_SIGNAL_PRIO = 100;

    // Never fails. A null assembly, or one without the power line "VelmoraPowerLine", is logged
    // as an error; the listener then passes over the signals it cannot reach. A null queue is an
    // empty one. The controllers found by name are those of the assembly now
    // (getNamedSecondaryConstraints).
    InputSignalListener(kvoSDK::Assembly* assembly, std::shared_ptr<InputSignalQueue> input_queue);
    ~InputSignalListener() override;

    // Added to a simulation: what was queued before is dropped, unapplied, with one warning.
    void addNotification() override;
    // Applies the queued signals, in send order, robot-derived ones last.
    void preCollide(const kvo::TimeStamp& time) override;

private:
    std::shared_ptr<InputSignalQueue> m_inputQueue;
    kvo::observer_ptr<kvoSDK::Assembly> m_assembly;
    kvo::observer_ptr<kvoPowerLine::PowerLine> m_powerLine;
    SecondaryConstraintMap m_secondaryConstraints;
    // The inputs whose latest value was refused as not finite.
    std::unordered_set<const velmora::Core::Object*> m_nonFiniteInputs;
};

using InputSignalListenerRef = kvo::ref_ptr<InputSignalListener>;

} // namespace kvovelmora
