#pragma once

// The seven message kinds of the remote-control link, one wrapper class each, and the read
// accessors of a control message.

#include "quorl/Message.h"

#include <string>
#include <vector>

namespace quorl {

// Type 0: a controller opens the exchange.
class HandshakeInitMessage final : public WrappedMessage<protobuf::HandshakeInitMessage> {
public:
    using WrappedMessage::WrappedMessage;
};

// Type 1: the robots of the model, in reply to a handshake init message.
class HandshakeMessage final : public WrappedMessage<protobuf::HandshakeMessage> {
public:
    using WrappedMessage::WrappedMessage;
};

// Type 2: a controller's values and events, per robot name.
class ControlMessage final : public WrappedMessage<protobuf::ControlMessage> {
public:
    using WrappedMessage::WrappedMessage;

    // Copies of the lists of the robot `name`, in order; empty when the message has no such
    // robot.
    std::vector<double> angles(const std::string& name) const;
    std::vector<double> angularVelocities(const std::string& name) const;
    std::vector<double> torques(const std::string& name) const;
    std::vector<double> values(const std::string& name) const;

    // The value of the robot's control event `event`; false when the robot or the event is
    // missing.
    bool controlEvent(const std::string& name, std::string event) const;
    bool hasObject(const std::string& name) const;
    bool hasControlEvent(const std::string& name, std::string event) const;

private:
    // The entry of the robot `name`, or null.
    const protobuf::ControlMessage_Object* object(const std::string& name) const;
    std::vector<double>
    copied(const std::string& name,
           const google::protobuf::RepeatedField<double>& (protobuf::ControlMessage_Object::*list)()
               const) const;
};

// Type 3: the readings of one step, per robot name.
class SensorMessage final : public WrappedMessage<protobuf::SensorMessage> {
public:
    using WrappedMessage::WrappedMessage;
};

// Type 4: a reset request, and its reply.
class ResetMessage final : public WrappedMessage<protobuf::ResetMessage> {
public:
    using WrappedMessage::WrappedMessage;
};

// Type 5: an error; from a controller it asks the application to stop.
class ErrorMessage final : public WrappedMessage<protobuf::ErrorMessage> {
public:
    using WrappedMessage::WrappedMessage;
};

// Type 6: a controller asks for the current readings without a step.
class SensorRequestMessage final : public WrappedMessage<protobuf::SensorRequestMessage> {
public:
    using WrappedMessage::WrappedMessage;
};

} // namespace quorl
