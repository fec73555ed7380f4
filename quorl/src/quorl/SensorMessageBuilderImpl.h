#pragma once

// The sensor builder's three interfaces in one object, which remembers the current object and
// the current named sensor as plain pointers into the message it fills (protobuf map entries
// stay where they are while the map grows).
//
// position and rpy have the same signature in two interfaces with different effects (an object
// sensor of the current object, or a reading of the current named sensor): each interface's
// pair is routed to functions of their own names.

#include "quorl/SensorMessageBuilder.h"

namespace quorl {

class ObjectSensorRoute : public AddSensorValuesBuilder {
public:
    AddSensorValuesBuilder& position(double x, double y, double z) final
    {
        return objectPosition(x, y, z);
    }
    AddSensorValuesBuilder& rpy(double roll, double pitch, double yaw) final
    {
        return objectRpy(roll, pitch, yaw);
    }

protected:
    virtual AddSensorValuesBuilder& objectPosition(double x, double y, double z) = 0;
    virtual AddSensorValuesBuilder& objectRpy(double roll, double pitch, double yaw) = 0;
};

class NamedSensorRoute : public AddSensorBuilder {
public:
    AddSensorBuilder& position(double x, double y, double z) final
    {
        return namedPosition(x, y, z);
    }
    AddSensorBuilder& rpy(double roll, double pitch, double yaw) final
    {
        return namedRpy(roll, pitch, yaw);
    }

protected:
    ~NamedSensorRoute() = default;
    virtual AddSensorBuilder& namedPosition(double x, double y, double z) = 0;
    virtual AddSensorBuilder& namedRpy(double roll, double pitch, double yaw) = 0;
};

class SensorMessageBuilderImpl final : public SensorMessageBuilder,
                                       public ObjectSensorRoute,
                                       public NamedSensorRoute {
public:
    SensorMessageBuilderImpl();

    AddSensorValuesBuilder& object(const std::string& name) override;
    AddSensorValuesBuilder& withSimulatedTime(double time) override;

    AddSensorValuesBuilder& angleSensors(const std::vector<double>& values) override;
    AddSensorValuesBuilder& angularVelocitySensors(const std::vector<double>& values) override;
    AddSensorValuesBuilder& torqueSensors(const std::vector<double>& values) override;
    AddSensorBuilder& sensor(const std::string& name) override;
    std::unique_ptr<SensorMessage> build() override;

    AddSensorBuilder& angle(double value) override;
    AddSensorBuilder& angularVelocity1d(double value) override;
    AddSensorBuilder& torque1d(double value) override;
    AddSensorBuilder& activated(bool value) override;
    AddSensorBuilder& acceleration3d(double x, double y, double z) override;
    AddSensorBuilder& force3d(double x, double y, double z) override;
    AddSensorBuilder& torque3d(double x, double y, double z) override;
    AddSensorBuilder& angularAcceleration3d(double x, double y, double z) override;
    AddSensorBuilder& velocity3d(double x, double y, double z) override;
    AddSensorBuilder& angularVelocity3d(double x, double y, double z) override;

private:
    AddSensorValuesBuilder& objectPosition(double x, double y, double z) override;
    AddSensorValuesBuilder& objectRpy(double roll, double pitch, double yaw) override;
    AddSensorBuilder& namedPosition(double x, double y, double z) override;
    AddSensorBuilder& namedRpy(double roll, double pitch, double yaw) override;

    protobuf::SensorMessage& message() const;
    protobuf::SensorMessage_Object& current() const;
    // A new reading appended to the current named sensor.
    protobuf::SensorMessage_Sensor& reading() const;
    // Sets the three values of a new reading's vector, chosen by `member`.
    AddSensorBuilder&
    namedVector(protobuf::SensorMessage_Vec3* (protobuf::SensorMessage_Sensor::*member)(), double x,
                double y, double z);

    std::unique_ptr<protobuf::SensorMessage> m_message;
    protobuf::SensorMessage_Object* m_object = nullptr;
    protobuf::SensorMessage_Sensors* m_sensor = nullptr;
};

} // namespace quorl
