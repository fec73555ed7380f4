/*
 * Fills one sensor message through chained calls. object() picks the map entry that the joint
 * lists and object sensors go to, and sensor() picks a named sensor inside it that the single
 * readings go to. Both choices are kept as pointers into the message, so they hold only until
 * build() hands the message over. Calls that write go through message(), which refuses a builder
 * that has already built.
 */
#include "SensorMessageBuilderImpl.h"

#include "BuilderMessage.h"
#include "RepeatedFields.h"

#include <stdexcept>

namespace quorl {
namespace {

// Appends and does not overwrite, so the vector must be a new one: a second call on the same
// vector would leave six values. The callers therefore pass a vector of an entry they have just
// added.
void setVector(protobuf::SensorMessage_Vec3& vector, double x, double y, double z)
{
    vector.add_arr(x);
    vector.add_arr(y);
    vector.add_arr(z);
}

} // namespace

std::unique_ptr<SensorMessageBuilder> SensorMessageBuilder::builder()
{
    return std::make_unique<SensorMessageBuilderImpl>();
}

SensorMessageBuilderImpl::SensorMessageBuilderImpl()
    : m_message(typedMessage<protobuf::SensorMessage>(protobuf::SensorMessageType))
{}

protobuf::SensorMessage& SensorMessageBuilderImpl::message() const
{
    return unbuilt(m_message, "SensorMessageBuilder");
}

AddSensorValuesBuilder& SensorMessageBuilderImpl::object(const std::string& name)
{
    // The map's operator[] finds the entry or inserts an empty one, so returning to a name keeps
    // what that object already holds.
    m_object = &(*message().mutable_objects())[name];
    return *this;
}

AddSensorValuesBuilder& SensorMessageBuilderImpl::withSimulatedTime(double time)
{
    // mutable_simvars() creates the submessage even for time 0; without this call the message has
    // no simVars.
    message().mutable_simvars()->set_simulatedtime(time);
    return *this;
}

std::unique_ptr<SensorMessage> SensorMessageBuilderImpl::build()
{
    // Both pointers lead into the message that is about to leave the builder, so they are dropped
    // first.
    m_object = nullptr;
    m_sensor = nullptr;
    return built<SensorMessage>(m_message, "SensorMessageBuilder");
}

protobuf::SensorMessage_Object& SensorMessageBuilderImpl::current() const
{
    // Checked first, so that a call after build() is reported as such and not as a missing
    // object().
    message();
    if (!m_object) {
        throw std::logic_error("SensorMessageBuilder: no object to fill before object()");
    }
    return *m_object;
}

AddSensorValuesBuilder& SensorMessageBuilderImpl::angleSensors(const std::vector<double>& values)
{
    // The list is replaced as a whole: {1, 2} followed by {5} leaves 5 alone, and an empty vector
    // clears it.
    replace(*current().mutable_anglesensors(), values);
    return *this;
}

AddSensorValuesBuilder&
SensorMessageBuilderImpl::angularVelocitySensors(const std::vector<double>& values)
{
    replace(*current().mutable_angularvelocitysensors(), values);
    return *this;
}

AddSensorValuesBuilder& SensorMessageBuilderImpl::torqueSensors(const std::vector<double>& values)
{
    replace(*current().mutable_torquesensors(), values);
    return *this;
}

AddSensorValuesBuilder& SensorMessageBuilderImpl::objectPosition(double x, double y, double z)
{
    // Each call adds an object sensor of its own, so position() followed by rpy() gives two
    // entries, not one with both.
    setVector(*current().add_objectsensors()->mutable_position(), x, y, z);
    return *this;
}

AddSensorValuesBuilder& SensorMessageBuilderImpl::objectRpy(double roll, double pitch, double yaw)
{
    setVector(*current().add_objectsensors()->mutable_rpy(), roll, pitch, yaw);
    return *this;
}

AddSensorBuilder& SensorMessageBuilderImpl::sensor(const std::string& name)
{
    m_sensor = &(*current().mutable_sensors())[name];
    // A name used again starts afresh: angle(1), angle(2), then the same sensor() and angle(3)
    // leave the single reading 3.
    m_sensor->Clear();
    return *this;
}

protobuf::SensorMessage_Sensor& SensorMessageBuilderImpl::reading() const
{
    // Called for its checks alone: after build() it throws before the null m_sensor is used.
    // Otherwise m_sensor is set, as callers get the AddSensorBuilder interface from sensor().
    current();
    return *m_sensor->add_sensor();
}

AddSensorBuilder& SensorMessageBuilderImpl::angle(double value)
{
    reading().set_angle(value);
    return *this;
}

AddSensorBuilder& SensorMessageBuilderImpl::angularVelocity1d(double value)
{
    reading().set_angularvelocity1d(value);
    return *this;
}

AddSensorBuilder& SensorMessageBuilderImpl::torque1d(double value)
{
    reading().set_torque1d(value);
    return *this;
}

AddSensorBuilder& SensorMessageBuilderImpl::activated(bool value)
{
    reading().set_activated(value);
    return *this;
}

AddSensorBuilder& SensorMessageBuilderImpl::namedVector(
    protobuf::SensorMessage_Vec3* (protobuf::SensorMessage_Sensor::*member)(), double x, double y,
    double z)
{
    // reading() appends the new reading, then `member` picks which of its vectors to create and
    // fill. The inner parentheses are needed because a call binds tighter than .*.
    setVector(*(reading().*member)(), x, y, z);
    return *this;
}

AddSensorBuilder& SensorMessageBuilderImpl::namedPosition(double x, double y, double z)
{
    return namedVector(&protobuf::SensorMessage_Sensor::mutable_position, x, y, z);
}

AddSensorBuilder& SensorMessageBuilderImpl::namedRpy(double roll, double pitch, double yaw)
{
    return namedVector(&protobuf::SensorMessage_Sensor::mutable_rpy, roll, pitch, yaw);
}

AddSensorBuilder& SensorMessageBuilderImpl::acceleration3d(double x, double y, double z)
{
    return namedVector(&protobuf::SensorMessage_Sensor::mutable_acceleration3d, x, y, z);
}

AddSensorBuilder& SensorMessageBuilderImpl::force3d(double x, double y, double z)
{
    return namedVector(&protobuf::SensorMessage_Sensor::mutable_force3d, x, y, z);
}

AddSensorBuilder& SensorMessageBuilderImpl::torque3d(double x, double y, double z)
{
    return namedVector(&protobuf::SensorMessage_Sensor::mutable_torque3d, x, y, z);
}

AddSensorBuilder& SensorMessageBuilderImpl::angularAcceleration3d(double x, double y, double z)
{
    return namedVector(&protobuf::SensorMessage_Sensor::mutable_angularacceleration3d, x, y, z);
}

AddSensorBuilder& SensorMessageBuilderImpl::velocity3d(double x, double y, double z)
{
    return namedVector(&protobuf::SensorMessage_Sensor::mutable_velocity3d, x, y, z);
}

AddSensorBuilder& SensorMessageBuilderImpl::angularVelocity3d(double x, double y, double z)
{
    return namedVector(&protobuf::SensorMessage_Sensor::mutable_angularvelocity3d, x, y, z);
}

} // namespace quorl
