/*
 * Answers the pending remote-control request at the end of a step, with a reset message if one was
 * requested and otherwise with the sensor message of the queued output signals. last runs answer
 * inside serveLink, and answer hands the signals to createSensorMessage. Robot signals are filed
 * under their robot's short name; plain value signals are sent, under one object "signals", only
 * when the list holds no robot signal. withSensorValue chooses the builder's reading by the
 * dynamic type of the value, and a value that fits none is logged and left out while the rest of
 * the message still goes out.
 */
#include "kvovelmora/QuorlOutputListener.h"

#include "QuorlReplies.h"
#include "kvovelmora/QuorlInputListener.h"

#include "quorl/ResetMessageBuilder.h"
#include "velmora/Log.h"
#include "velmora/Math/Vec3.h"
#include "velmora/Physics/Signals/Acceleration3DValue.h"
#include "velmora/Physics/Signals/AngleValue.h"
#include "velmora/Physics/Signals/AngularAcceleration3DValue.h"
#include "velmora/Physics/Signals/AngularVelocity1DValue.h"
#include "velmora/Physics/Signals/AngularVelocity3DValue.h"
#include "velmora/Physics/Signals/BoolValue.h"
#include "velmora/Physics/Signals/IntValue.h"
#include "velmora/Physics/Signals/Output.h"
#include "velmora/Physics/Signals/Position3DValue.h"
#include "velmora/Physics/Signals/RPYvalue.h"
#include "velmora/Physics/Signals/RealValue.h"
#include "velmora/Physics/Signals/Torque1DValue.h"
#include "velmora/Physics/Signals/ValueOutputSignal.h"
#include "velmora/Physics/Signals/Velocity3DValue.h"
#include "velmora/Robotics/Robots/Robot.h"
#include "velmora/Robotics/Signals/RobotOutputSignal.h"
#include "velmora/Robotics/Signals/SensorValues.h"

#include <atomic>

namespace kvovelmora {

namespace {

namespace Signals = velmora::Physics::Signals;
using Builder = quorl::AddSensorBuilder;

// The once-per-process warnings of values sent as angles.
std::atomic<bool> warnedRealAsAngle{false};
std::atomic<bool> warnedIntAsAngle{false};

// Hands the value to the given reading if it is of type Value, and tells whether it was, so that
// calls can be chained with ||. Reading is deduced from the builder method, and the value is
// converted to that parameter type.
template <typename Value, typename Reading>
bool addReal(const Signals::Value& value, Builder& builder, Builder& (Builder::*reading)(Reading))
{
    const auto* typed = dynamic_cast<const Value*>(&value);
    if (typed) {
        (builder.*reading)(static_cast<Reading>(typed->value()));
    }
    return typed != nullptr;
}

// False for a value of another type and also for one of the right type whose vector is null, so
// both count as not added.
template <typename Value>
bool addVector(const Signals::Value& value, Builder& builder,
               Builder& (Builder::*reading)(double, double, double))
{
    const auto* typed = dynamic_cast<const Value*>(&value);
    const auto vector = typed ? typed->value() : nullptr;
    if (vector) {
        (builder.*reading)(vector->x(), vector->y(), vector->z());
    }
    return vector != nullptr;
}

// A real or integer value of a kind without a reading of its own, as an angle.
template <typename Value>
bool addAsAngle(const Signals::Value& value, Builder& builder, std::atomic<bool>& warned,
                const char* warning, const std::string& name)
{
    if (!addReal<Value>(value, builder, &Builder::angle)) {
        return false;
    }
    // exchange returns the former flag, so one caller alone sees false and logs, even with several
    // threads. The flag is shared by all sensors, and the warning names just the first one met.
    if (!warned.exchange(true)) {
        VELMORA_LOG_WARN(fmt::format(fmt::runtime(warning), name));
    }
    return true;
}

// The object values of a robot signal: positions and orientations.
void addObjectValues(const velmora::Robotics::Signals::RobotOutputSignal& signal,
                     quorl::AddSensorValuesBuilder& object)
{
    for (const auto& value : signal.object_values()) {
        const auto* rpy = dynamic_cast<const Signals::RPYvalue*>(value.get());
        const auto* position = dynamic_cast<const Signals::Position3DValue*>(value.get());
        // A null value fails both casts and ends with a null vector, just like a supported value
        // that carries no vector; all of these get the warning below.
        const auto vector =
            rpy ? rpy->value()
                : (position ? position->value() : std::shared_ptr<velmora::Math::Vec3>());
        if (!vector) {
            VELMORA_LOG_WARN("Ignoring object_value {} with unsupported type",
                             value ? value->getName() : std::string("null"));
        } else if (rpy) {
            object.rpy(vector->x(), vector->y(), vector->z());
        } else {
            object.position(vector->x(), vector->y(), vector->z());
        }
    }
}

// One robot signal as the object of its robot; false when it is no robot signal.
bool addRobotSignal(const OutputSignalPtr& signal, quorl::SensorMessageBuilder& message)
{
    const auto* robotSignal =
        dynamic_cast<const velmora::Robotics::Signals::RobotOutputSignal*>(signal.get());
    if (!robotSignal) {
        return false;
    }
    const std::string fullName = full_robot_name_from(*robotSignal);
    if (fullName.empty()) {
        // Still reported as a robot signal although nothing was added, so a robot signal without a
        // robot does not bring in the plain "signals" object.
        return true;
    }
    // The object is keyed by the short name, while sensorKey below needs the full name, since that
    // is the prefix it strips.
    quorl::AddSensorValuesBuilder& object =
        message.object(last_name_component(fullName))
            .angleSensors(robotSignal->angles())
            .angularVelocitySensors(robotSignal->angular_velocities())
            .torqueSensors(robotSignal->torques());
    addObjectValues(*robotSignal, object);
    for (const auto& sensor : robotSignal->sensor_values()) {
        if (!sensor) {
            continue;
        }
        const std::string name = sensor->name();
        Builder& named = object.sensor(sensorKey(name, fullName));
        // All values of one sensor go into the same named builder, so a sensor can carry, say, an
        // orientation and an acceleration together.
        for (const auto& value : sensor->values()) {
            withSensorValue(value, named, name);
        }
    }
    return true;
}

// The plain value signals under the object "signals", one named sensor each.
void addPlainSignals(const std::vector<OutputSignalPtr>& signals,
                     quorl::SensorMessageBuilder& message)
{
    quorl::AddSensorValuesBuilder& object = message.object("signals");
    for (const auto& signal : signals) {
        const auto* valueSignal = dynamic_cast<const Signals::ValueOutputSignal*>(signal.get());
        if (!valueSignal) {
            continue;
        }
        const auto source = valueSignal->source();
        // A signal without a source is still sent, under an empty sensor name.
        const std::string name = source ? source->getName() : std::string();
        withSensorValue(valueSignal->value(), object.sensor(name), name);
    }
}

} // namespace

QuorlOutputListener::QuorlOutputListener(std::shared_ptr<quorl::Server>& server,
                                         std::shared_ptr<OutputSignalQueue> output_queue)
    : kvoSDK::StepEventListener(LAST_STEP)
    , m_server(server)
    , m_outputQueue(std::move(output_queue))
{
    setName("QuorlOutputListener");
}

QuorlOutputListener::~QuorlOutputListener() = default;

void QuorlOutputListener::post(const kvo::TimeStamp& prev_step)
{
    VELMORA_LOG_WARN("::post({})", prev_step);
}

void QuorlOutputListener::last(const kvo::TimeStamp& simulated_time)
{
    // Tested before the server is dereferenced for serveLink.
    if (m_retired || !m_server) {
        return;
    }
    // serveLink lets no exception out into the simulation step. Its result is not needed here, and
    // each socket failure is logged as an error.
    serveLink(
        *m_server, [&] { answer(simulated_time); }, "Remote-control reply failed",
        spdlog::level::err);
}

void QuorlOutputListener::answer(const kvo::TimeStamp& simulated_time)
{
    // No request is waiting, for example because the input listener has already answered it or the
    // step ran without one, so sending would be out of turn. This comes before the reset test, so
    // a requested reset stays noted until a request is there to carry it.
    if (m_server->mustReceive()) {
        VELMORA_LOG_WARN("Must recv - skipping signal output");
        return;
    }
    if (m_resetRequested) {
        VELMORA_LOG_TRACE("Sending ResetMessage - skipping signal output");
        m_server->send(*quorl::ResetMessageBuilder::builder()->build());
        // Cleared only once the send has returned; if it throws, the reset is sent with a later
        // answer instead.
        m_resetRequested = false;
        return;
    }
    // Without a queue the list is empty, and the message then carries just the simulated time. It
    // is sent all the same, because the request needs its reply.
    const std::vector<OutputSignalPtr> signals =
        m_outputQueue ? m_outputQueue->getSignals() : std::vector<OutputSignalPtr>();
    m_server->send(*createSensorMessage(signals, simulated_time));
}

// Returns the full name of the robot that owns the signal's source. A missing source, a missing
// owner and an owner of another kind all give a warning and an empty string, on which
// addRobotSignal skips the signal.
std::string full_robot_name_from(const velmora::Physics::Signals::OutputSignal& signal)
{
    const auto source = signal.source();
    const auto owner = source ? source->getOwner() : nullptr;
    if (dynamic_cast<const velmora::Robotics::Robots::Robot*>(owner.get())) {
        return owner->getName();
    }
    VELMORA_LOG_WARN("{} is not in a Robot - it will be ignored",
                     source ? source->getName() : std::string("null"));
    return {};
}

std::string sensorKey(const std::string& sensorName, const std::string& fullRobotName)
{
    // For the robot "S.Robot" the sensor "S.Robot.Imu" gives "Imu": 7 characters of prefix and one
    // separator are dropped. The strict size test keeps the start within the string, so substr
    // cannot throw; a sensor named exactly like the robot keeps its name.
    if (sensorName.size() > fullRobotName.size() && sensorName.starts_with(fullRobotName)) {
        return sensorName.substr(fullRobotName.size() + 1);
    }
    return sensorName;
}

void withSensorValue(const std::shared_ptr<velmora::Physics::Signals::Value>& value,
                     quorl::AddSensorBuilder& builder, const std::string& name)
{
    // The chain stops at the first reading that accepts the value, so where one value class
    // derives from another the more specific one has to come first. The two angle fallbacks stand
    // last for that reason. A null value skips the chain and is reported below.
    const bool added =
        value &&
        (addReal<Signals::AngularVelocity1DValue>(*value, builder, &Builder::angularVelocity1d) ||
         addReal<Signals::AngleValue>(*value, builder, &Builder::angle) ||
         addReal<Signals::Torque1DValue>(*value, builder, &Builder::torque1d) ||
         addVector<Signals::Position3DValue>(*value, builder, &Builder::position) ||
         addVector<Signals::RPYvalue>(*value, builder, &Builder::rpy) ||
         addVector<Signals::AngularAcceleration3DValue>(*value, builder,
                                                        &Builder::angularAcceleration3d) ||
         addVector<Signals::Acceleration3DValue>(*value, builder, &Builder::acceleration3d) ||
         addVector<Signals::AngularVelocity3DValue>(*value, builder, &Builder::angularVelocity3d) ||
         addVector<Signals::Velocity3DValue>(*value, builder, &Builder::velocity3d) ||
         addReal<Signals::BoolValue>(*value, builder, &Builder::activated) ||
         addAsAngle<Signals::RealValue>(*value, builder, warnedRealAsAngle,
                                        "Unknown Sensor RealValue type for {} - sending as angle!",
                                        name) ||
         addAsAngle<Signals::IntValue>(*value, builder, warnedIntAsAngle,
                                       "Unknown Sensor IntValue type for {} - sending as angle!",
                                       name));
    if (!added) {
        VELMORA_LOG_WARN("Unknown Sensor Value type for {} - skipping", name);
    }
}

std::unique_ptr<quorl::SensorMessage>
createSensorMessage(const std::vector<OutputSignalPtr>& signals, double simulated_time)
{
    const auto message = quorl::SensorMessageBuilder::builder();
    bool robotSignalSeen = false;
    for (const auto& signal : signals) {
        // The call stands left of || on purpose: with the operands swapped, the first robot signal
        // would short-circuit the rest and their readings would be lost.
        robotSignalSeen = addRobotSignal(signal, *message) || robotSignalSeen;
    }
    // In a mixed list the plain signals are left out: two robot signals and three plain ones send
    // only the robot objects.
    if (!robotSignalSeen && !signals.empty()) {
        addPlainSignals(signals, *message);
    }
    return message->withSimulatedTime(simulated_time).build();
}

} // namespace kvovelmora
