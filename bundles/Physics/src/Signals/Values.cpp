// The create functions of the typed values: each makes its value around the given one; a vector
// value holds the caller's vector object itself.

#include "SignalNatives.h"

#include "velmora/Math/Vec3.h"
#include "velmora/Physics/Signals/Acceleration3DValue.h"
#include "velmora/Physics/Signals/AngleValue.h"
#include "velmora/Physics/Signals/AngularAcceleration3DValue.h"
#include "velmora/Physics/Signals/AngularVelocity1DValue.h"
#include "velmora/Physics/Signals/AngularVelocity3DValue.h"
#include "velmora/Physics/Signals/BoolValue.h"
#include "velmora/Physics/Signals/DistanceValue.h"
#include "velmora/Physics/Signals/DurationValue.h"
#include "velmora/Physics/Signals/Force1DValue.h"
#include "velmora/Physics/Signals/Force3DValue.h"
#include "velmora/Physics/Signals/FractionValue.h"
#include "velmora/Physics/Signals/IntValue.h"
#include "velmora/Physics/Signals/Position3DValue.h"
#include "velmora/Physics/Signals/RPYvalue.h"
#include "velmora/Physics/Signals/Torque1DValue.h"
#include "velmora/Physics/Signals/Torque3DValue.h"
#include "velmora/Physics/Signals/Velocity1DValue.h"
#include "velmora/Physics/Signals/Velocity3DValue.h"

namespace velmora::Physics::Signals {

// These factories turn a plain number, flag or shared vector into a typed signal value. Each one
// passes its argument to Natives::withValue and names its own class as the template argument, so
// the kind of quantity is carried by the class of the result and not by the data. The functions
// keep no state between calls and may be called in any order. Eight take a double, eight a shared
// Vec3, and one each a bool and a 64-bit integer.
std::shared_ptr<AngleValue> AngleValue::create(double value)
{
    return Natives::withValue<AngleValue>(value);
}

std::shared_ptr<AngularVelocity1DValue> AngularVelocity1DValue::create(double value)
{
    return Natives::withValue<AngularVelocity1DValue>(value);
}

std::shared_ptr<DistanceValue> DistanceValue::create(double value)
{
    return Natives::withValue<DistanceValue>(value);
}

std::shared_ptr<DurationValue> DurationValue::create(double value)
{
    return Natives::withValue<DurationValue>(value);
}

std::shared_ptr<Force1DValue> Force1DValue::create(double value)
{
    return Natives::withValue<Force1DValue>(value);
}

std::shared_ptr<FractionValue> FractionValue::create(double value)
{
    return Natives::withValue<FractionValue>(value);
}

std::shared_ptr<Torque1DValue> Torque1DValue::create(double value)
{
    return Natives::withValue<Torque1DValue>(value);
}

std::shared_ptr<Velocity1DValue> Velocity1DValue::create(double value)
{
    return Natives::withValue<Velocity1DValue>(value);
}

std::shared_ptr<Acceleration3DValue> Acceleration3DValue::create(std::shared_ptr<Math::Vec3> value)
{
    // The parameter is this function's own share of the vector, so moving it hands that share on
    // without touching the reference count again. A caller that passed a copy of its pointer still
    // owns the same Vec3, and a later change to that vector shows through the value too.
    return Natives::withValue<Acceleration3DValue>(std::move(value));
}

std::shared_ptr<AngularAcceleration3DValue>
AngularAcceleration3DValue::create(std::shared_ptr<Math::Vec3> value)
{
    return Natives::withValue<AngularAcceleration3DValue>(std::move(value));
}

std::shared_ptr<AngularVelocity3DValue>
AngularVelocity3DValue::create(std::shared_ptr<Math::Vec3> value)
{
    return Natives::withValue<AngularVelocity3DValue>(std::move(value));
}

std::shared_ptr<Force3DValue> Force3DValue::create(std::shared_ptr<Math::Vec3> value)
{
    return Natives::withValue<Force3DValue>(std::move(value));
}

std::shared_ptr<Position3DValue> Position3DValue::create(std::shared_ptr<Math::Vec3> value)
{
    return Natives::withValue<Position3DValue>(std::move(value));
}

std::shared_ptr<RPYvalue> RPYvalue::create(std::shared_ptr<Math::Vec3> value)
{
    // The three numbers travel as an ordinary Vec3, so only the class tells this value from a
    // position or a force.
    return Natives::withValue<RPYvalue>(std::move(value));
}

std::shared_ptr<Torque3DValue> Torque3DValue::create(std::shared_ptr<Math::Vec3> value)
{
    return Natives::withValue<Torque3DValue>(std::move(value));
}

std::shared_ptr<Velocity3DValue> Velocity3DValue::create(std::shared_ptr<Math::Vec3> value)
{
    return Natives::withValue<Velocity3DValue>(std::move(value));
}

std::shared_ptr<BoolValue> BoolValue::create(bool value)
{
    return Natives::withValue<BoolValue>(value);
}

std::shared_ptr<IntValue> IntValue::create(std::int64_t value)
{
    // The integer is never turned into a double on this path, so a number such as
    // 9007199254740993, which a double cannot hold, is passed on exactly.
    return Natives::withValue<IntValue>(value);
}

} // namespace velmora::Physics::Signals
