#pragma once

// The sensor reply, built by chained calls: one object (robot) after another, each with its
// joint readings, object sensors and named sensors, and the simulated time.
//
//   auto builder = quorl::SensorMessageBuilder::builder();
//   builder->object("arm")
//       .angleSensors({0.1, 0.2})
//       .position(1, 2, 3)
//       .sensor("camera")
//       .angle(0.5)
//       .activated(true);
//   auto message = builder->withSimulatedTime(1.5).build();
//
// One object implements the three interfaces; each call returns it through the interface that
// offers the next calls. The builder builds once: `build` moves the message out, and any later
// call throws std::logic_error, as does a call that fills an object before the first `object`.

#include "quorl/Messages.h"

#include <memory>
#include <string>
#include <vector>

namespace quorl {

class AddSensorBuilder;
class AddSensorValuesBuilder;

class SensorMessageBuilder {
public:
    // A builder of a SensorMessage with messageType SensorMessageType and no object yet.
    static std::unique_ptr<SensorMessageBuilder> builder();

    // Finds or inserts the objects entry `name` (contents kept) and makes it the current object.
    virtual AddSensorValuesBuilder& object(const std::string& name) = 0;
    // Creates simVars when absent and sets its simulatedTime.
    virtual AddSensorValuesBuilder& withSimulatedTime(double time) = 0;
    virtual ~SensorMessageBuilder() = default;
};

// Fills the current object. The three joint lists replace what was set before; position and
// rpy append one object sensor each.
class AddSensorValuesBuilder {
public:
    virtual AddSensorValuesBuilder& object(const std::string& name) = 0;
    virtual AddSensorValuesBuilder& angleSensors(const std::vector<double>& values) = 0;
    virtual AddSensorValuesBuilder& angularVelocitySensors(const std::vector<double>& values) = 0;
    virtual AddSensorValuesBuilder& torqueSensors(const std::vector<double>& values) = 0;
    virtual AddSensorValuesBuilder& position(double x, double y, double z) = 0;
    virtual AddSensorValuesBuilder& rpy(double roll, double pitch, double yaw) = 0;
    // Sets the sensors entry `name` to an empty one (an existing entry is cleared) and makes it
    // the current named sensor.
    virtual AddSensorBuilder& sensor(const std::string& name) = 0;
    virtual std::unique_ptr<SensorMessage> build() = 0;
    virtual ~AddSensorValuesBuilder() = default;
};

// Appends one reading to the current named sensor per call, holding the value it names.
class AddSensorBuilder {
public:
    virtual AddSensorBuilder& angle(double value) = 0;
    virtual AddSensorBuilder& angularVelocity1d(double value) = 0;
    virtual AddSensorBuilder& torque1d(double value) = 0;
    virtual AddSensorBuilder& position(double x, double y, double z) = 0;
    virtual AddSensorBuilder& rpy(double roll, double pitch, double yaw) = 0;
    virtual AddSensorBuilder& activated(bool value) = 0;
    virtual AddSensorBuilder& acceleration3d(double x, double y, double z) = 0;
    virtual AddSensorBuilder& force3d(double x, double y, double z) = 0;
    virtual AddSensorBuilder& torque3d(double x, double y, double z) = 0;
    virtual AddSensorBuilder& angularAcceleration3d(double x, double y, double z) = 0;
    virtual AddSensorBuilder& velocity3d(double x, double y, double z) = 0;
    virtual AddSensorBuilder& angularVelocity3d(double x, double y, double z) = 0;
    virtual std::unique_ptr<SensorMessage> build() = 0;
    // The next object, as SensorMessageBuilder::object.
    virtual AddSensorValuesBuilder& object(const std::string& name) = 0;

protected:
    // Never destroyed through this interface.
    ~AddSensorBuilder() = default;
};

} // namespace quorl
