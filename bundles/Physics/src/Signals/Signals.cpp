// The signal natives: input-signal creates, value output signals made from a value object or
// from a plain value of one kind, and a value output signal's value read back as one kind.

#include "SignalNatives.h"

#include "velmora/Math/Vec3.h"
#include "velmora/Physics/Signals/Acceleration3DValue.h"
#include "velmora/Physics/Signals/AngleValue.h"
#include "velmora/Physics/Signals/AngularAcceleration3DValue.h"
#include "velmora/Physics/Signals/AngularVelocity1DValue.h"
#include "velmora/Physics/Signals/AngularVelocity3DValue.h"
#include "velmora/Physics/Signals/BoolInputSignal.h"
#include "velmora/Physics/Signals/BoolValue.h"
#include "velmora/Physics/Signals/DistanceValue.h"
#include "velmora/Physics/Signals/DurationValue.h"
#include "velmora/Physics/Signals/Force1DValue.h"
#include "velmora/Physics/Signals/Force3DValue.h"
#include "velmora/Physics/Signals/FractionValue.h"
#include "velmora/Physics/Signals/IntInputSignal.h"
#include "velmora/Physics/Signals/IntValue.h"
#include "velmora/Physics/Signals/Output.h"
#include "velmora/Physics/Signals/Position3DValue.h"
#include "velmora/Physics/Signals/RPYvalue.h"
#include "velmora/Physics/Signals/RealInputSignal.h"
#include "velmora/Physics/Signals/RealValue.h"
#include "velmora/Physics/Signals/Torque1DValue.h"
#include "velmora/Physics/Signals/Torque3DValue.h"
#include "velmora/Physics/Signals/Vec3InputSignal.h"
#include "velmora/Physics/Signals/Vec3Value.h"
#include "velmora/Physics/Signals/Velocity1DValue.h"
#include "velmora/Physics/Signals/Velocity3DValue.h"

namespace velmora::Physics::Signals {

// These functions are thin typed entry points over the Natives helpers. An input signal is made in
// one step from its value and target. An output signal from a plain value takes two steps: the
// value is wrapped in the value class of its kind, then ValueOutputSignal::create stores that
// object together with the source. The class of the wrapped object is what records the kind, and
// the reading methods check it through Natives::valueAs, which throws when the class does not fit.
// A value should therefore be read with the method that matches the one it was made with.
std::shared_ptr<BoolInputSignal> BoolInputSignal::create(bool value, std::shared_ptr<Input> target)
{
    return Natives::inputSignal<BoolInputSignal>(std::move(value), std::move(target));
}

std::shared_ptr<IntInputSignal> IntInputSignal::create(std::int64_t value,
                                                       std::shared_ptr<Input> target)
{
    // Moving the integer merely copies it; moving the pointer passes on the reference this
    // function already holds, without another count update.
    return Natives::inputSignal<IntInputSignal>(std::move(value), std::move(target));
}

std::shared_ptr<RealInputSignal> RealInputSignal::create(double value,
                                                         std::shared_ptr<Input> target)
{
    return Natives::inputSignal<RealInputSignal>(std::move(value), std::move(target));
}

// The signal takes the vector by its pointer, so it shares the caller's Vec3 and does not copy the
// components.
std::shared_ptr<Vec3InputSignal> Vec3InputSignal::create(std::shared_ptr<Math::Vec3> value,
                                                         std::shared_ptr<Input> target)
{
    return Natives::inputSignal<Vec3InputSignal>(std::move(value), std::move(target));
}

// Takes a value object of any kind, since the parameter is the base class Value. Neither pointer
// is checked here: a null value still yields a signal, and the typed readers then throw for it.
std::shared_ptr<ValueOutputSignal> ValueOutputSignal::create(std::shared_ptr<Value> value,
                                                             std::shared_ptr<Output> source)
{
    auto signal = Natives::withValue<ValueOutputSignal>(std::move(value));
    // The source is set separately because Natives::inputSignal fills m_target, whereas an output
    // signal names where it comes from in m_source.
    signal->m_source = std::move(source);
    return signal;
}

// The number passes through without any conversion here. Only the AngleValue wrapper tells it
// apart from the other kinds that also carry a double.
std::shared_ptr<ValueOutputSignal> ValueOutputSignal::from_angle(double value,
                                                                 std::shared_ptr<Output> source)
{
    return create(AngleValue::create(std::move(value)), std::move(source));
}

// Same double as an angle, different wrapper: choosing the wrong factory still compiles, and the
// mismatch shows up only when the value is read.
std::shared_ptr<ValueOutputSignal>
ValueOutputSignal::from_angular_velocity_1d(double value, std::shared_ptr<Output> source)
{
    return create(AngularVelocity1DValue::create(std::move(value)), std::move(source));
}

std::shared_ptr<ValueOutputSignal> ValueOutputSignal::from_distance(double value,
                                                                    std::shared_ptr<Output> source)
{
    return create(DistanceValue::create(std::move(value)), std::move(source));
}

// The 1D kinds carry a double and the 3D kinds a Vec3 pointer, so force, torque and angular
// velocity each have two factories with separate value classes.
std::shared_ptr<ValueOutputSignal> ValueOutputSignal::from_force_1d(double value,
                                                                    std::shared_ptr<Output> source)
{
    return create(Force1DValue::create(std::move(value)), std::move(source));
}

std::shared_ptr<ValueOutputSignal>
ValueOutputSignal::from_velocity_1d(double value, std::shared_ptr<Output> source)
{
    return create(Velocity1DValue::create(std::move(value)), std::move(source));
}

std::shared_ptr<ValueOutputSignal> ValueOutputSignal::from_torque_1d(double value,
                                                                     std::shared_ptr<Output> source)
{
    return create(Torque1DValue::create(std::move(value)), std::move(source));
}

// From here to from_rpy the value is a shared vector. It is moved into the wrapper, so this
// function keeps no reference of its own after the call.
std::shared_ptr<ValueOutputSignal>
ValueOutputSignal::from_acceleration_3d(std::shared_ptr<Math::Vec3> value,
                                        std::shared_ptr<Output> source)
{
    return create(Acceleration3DValue::create(std::move(value)), std::move(source));
}

std::shared_ptr<ValueOutputSignal>
ValueOutputSignal::from_angular_acceleration_3d(std::shared_ptr<Math::Vec3> value,
                                                std::shared_ptr<Output> source)
{
    return create(AngularAcceleration3DValue::create(std::move(value)), std::move(source));
}

std::shared_ptr<ValueOutputSignal>
ValueOutputSignal::from_angular_velocity_3d(std::shared_ptr<Math::Vec3> value,
                                            std::shared_ptr<Output> source)
{
    return create(AngularVelocity3DValue::create(std::move(value)), std::move(source));
}

std::shared_ptr<ValueOutputSignal>
ValueOutputSignal::from_force_3d(std::shared_ptr<Math::Vec3> value, std::shared_ptr<Output> source)
{
    return create(Force3DValue::create(std::move(value)), std::move(source));
}

std::shared_ptr<ValueOutputSignal>
ValueOutputSignal::from_torque_3d(std::shared_ptr<Math::Vec3> value, std::shared_ptr<Output> source)
{
    return create(Torque3DValue::create(std::move(value)), std::move(source));
}

std::shared_ptr<ValueOutputSignal>
ValueOutputSignal::from_velocity_3d(std::shared_ptr<Math::Vec3> value,
                                    std::shared_ptr<Output> source)
{
    return create(Velocity3DValue::create(std::move(value)), std::move(source));
}

// Position3DValue keeps a position apart from the other vector kinds, though the argument type is
// the same Vec3 pointer.
std::shared_ptr<ValueOutputSignal>
ValueOutputSignal::from_position_3d(std::shared_ptr<Math::Vec3> value,
                                    std::shared_ptr<Output> source)
{
    return create(Position3DValue::create(std::move(value)), std::move(source));
}

// The three components go in as a plain Vec3 in the order given; nothing here converts or reorders
// them.
std::shared_ptr<ValueOutputSignal> ValueOutputSignal::from_rpy(std::shared_ptr<Math::Vec3> value,
                                                               std::shared_ptr<Output> source)
{
    return create(RPYvalue::create(std::move(value)), std::move(source));
}

// Takes a 64-bit integer, so a double passed by mistake is converted implicitly and loses its
// fraction: 2.7 arrives as 2.
std::shared_ptr<ValueOutputSignal> ValueOutputSignal::from_int(std::int64_t value,
                                                               std::shared_ptr<Output> source)
{
    return create(IntValue::create(std::move(value)), std::move(source));
}

// Numbers and pointers convert implicitly to bool, so a nonzero number passed here arrives as
// true.
std::shared_ptr<ValueOutputSignal> ValueOutputSignal::from_bool(bool value,
                                                                std::shared_ptr<Output> source)
{
    return create(BoolValue::create(std::move(value)), std::move(source));
}

// No range is enforced at this level: 1.5 is handed to FractionValue::create as it stands.
std::shared_ptr<ValueOutputSignal> ValueOutputSignal::from_fraction(double value,
                                                                    std::shared_ptr<Output> source)
{
    return create(FractionValue::create(std::move(value)), std::move(source));
}

std::shared_ptr<ValueOutputSignal> ValueOutputSignal::from_duration(double value,
                                                                    std::shared_ptr<Output> source)
{
    return create(DurationValue::create(std::move(value)), std::move(source));
}

// Asks about the kind without throwing. An empty value gives false, because dynamic_cast of a null
// pointer yields null, and a class derived from RealValue counts as real.
bool ValueOutputSignal::is_real()
{
    return dynamic_cast<const RealValue*>(m_value.get()) != nullptr;
}

// Uses the same class test as is_real, so a caller unsure of the kind can ask that first instead
// of catching the std::runtime_error.
double ValueOutputSignal::as_real()
{
    return Natives::valueAs<RealValue>(*this);
}

// The check covers the value object, not the vector in it: the error is raised for a wrong or
// empty value object, not for a null vector pointer.
std::shared_ptr<Math::Vec3> ValueOutputSignal::as_vec3()
{
    return Natives::valueAs<Vec3Value>(*this);
}

// On a mismatch the message names the expected class, not the one found: "Value is not a
// Physics::Signals::AngleValue!".
double ValueOutputSignal::as_angle()
{
    return Natives::valueAs<AngleValue>(*this);
}

double ValueOutputSignal::as_angular_velocity_1d()
{
    return Natives::valueAs<AngularVelocity1DValue>(*this);
}

double ValueOutputSignal::as_distance()
{
    return Natives::valueAs<DistanceValue>(*this);
}

// The match goes by class, not by number type: another kind holding a double is refused unless its
// class derives from Force1DValue.
double ValueOutputSignal::as_force_1d()
{
    return Natives::valueAs<Force1DValue>(*this);
}

double ValueOutputSignal::as_velocity_1d()
{
    return Natives::valueAs<Velocity1DValue>(*this);
}

double ValueOutputSignal::as_torque_1d()
{
    return Natives::valueAs<Torque1DValue>(*this);
}

// The caller receives its own shared pointer, so the returned vector stays alive even if the
// signal is released afterwards.
std::shared_ptr<Math::Vec3> ValueOutputSignal::as_acceleration_3d()
{
    return Natives::valueAs<Acceleration3DValue>(*this);
}

std::shared_ptr<Math::Vec3> ValueOutputSignal::as_angular_acceleration_3d()
{
    return Natives::valueAs<AngularAcceleration3DValue>(*this);
}

std::shared_ptr<Math::Vec3> ValueOutputSignal::as_angular_velocity_3d()
{
    return Natives::valueAs<AngularVelocity3DValue>(*this);
}

std::shared_ptr<Math::Vec3> ValueOutputSignal::as_force_3d()
{
    return Natives::valueAs<Force3DValue>(*this);
}

// valueAs holds a locked shared pointer while it reads, so the value object cannot be destroyed
// between the class check and the read.
std::shared_ptr<Math::Vec3> ValueOutputSignal::as_torque_3d()
{
    return Natives::valueAs<Torque3DValue>(*this);
}

std::shared_ptr<Math::Vec3> ValueOutputSignal::as_velocity_3d()
{
    return Natives::valueAs<Velocity3DValue>(*this);
}

std::shared_ptr<Math::Vec3> ValueOutputSignal::as_position_3d()
{
    return Natives::valueAs<Position3DValue>(*this);
}

// Requires RPYvalue itself or a class derived from it; a vector of another kind is not
// reinterpreted.
std::shared_ptr<Math::Vec3> ValueOutputSignal::as_rpy()
{
    return Natives::valueAs<RPYvalue>(*this);
}

std::int64_t ValueOutputSignal::as_int()
{
    return Natives::valueAs<IntValue>(*this);
}

// A false result is the stored value. A missing value or another kind throws, so false never
// stands for "no value".
bool ValueOutputSignal::as_bool()
{
    return Natives::valueAs<BoolValue>(*this);
}

double ValueOutputSignal::as_fraction()
{
    return Natives::valueAs<FractionValue>(*this);
}

// Like the other readers it leaves the signal unchanged, so the value can be read repeatedly.
double ValueOutputSignal::as_duration()
{
    return Natives::valueAs<DurationValue>(*this);
}

} // namespace velmora::Physics::Signals
