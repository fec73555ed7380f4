// The typed construction functions of the robot signal messages.

#include "velmora/Physics/Signals/RealValue.h"
#include "velmora/Physics/Signals/ValueOutputSignal.h"
#include "velmora/Robotics/Signals/RobotInputSignal.h"
#include "velmora/Robotics/Signals/RobotOutputSignal.h"
#include "velmora/Robotics/Signals/SensorValues.h"

#include <utility>

namespace velmora::Robotics::Signals {

namespace {

using velmora::Physics::Signals::ValueOutputSignal;

// The number each signal's value gives when read as its list's kind; an empty entry gives none.
// The reading function's error passes to the caller.
void appendNumbers(const std::vector<std::shared_ptr<ValueOutputSignal>>& signals,
                   double (ValueOutputSignal::*read)(), std::vector<double>& numbers)
{
    // The size is only an upper bound. Empty entries take no slot, so later numbers move up: from
    // {a, empty, b} come two numbers, with b's at index 1.
    numbers.reserve(signals.size());
    for (const auto& signal : signals) {
        if (signal) {
            // `read` is a pointer to a member function, so one loop serves angles, velocities and
            // torques; the signal is dereferenced first because `shared_ptr` has no `->*`
            // operator.
            numbers.push_back(((*signal).*read)());
        }
    }
}

} // namespace

// Wraps each number in a `RealValue` of its own, in list order, and leaves the rest to
// `from_values`, so both ways of construction fill the message alike.
std::shared_ptr<RobotInputSignal>
RobotInputSignal::create(std::vector<double> numbers, std::vector<bool> events,
                         std::shared_ptr<velmora::Physics::Signals::Input> input)
{
    std::vector<std::shared_ptr<velmora::Physics::Signals::RealValue>> objects;
    objects.reserve(numbers.size());
    for (const double number : numbers) {
        auto object = std::make_shared<velmora::Physics::Signals::RealValue>();
        object->setDynamic("value", Core::Any(number));
        objects.push_back(std::move(object));
    }
    return from_values(std::move(objects), std::move(events), std::move(input));
}

// Neither list is checked against the target here. `RobotInput::process` later compares the counts
// of values and events with its own targets, and drops a group whose count differs.
std::shared_ptr<RobotInputSignal> RobotInputSignal::from_values(
    std::vector<std::shared_ptr<velmora::Physics::Signals::RealValue>> objects,
    std::vector<bool> events, std::shared_ptr<velmora::Physics::Signals::Input> input)
{
    auto signal = std::make_shared<RobotInputSignal>();
    signal->m_target = std::move(input);
    signal->m_values = velmora::Core::holdAll(std::move(objects));
    signal->m_control_events = std::move(events);
    return signal;
}

// Joint signals are reduced to plain numbers here, while object and sensor values stay objects. If
// a reading function raises, the exception leaves before the return, so the caller never gets a
// partly filled message.
std::shared_ptr<RobotOutputSignal> RobotOutputSignal::create(
    std::vector<std::shared_ptr<ValueOutputSignal>> angleSignals,
    std::vector<std::shared_ptr<ValueOutputSignal>> angularVelocitySignals,
    std::vector<std::shared_ptr<ValueOutputSignal>> torqueSignals,
    std::vector<std::shared_ptr<velmora::Physics::Signals::Value>> objectValues,
    std::vector<std::shared_ptr<SensorValues>> sensorValues,
    std::shared_ptr<velmora::Physics::Signals::Output> output)
{
    auto signal = std::make_shared<RobotOutputSignal>();
    signal->m_source = std::move(output);
    // The reader fixes the kind expected of each list: a signal in the angle list that cannot be
    // read as an angle raises, and the later lists are then not read.
    appendNumbers(angleSignals, &ValueOutputSignal::as_angle, signal->m_angles);
    appendNumbers(angularVelocitySignals, &ValueOutputSignal::as_angular_velocity_1d,
                  signal->m_angular_velocities);
    appendNumbers(torqueSignals, &ValueOutputSignal::as_torque_1d, signal->m_torques);
    signal->m_object_values = velmora::Core::holdAll(std::move(objectValues));
    signal->m_sensor_values = velmora::Core::holdAll(std::move(sensorValues));
    return signal;
}

// The name is stored as given; `RobotOutput::process` passes the sensor's reference id, or the
// sensor's name when that id is empty.
std::shared_ptr<SensorValues>
SensorValues::create(std::string sensorName,
                     std::vector<std::shared_ptr<velmora::Physics::Signals::Value>> objects)
{
    auto sensorValues = std::make_shared<SensorValues>();
    sensorValues->m_name = std::move(sensorName);
    sensorValues->m_values = velmora::Core::holdAll(std::move(objects));
    return sensorValues;
}

} // namespace velmora::Robotics::Signals
