#pragma once

// The handshake builder's three interfaces in one object, which remembers the current robot and
// the current named sensor as plain pointers into the message it fills (protobuf map entries
// stay where they are while the map grows).

#include "quorl/HandshakeMessageBuilder.h"

namespace quorl {

class HandshakeMessageBuilderImpl final : public HandshakeMessageBuilder,
                                          public AddRobotBuilder,
                                          public AddHandshakeSensorBuilder {
public:
    HandshakeMessageBuilderImpl();

    std::unique_ptr<HandshakeMessage> build() override;
    HandshakeMessageBuilder& withSimulationSettings(double timeStep) override;
    HandshakeMessageBuilder& withControlType(protobuf::ValueType type) override;
    AddRobotBuilder& object(const std::string& name) override;

    AddRobotBuilder& controlsInOrder(const std::vector<std::string>& names) override;
    AddRobotBuilder& controlTypesInOrder(const std::vector<protobuf::ValueType>& types) override;
    AddRobotBuilder& jointSensorsInOrder(const std::vector<std::string>& names) override;
    AddRobotBuilder& jointSensors(const std::vector<protobuf::ValueType>& types) override;
    AddHandshakeSensorBuilder& sensor(const std::string& name) override;
    AddRobotBuilder& controlEvent(const std::string& name, protobuf::ValueType type) override;
    AddRobotBuilder& objectSensors(const std::vector<protobuf::ValueType>& types) override;

    AddRobotBuilder& types(const std::vector<protobuf::ValueType>& types) override;

private:
    protobuf::HandshakeMessage& message() const;
    protobuf::HandshakeMessage_Object& robot() const;

    std::unique_ptr<protobuf::HandshakeMessage> m_message;
    protobuf::HandshakeMessage_Object* m_robot = nullptr;
    protobuf::HandshakeMessage_Sensors* m_sensor = nullptr;
};

} // namespace quorl
