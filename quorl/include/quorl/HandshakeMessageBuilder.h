#pragma once

// The handshake reply, built by chained calls: the message's settings, then one robot after
// another, each with its controls, sensors and control events.
//
//   auto message = quorl::HandshakeMessageBuilder::builder()
//                      ->withControlType(quorl::protobuf::Angle)
//                      .withSimulationSettings(0.01)
//                      .object("arm")
//                      .controlsInOrder({"joint1"})
//                      .controlTypesInOrder({quorl::protobuf::Angle})
//                      .sensor("camera")
//                      .types({quorl::protobuf::Position})
//                      .build();
//
// One object implements the three interfaces; each call returns it through the interface that
// offers the next calls. The builder builds once: `build` moves the message out, and any later
// call throws std::logic_error.

#include "quorl/Messages.h"

#include <memory>
#include <string>
#include <vector>

namespace quorl {

class AddHandshakeSensorBuilder;
class AddRobotBuilder;

class HandshakeMessageBuilder {
public:
    // A builder of a HandshakeMessage with messageType HandshakeMessageType and version
    // CURRENT_VERSION, and no robot yet.
    static std::unique_ptr<HandshakeMessageBuilder> builder();

    virtual std::unique_ptr<HandshakeMessage> build() = 0;
    // Creates simSettings when absent and sets its timeStep.
    virtual HandshakeMessageBuilder& withSimulationSettings(double timeStep) = 0;
    virtual HandshakeMessageBuilder& withControlType(protobuf::ValueType type) = 0;
    // Finds or inserts the objects entry `name` (an existing one keeps its contents) and makes
    // it the current robot.
    virtual AddRobotBuilder& object(const std::string& name) = 0;
    virtual ~HandshakeMessageBuilder() = default;
};

// Fills the current robot. The two name lists (controlsInOrder, jointSensorsInOrder) replace what
// was set before; the type lists append to it.
class AddRobotBuilder {
public:
    virtual std::unique_ptr<HandshakeMessage> build() = 0;
    virtual AddRobotBuilder& controlsInOrder(const std::vector<std::string>& names) = 0;
    virtual AddRobotBuilder& controlTypesInOrder(const std::vector<protobuf::ValueType>& types) = 0;
    virtual AddRobotBuilder& jointSensorsInOrder(const std::vector<std::string>& names) = 0;
    virtual AddRobotBuilder& jointSensors(const std::vector<protobuf::ValueType>& types) = 0;
    // Finds or inserts the sensors entry `name` (contents kept) and makes it the current named
    // sensor.
    virtual AddHandshakeSensorBuilder& sensor(const std::string& name) = 0;
    // Sets the controlEvents entry `name`, inserted or overwritten.
    virtual AddRobotBuilder& controlEvent(const std::string& name, protobuf::ValueType type) = 0;
    virtual AddRobotBuilder& objectSensors(const std::vector<protobuf::ValueType>& types) = 0;
    // The next robot, as HandshakeMessageBuilder::object.
    virtual AddRobotBuilder& object(const std::string& name) = 0;
    virtual ~AddRobotBuilder() = default;
};

// Fills the current named sensor of the current robot.
class AddHandshakeSensorBuilder {
public:
    virtual std::unique_ptr<HandshakeMessage> build() = 0;
    // Appends to the named sensor's types and returns to its robot.
    virtual AddRobotBuilder& types(const std::vector<protobuf::ValueType>& types) = 0;
    virtual ~AddHandshakeSensorBuilder() = default;
};

} // namespace quorl
