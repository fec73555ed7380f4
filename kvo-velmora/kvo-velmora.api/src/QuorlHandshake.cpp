/*
 * Describes the robots of a scene in the handshake message. Inputs and outputs are first collected
 * and paired by robot name; each pair then becomes one entry with its controls, joint sensors,
 * object sensors, grouped sensors and control events. Small tables translate the model's signal
 * kinds into message types, and kinds without a row are either left out or sent as Multiple,
 * depending on the list they belong to.
 */
#include "kvovelmora/QuorlHandshake.h"

#include "RobotPorts.h"

#include "quorl/HandshakeMessageBuilder.h"
#include "velmora/Log.h"
#include "velmora/Robotics/Signals/Sensor.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace kvovelmora {

namespace {

using quorl::protobuf::ValueType;

// One row of a translation table. The kinds are looked up at run time through signalKinds(), which
// is why the tables are static locals filled on first use.
struct KindType {
    std::int64_t kind;
    ValueType type;
};

template <std::size_t Size>
std::optional<ValueType> typeOf(const std::array<KindType, Size>& table, std::int64_t kind)
{
    const auto found = std::find_if(table.begin(), table.end(),
                                    [kind](const KindType& row) { return row.kind == kind; });
    return found != table.end() ? std::optional(found->type) : std::nullopt;
}

// The joint readings a sensor message carries.
std::optional<ValueType> jointSensorType(std::int64_t kind)
{
    const auto& kinds = signalKinds();
    static const std::array<KindType, 3> table{{
        {kinds.Angle(), quorl::protobuf::Angle},
        {kinds.AngularVelocity1D(), quorl::protobuf::AngularVelocity1D},
        {kinds.Torque1D(), quorl::protobuf::Torque1D},
    }};
    return typeOf(table, kind);
}

// The controls a control message drives: the joint readings' kinds and forces.
std::optional<ValueType> controlType(std::int64_t kind)
{
    if (kind == signalKinds().Force1D()) {
        return quorl::protobuf::Force1D;
    }
    return jointSensorType(kind);
}

// Accepts the joint kinds as well as its own six: an Angle is found by jointSensorType, an RPY
// only in the table here, and a kind in neither gives nothing.
std::optional<ValueType> objectSensorType(std::int64_t kind)
{
    const auto& kinds = signalKinds();
    static const std::array<KindType, 6> table{{
        {kinds.Position3D(), quorl::protobuf::Position},
        {kinds.RPY(), quorl::protobuf::RPY},
        {kinds.Acceleration3D(), quorl::protobuf::Acceleration3D},
        {kinds.AngularAcceleration3D(), quorl::protobuf::AngularAcceleration3D},
        {kinds.AngularVelocity3D(), quorl::protobuf::AngularVelocity3D},
        {kinds.Velocity3D(), quorl::protobuf::Velocity3D},
    }};
    const auto joint = jointSensorType(kind);
    return joint ? joint : typeOf(table, kind);
}

// The name a client sees: the signal's reference id, or its own name when that id is empty.
template <typename Signal>
std::string referenceOrName(const Signal& signal)
{
    std::string reference = signal.reference_id();
    return reference.empty() ? signal.getName() : reference;
}

// The joint sensors of an output: types and names.
std::pair<std::vector<ValueType>, std::vector<std::string>>
jointSensorsOf(const RobotOutputPtr& output)
{
    std::pair<std::vector<ValueType>, std::vector<std::string>> sensors;
    if (!output) {
        return sensors;
    }
    for (const auto& source : output->joint_sources()) {
        if (!source) {
            continue;
        }
        if (const auto type = jointSensorType(source->type())) {
            // Type and name are added together, so the same index in both lists means the same
            // sensor. A source of an unsupported kind is missing from both.
            sensors.first.push_back(*type);
            sensors.second.push_back(source->getName());
        }
    }
    return sensors;
}

// One type per output that is not null; an unknown kind keeps its place as Multiple instead of
// being dropped.
std::vector<ValueType>
sensorTypesOf(const std::vector<std::shared_ptr<velmora::Physics::Signals::Output>>& outputs)
{
    std::vector<ValueType> types;
    for (const auto& output : outputs) {
        if (output) {
            types.push_back(get_sensor_type_from(*output));
        }
    }
    return types;
}

void describeRobot(quorl::HandshakeMessageBuilder& builder, const RobotEntry& robot)
{
    // A robot may lack its input or its output. get_inputs and jointSensorsOf return empty lists
    // for null, so such a robot still gets an entry.
    const ControlList controls = get_inputs(robot.input);
    const auto [jointTypes, jointNames] = jointSensorsOf(robot.output);
    const std::vector<ValueType> objectTypes =
        robot.output ? sensorTypesOf(robot.output->object_sources()) : std::vector<ValueType>{};
    quorl::AddRobotBuilder& entry = builder.object(robot.name)
                                        .controlsInOrder(controls.names)
                                        .controlTypesInOrder(controls.types)
                                        .jointSensors(jointTypes)
                                        .jointSensorsInOrder(jointNames)
                                        .objectSensors(objectTypes);
    if (robot.output) {
        for (const auto& sensor : robot.output->sensors()) {
            if (sensor) {
                entry.sensor(referenceOrName(*sensor)).types(sensorTypesOf(sensor->outputs()));
            }
        }
    }
    if (robot.input) {
        for (const auto& target : robot.input->targets()) {
            // Boolean targets have no control type and are announced as events instead. The last
            // component of the name is also the key under which sendControlSignals looks the event
            // up in a control message.
            if (target && target->type() == signalKinds().Boolean()) {
                entry.controlEvent(last_name_component(target->getName()),
                                   quorl::protobuf::Activated);
            }
        }
    }
}

} // namespace

// Adds the outputs found under the object to the map by robot name. Nameless ones are skipped, and
// of several with the same name the first found stays.
void findRobotOutputs(const std::shared_ptr<velmora::Core::Object>& object,
                      std::map<std::string, RobotOutputPtr>& outputs)
{
    for (auto& output :
         robotPortsOf<velmora::Robotics::Signals::RobotOutput>(object.get(), "outputs")) {
        std::string name = robot_name_from(*output);
        if (name.empty()) {
            continue;
        }
        if (outputs.contains(name)) {
            VELMORA_LOG_WARN("Robot {} already exists, skipping this robot", name);
            continue;
        }
        outputs.emplace(std::move(name), std::move(output));
    }
}

// With inputs for A and B and outputs for B and C, the result is A with an input only, B with
// both, then C with an output only. Robots with an input keep the order in which the inputs were
// found; the remaining outputs follow in name order, as the map holds them.
std::vector<RobotEntry>
createRobotInputOutputList(const std::shared_ptr<velmora::Core::Object>& scene)
{
    std::vector<RobotInputPtr> inputs;
    findRobotInputs(scene, inputs);
    std::map<std::string, RobotOutputPtr> outputs;
    findRobotOutputs(scene, outputs);

    std::vector<RobotEntry> robots;
    for (auto& input : inputs) {
        std::string name = robot_name_from(*input);
        if (name.empty()) {
            continue;
        }
        RobotOutputPtr output;
        if (const auto found = outputs.find(name); found != outputs.end()) {
            output = std::move(found->second);
            // Erasing the matched output leaves in the map just those without an input, which the
            // last loop adds. A second input of the same name therefore finds no output.
            outputs.erase(found);
        } else {
            VELMORA_LOG_INFO("No RobotOutput in robot {} - can only send signals to this robot",
                             name);
        }
        robots.push_back({std::move(name), std::move(input), std::move(output)});
    }
    for (auto& [name, output] : outputs) {
        robots.push_back({name, nullptr, std::move(output)});
    }
    return robots;
}

// Names and types run in parallel, as a target without a supported control type is left out of
// both with a warning.
ControlList get_inputs(const RobotInputPtr& input)
{
    ControlList controls;
    if (!input) {
        return controls;
    }
    for (const auto& target : input->targets()) {
        if (!target) {
            continue;
        }
        if (const auto type = controlType(target->type())) {
            controls.names.push_back(referenceOrName(*target));
            controls.types.push_back(*type);
        } else {
            VELMORA_LOG_WARN("Unsupported Quorl control type for target {}. Quorl communication "
                             "will not work properly!",
                             target->getName());
        }
    }
    return controls;
}

ValueType get_sensor_type_from(const velmora::Physics::Signals::Output& output)
{
    if (const auto type = objectSensorType(output.type())) {
        return *type;
    }
    VELMORA_LOG_WARN("Unknown output type {} in Sensor {} will be set Type to Multiple!",
                     output.type(), output.getName());
    return quorl::protobuf::Multiple;
}

// The single type shared by the controls of all robots, otherwise Multiple: Angle and Angle give
// Angle, Angle and Torque1D give Multiple at the first difference, and a scene without supported
// controls gives Multiple too.
ValueType common_control_type(const std::vector<RobotEntry>& robots)
{
    std::optional<ValueType> common;
    for (const auto& robot : robots) {
        for (const ValueType type : get_inputs(robot.input).types) {
            if (!common) {
                common = type;
            } else if (*common != type) {
                return quorl::protobuf::Multiple;
            }
        }
    }
    return common.value_or(quorl::protobuf::Multiple);
}

std::unique_ptr<quorl::HandshakeMessage>
createHandshakeMessage(const std::shared_ptr<velmora::Core::Object>& scene, double time_step)
{
    const std::vector<RobotEntry> robots = createRobotInputOutputList(scene);
    const auto builder = quorl::HandshakeMessageBuilder::builder();
    // The common type is worked out over the whole scene before any robot is described; the types
    // of the single controls follow in each robot's entry.
    builder->withControlType(common_control_type(robots)).withSimulationSettings(time_step);
    for (const auto& robot : robots) {
        describeRobot(*builder, robot);
    }
    return builder->build();
}

} // namespace kvovelmora
