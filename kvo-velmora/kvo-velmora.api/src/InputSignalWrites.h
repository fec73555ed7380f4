#pragma once

// How each kind of input signal is written into the engine (InputSignalListener.h): one function
// per signal kind, each trying the kinds of the signal's target, then of the target's source, in
// a fixed order, and writing through the one engine setter that fits.

#include "kvovelmora/ListenerLookups.h"

#include "kvoPowerLine/PowerLine.h"
#include "kvoSDK/Assembly.h"
#include "velmora/Object.h"
#include "velmora/Physics/Signals/BoolInputSignal.h"
#include "velmora/Physics/Signals/IntInputSignal.h"
#include "velmora/Physics/Signals/RealInputSignal.h"
#include "velmora/Physics/Signals/Vec3InputSignal.h"

#include <initializer_list>
#include <string>
#include <unordered_set>

namespace kvovelmora {

// The inputs whose latest value was refused as not finite.
using NonFiniteInputs = std::unordered_set<const velmora::Core::Object*>;

// Where signals are written: the listener's assembly and power line as they are at the step
// (null when it has none, or it is gone) and its controllers; and the inputs the listener last
// refused a value for.
struct SignalTargets {
    kvoSDK::Assembly* assembly;
    kvoPowerLine::PowerLine* powerLine;
    const SecondaryConstraintMap& controllers;
    NonFiniteInputs& nonFinite;
};

void applyRealSignal(const SignalTargets& targets,
                     const velmora::Physics::Signals::RealInputSignal& signal);
void applyIntSignal(const SignalTargets& targets,
                    const velmora::Physics::Signals::IntInputSignal& signal);
void applyVec3Signal(const SignalTargets& targets,
                     const velmora::Physics::Signals::Vec3InputSignal& signal);
void applyBoolSignal(const SignalTargets& targets,
                     const velmora::Physics::Signals::BoolInputSignal& signal);

// The model object that offers an input: its source, null when unset.
template <typename Input>
velmora::Core::Object* sourceOf(const Input& input)
{
    return dynamic_cast<velmora::Core::Object*>(input.source_ref());
}

// An object's name for a message; "null" for none.
std::string nameOrNull(const velmora::Core::Object* object);

// "Corrupt simulation unable to process input for <target>": the engine object a target's
// source was mapped to is missing or of another kind.
void logCorruptInput(const velmora::Core::Object& target);

// Whether every value is finite. When one is not, "Non-finite value in input signal for
// <target>" is logged, once: a controller that sends NaN at every step is told again only after
// it sent the input a finite value.
bool acceptedValues(const SignalTargets& targets, const velmora::Core::Object& target,
                    std::initializer_list<double> values);

} // namespace kvovelmora
