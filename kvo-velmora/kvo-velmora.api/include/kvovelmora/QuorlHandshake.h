#pragma once

// The handshake of the remote-control link: what a controller learns of the model when it opens
// the link. For each robot its controls (the inputs a control message drives, with their value
// types), its joint, object and named sensors (what the sensor messages carry) and its control
// events; for the whole model the common control type and the simulation's time step. Nothing is
// cached: every handshake walks the scene again.

#include "kvovelmora/QuorlInputListener.h"

#include "quorl/Messages.h"
#include "velmora/Object.h"
#include "velmora/Physics/Signals/Output.h"
#include "velmora/Robotics/Signals/RobotInput.h"
#include "velmora/Robotics/Signals/RobotOutput.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kvovelmora {

using RobotOutputPtr = std::shared_ptr<velmora::Robotics::Signals::RobotOutput>;

// One robot of the handshake: its short name, its input and its output (either may be empty).
struct RobotEntry {
    std::string name;
    RobotInputPtr input;
    RobotOutputPtr output;
};

// The controls of a robot input: names and value types, element for element.
struct ControlList {
    std::vector<std::string> names;
    std::vector<quorl::protobuf::ValueType> types;
};

// Enters the robot outputs held by `object` and the systems below it (walked as
// findRobotInputs walks them) under their robots' short names. Outputs outside a robot are
// skipped; a robot met again keeps its first output, with the warning "Robot <name> already
// exists, skipping this robot".
void findRobotOutputs(const std::shared_ptr<velmora::Core::Object>& object,
                      std::map<std::string, RobotOutputPtr>& outputs);

// The robots of the scene: one entry per robot input, in findRobotInputs order, paired with its
// robot's output (a second input of a robot gets none; an input without an output is noted on
// an info line), then the robots that have an output and no input, in name order.
std::vector<RobotEntry>
createRobotInputOutputList(const std::shared_ptr<velmora::Core::Object>& scene);

// The controls of a robot input's targets, in order: named by the target's reference id, else
// its object name; Angle, AngularVelocity1D, Torque1D and Force1D targets only, others left out
// of both lists with a warning. Empty lists for an empty input.
ControlList get_inputs(const RobotInputPtr& input);

// The value type that the sensor messages report an output's readings as; Multiple, with a
// warning, for kinds without one of their own.
quorl::protobuf::ValueType get_sensor_type_from(const velmora::Physics::Signals::Output& output);

// The one control type of all the robots' controls; Multiple when they differ or there are none.
quorl::protobuf::ValueType common_control_type(const std::vector<RobotEntry>& robots);

// The reply to a handshake init message: the robots of the scene (createRobotInputOutputList),
// the common control type, the time step and the message version 1.
std::unique_ptr<quorl::HandshakeMessage>
createHandshakeMessage(const std::shared_ptr<velmora::Core::Object>& scene, double time_step);

} // namespace kvovelmora
