/*
 * Fills one protobuf handshake message through chained calls, each returning this same object as
 * the interface that offers the next calls. object() and sensor() select the map entry that later
 * calls write into, and the calls reach the message through message() or robot(), which throw when
 * it is gone or no robot is selected. build() ends the chain by moving the message into its
 * wrapper.
 */
#include "HandshakeMessageBuilderImpl.h"

#include "BuilderMessage.h"
#include "RepeatedFields.h"

#include <stdexcept>

namespace quorl {

std::unique_ptr<HandshakeMessageBuilder> HandshakeMessageBuilder::builder()
{
    return std::make_unique<HandshakeMessageBuilderImpl>();
}

HandshakeMessageBuilderImpl::HandshakeMessageBuilderImpl()
    : m_message(typedMessage<protobuf::HandshakeMessage>(protobuf::HandshakeMessageType))
{
    message().set_version(protobuf::CURRENT_VERSION);
}

protobuf::HandshakeMessage& HandshakeMessageBuilderImpl::message() const
{
    return unbuilt(m_message, "HandshakeMessageBuilder");
}

std::unique_ptr<HandshakeMessage> HandshakeMessageBuilderImpl::build()
{
    // Both pointers lead into the message that is about to leave the builder, so they are cleared
    // before it goes.
    m_robot = nullptr;
    m_sensor = nullptr;
    return built<HandshakeMessage>(m_message, "HandshakeMessageBuilder");
}

HandshakeMessageBuilder& HandshakeMessageBuilderImpl::withSimulationSettings(double timeStep)
{
    message().mutable_simsettings()->set_timestep(timeStep);
    return *this;
}

HandshakeMessageBuilder& HandshakeMessageBuilderImpl::withControlType(protobuf::ValueType type)
{
    message().set_controltype(type);
    return *this;
}

AddRobotBuilder& HandshakeMessageBuilderImpl::object(const std::string& name)
{
    // The map's operator[] inserts an empty entry for a new name and returns the existing one
    // otherwise, so naming a robot again resumes filling it.
    m_robot = &(*message().mutable_objects())[name];
    return *this;
}

protobuf::HandshakeMessage_Object& HandshakeMessageBuilderImpl::robot() const
{
    // Called only for its check: build() has cleared m_robot too, so without this a finished
    // builder would wrongly complain of a missing object() call.
    message();
    if (!m_robot) {
        throw std::logic_error("HandshakeMessageBuilder: no robot to fill before object()");
    }
    return *m_robot;
}

AddRobotBuilder& HandshakeMessageBuilderImpl::controlsInOrder(const std::vector<std::string>& names)
{
    replace(*robot().mutable_controlsinorder(), names);
    return *this;
}

AddRobotBuilder&
HandshakeMessageBuilderImpl::controlTypesInOrder(const std::vector<protobuf::ValueType>& types)
{
    append(*robot().mutable_controltypesinorder(), types);
    return *this;
}

AddRobotBuilder&
HandshakeMessageBuilderImpl::jointSensorsInOrder(const std::vector<std::string>& names)
{
    replace(*robot().mutable_jointsensorsinorder(), names);
    return *this;
}

AddRobotBuilder&
HandshakeMessageBuilderImpl::jointSensors(const std::vector<protobuf::ValueType>& types)
{
    append(*robot().mutable_jointsensors(), types);
    return *this;
}

AddHandshakeSensorBuilder& HandshakeMessageBuilderImpl::sensor(const std::string& name)
{
    // An entry that already exists keeps its types, and further ones are added to it.
    m_sensor = &(*robot().mutable_sensors())[name];
    return *this;
}

AddRobotBuilder& HandshakeMessageBuilderImpl::controlEvent(const std::string& name,
                                                           protobuf::ValueType type)
{
    (*robot().mutable_controlevents())[name] = type;
    return *this;
}

AddRobotBuilder&
HandshakeMessageBuilderImpl::objectSensors(const std::vector<protobuf::ValueType>& types)
{
    append(*robot().mutable_objectsensors(), types);
    return *this;
}

AddRobotBuilder& HandshakeMessageBuilderImpl::types(const std::vector<protobuf::ValueType>& types)
{
    // The result is unused; the call makes a finished builder throw before the null m_sensor is
    // dereferenced.
    robot();
    append(*m_sensor->mutable_types(), types);
    return *this;
}

} // namespace quorl
