// The handshake of the remote-control link: the reply to a handshake init for models of robots
// with and without inputs and outputs, compared whole with the expected message in its text form,
// with the log lines each writes; and the value types of every output kind.

#include "QuorlSupport.h"
#include "SignalSupport.h"

#include "WireSupport.h"
#include "kvovelmora/QuorlHandshake.h"
#include "kvovelmora/testing/SignalFixtures.h"
#include "velmora/LogCapture.h"
#include "velmora/Physics/Signals/Output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

// Builds robot scenes from model text, asks createHandshakeMessage for the reply and compares it
// with a message written in protobuf text form. Each row goes the same way: the model is
// evaluated, a log capture opens, the reply is made, then log lines and message are compared. The
// reply is turned into bytes and parsed again first, so the comparison sees what a receiver would
// read. A second test needs no model: it gives a bare output one kind number after another and
// checks the sensor type and the warning that come back.
struct HandshakeCase {
    const char* title;
    std::string model;
    // The expected message's text form, beside its type and version.
    std::string expected;
    // Expected lines in order, repeats included; debug lines are dropped before the comparison, so
    // a row must not list them.
    std::vector<std::string> logs;
    // Lowest level captured for the row. The lines about a robot without an output come below
    // warn, so the row that expects them lowers this to info, while other rows with such robots
    // leave them out of logs.
    spdlog::level::level_enum from = spdlog::level::warn;
};

// A robot with an input of every control kind and an output of every sensor kind.
const std::string fullRobot = R"(
Bot is Robotics.Robots.Robot:
    a is Physics.Signals.AngleInput
    v is Physics.Signals.AngularVelocity1DInput:
        reference_id: "speed"
    t is Physics.Signals.Torque1DInput
    f is Physics.Signals.Force1DInput
    p is Physics.Signals.Position1DInput
    grip is Physics.Signals.ActivateInput
    angle is Physics.Signals.AngleOutput
    speed is Physics.Signals.AngularVelocity1DOutput
    torque is Physics.Signals.Torque1DOutput
    force is Physics.Signals.Force1DOutput
    tip is Physics3D.Signals.Position3DOutput
    turn is Physics3D.Signals.RPYOutput
    on is Physics.Signals.ActivatedOutput
    camera is Robotics.Signals.Sensor:
        outputs: [tip, turn]
        reference_id: "cam"
    gauge is Robotics.Signals.Sensor:
        outputs: [angle, on]
    input is Robotics.Signals.RobotInput:
        targets: [a, v, t, f, p, grip]
    output is Robotics.Signals.RobotOutput:
        joint_sources: [angle, speed, torque, force]
        object_sources: [tip, turn, on]
        sensors: [camera, gauge]

Scene is Physics3D.System:
    bot is Bot
)";

// The ports text is pasted in as it is, so it must bring its own indent and a closing line break;
// several results and a Scene can then be joined with plus. With kind "A" the text begins "RobotA
// is Robotics.Robots.Robot:".
std::string robotOf(const std::string& kind, const std::string& ports)
{
    return "Robot" + kind + " is Robotics.Robots.Robot:\n" + ports;
}

// The control type of the whole message is the kind shared by the controls of the scene's robots,
// else Multiple: Angle in two robots gives Angle, Angle beside Torque1D gives Multiple, and so
// does a scene without controls. Activation events do not count, so the two arms stay
// AngularVelocity1D although each has a hold event. Robots that have only outputs do not change it
// either.
TEST(QuorlHandshake, TheReplyDescribesEveryRobotOfTheScene)
{
    // The full-robot row expects this line and the one for grip twice, in the order p, grip, p,
    // grip. A change in how often or in which order the targets are checked breaks the row.
    const std::string unsupportedP = "Unsupported Quorl control type for target Scene.bot.p. "
                                     "Quorl communication will not work properly!";
    // grip gets this warning and still appears in the reply, as a controlEvents entry; p gets it
    // and appears nowhere.
    const std::string unsupportedGrip = "Unsupported Quorl control type for target "
                                        "Scene.bot.grip. Quorl communication will not work "
                                        "properly!";
    // Expected twice in the full-robot row: the output named on is listed in object_sources and
    // again in the outputs of the gauge sensor.
    const std::string multipleOn =
        "Unknown output type 15 in Sensor Scene.bot.on will be set Type to Multiple!";
    // The reply lists the signal a under its full path, such as Scene.one.a, since it has no
    // reference_id; the input v of fullRobot has one and is listed as speed.
    const std::string angleInput = "    a is Physics.Signals.AngleInput\n"
                                   "    input is Robotics.Signals.RobotInput:\n"
                                   "        targets: [a]\n";
    const std::string angleOutput = "    angle is Physics.Signals.AngleOutput\n"
                                    "    output is Robotics.Signals.RobotOutput:\n"
                                    "        joint_sources: [angle]\n";
    // Robots are keyed by their own name without the path: the arm inside cell is arm, while its
    // signal is Scene.cell.arm.a. A robot name is taken once, so the second output of bot is
    // skipped with a log line and its torque is absent. In the full-robot row force stands in
    // joint_sources but not among the expected joint sensors, whereas the Force1D control is
    // listed.
    const std::vector<HandshakeCase> cases = {
        {"a scene without robots",
         "Scene is Physics3D.System\n",
         "controlType: Multiple simSettings { timeStep: 0.01 }",
         {}},
        {"a robot with every kind of control and sensor",
         fullRobot,
         R"(controlType: Multiple simSettings { timeStep: 0.01 }
            objects { key: "bot" value {
                controlsInOrder: ["Scene.bot.a", "speed", "Scene.bot.t", "Scene.bot.f"]
                controlTypesInOrder: [Angle, AngularVelocity1D, Torque1D, Force1D]
                jointSensorsInOrder: ["Scene.bot.angle", "Scene.bot.speed", "Scene.bot.torque"]
                jointSensors: [Angle, AngularVelocity1D, Torque1D]
                objectSensors: [Position, RPY, Multiple]
                controlEvents { key: "grip" value: Activated }
                sensors { key: "cam" value { types: [Position, RPY] } }
                sensors { key: "Scene.bot.gauge" value { types: [Angle, Multiple] } }
            } })",
         {unsupportedP, unsupportedGrip, unsupportedP, unsupportedGrip, multipleOn, multipleOn}},
        {"two robots of Angle controls alone have the control type Angle",
         robotOf("A", angleInput) + robotOf("B", angleInput) +
             "Scene is Physics3D.System:\n    one is RobotA\n    two is RobotB\n",
         R"(controlType: Angle simSettings { timeStep: 0.01 }
            objects { key: "one" value { controlsInOrder: ["Scene.one.a"]
                                         controlTypesInOrder: [Angle] } }
            objects { key: "two" value { controlsInOrder: ["Scene.two.a"]
                                         controlTypesInOrder: [Angle] } })",
         {"No RobotOutput in robot one - can only send signals to this robot",
          "No RobotOutput in robot two - can only send signals to this robot"},
         spdlog::level::info},
        {"one Torque1D control among Angle controls makes the control type Multiple",
         robotOf("A", angleInput) +
             robotOf("B", "    t is Physics.Signals.Torque1DInput\n"
                          "    input is Robotics.Signals.RobotInput:\n"
                          "        targets: [t]\n") +
             "Scene is Physics3D.System:\n    one is RobotA\n    two is RobotB\n",
         R"(controlType: Multiple simSettings { timeStep: 0.01 }
            objects { key: "one" value { controlsInOrder: ["Scene.one.a"]
                                         controlTypesInOrder: [Angle] } }
            objects { key: "two" value { controlsInOrder: ["Scene.two.t"]
                                         controlTypesInOrder: [Torque1D] } })",
         {}},
        {"robots with an output and no input come last, in name order",
         robotOf("A", angleOutput) + robotOf("B", angleInput) +
             "Scene is Physics3D.System:\n    zed is RobotA\n    alf is RobotA\n"
             "    mid is RobotB\n",
         R"(controlType: Angle simSettings { timeStep: 0.01 }
            objects { key: "mid" value { controlsInOrder: ["Scene.mid.a"]
                                         controlTypesInOrder: [Angle] } }
            objects { key: "alf" value { jointSensorsInOrder: ["Scene.alf.angle"]
                                         jointSensors: [Angle] } }
            objects { key: "zed" value { jointSensorsInOrder: ["Scene.zed.angle"]
                                         jointSensors: [Angle] } })",
         {}},
        {"a second output of a robot is skipped",
         robotOf("A", angleOutput + "    torque is Physics.Signals.Torque1DOutput\n"
                                    "    second is Robotics.Signals.RobotOutput:\n"
                                    "        joint_sources: [torque]\n") +
             "Scene is Physics3D.System:\n    bot is RobotA\n",
         R"(controlType: Multiple simSettings { timeStep: 0.01 }
            objects { key: "bot" value { jointSensorsInOrder: ["Scene.bot.angle"]
                                         jointSensors: [Angle] } })",
         {"Robot bot already exists, skipping this robot"}},
        {"robots in sub-systems are found",
         robotOf("A", angleInput) + "Cell is Physics3D.System:\n    arm is RobotA\n"
                                    "Scene is Physics3D.System:\n    cell is Cell\n",
         R"(controlType: Angle simSettings { timeStep: 0.01 }
            objects { key: "arm" value { controlsInOrder: ["Scene.cell.arm.a"]
                                         controlTypesInOrder: [Angle] } })",
         {}},
        {"the two-arm fixture",
         testing::signalFixtureText(testing::twoArmsFixture),
         R"(controlType: AngularVelocity1D simSettings { timeStep: 0.01 }
            objects { key: "left" value {
                controlsInOrder: ["Scene.left.speed1", "Scene.left.speed2"]
                controlTypesInOrder: [AngularVelocity1D, AngularVelocity1D]
                jointSensorsInOrder: ["Scene.left.angle1", "Scene.left.angle2"]
                jointSensors: [Angle, Angle]
                objectSensors: [Position]
                controlEvents { key: "hold" value: Activated } } }
            objects { key: "right" value {
                controlsInOrder: ["Scene.right.speed1", "Scene.right.speed2"]
                controlTypesInOrder: [AngularVelocity1D, AngularVelocity1D]
                jointSensorsInOrder: ["Scene.right.angle1", "Scene.right.angle2"]
                jointSensors: [Angle, Angle]
                objectSensors: [Position]
                controlEvents { key: "hold" value: Activated } } })",
         {test::unsupportedHold("left"), test::unsupportedHold("right"),
          test::unsupportedHold("left"), test::unsupportedHold("right")}},
    };
    for (const HandshakeCase& row : cases) {
        SCOPED_TRACE(row.title);
        // Evaluated before the capture opens, so lines written while the model is built do not
        // count against the row.
        const test::EvaluatedModel model(row.model, "Scene");
        velmora::log::LogCapture capture(row.from);
        // The second argument comes back as timeStep in simSettings, which is why the rows expect
        // 0.01 there.
        const auto message = createHandshakeMessage(model.root(), 0.01);
        std::vector<std::string> logs;
        for (const auto& line : capture.lines()) {
            if (line.level != spdlog::level::debug) {
                logs.push_back(line.text);
            }
        }
        EXPECT_EQ(logs, row.logs);
        // Type and version are the same in each reply and are put in front here; the row's text
        // follows as further fields of the same message.
        const auto expected = quorl::test::messageOf(
            "HandshakeMessage",
            "messageType: HandshakeMessageType version: CURRENT_VERSION " + row.expected);
        quorl::protobuf::HandshakeMessage received;
        ASSERT_TRUE(received.ParseFromString(message->serializeToBytes()));
        // The text forms cover the whole message, so a field too many fails as well as one
        // missing, and a failure prints both.
        EXPECT_EQ(received.DebugString(), expected->DebugString());
    }
}

// Ties the numbers of the output kinds to the protobuf value types. Kinds without a type of their
// own fall back to Multiple with a warning, so a kind that gains a type needs its entry changed
// here.
TEST(QuorlHandshake, EachOutputKindHasItsSensorType)
{
    namespace Protobuf = quorl::protobuf;
    // Kinds 1 to 19 of InputOutputType, in order.
    const std::vector<Protobuf::ValueType> types = {Protobuf::Multiple,
                                                    Protobuf::Position,
                                                    Protobuf::RPY,
                                                    Protobuf::Angle,
                                                    Protobuf::Multiple,
                                                    Protobuf::Velocity3D,
                                                    Protobuf::AngularVelocity1D,
                                                    Protobuf::AngularVelocity3D,
                                                    Protobuf::Torque1D,
                                                    Protobuf::Multiple,
                                                    Protobuf::Multiple,
                                                    Protobuf::Multiple,
                                                    Protobuf::Acceleration3D,
                                                    Protobuf::AngularAcceleration3D,
                                                    Protobuf::Multiple,
                                                    Protobuf::Multiple,
                                                    Protobuf::Multiple,
                                                    Protobuf::Multiple,
                                                    Protobuf::Multiple};
    // Kinds count from 1 and the table from 0: kind 4 is looked up at types[3] and gives Angle,
    // kind 19 at types[18], the last entry.
    for (std::int64_t kind = 1; kind <= 19; ++kind) {
        // A bare output outside a model is enough, since the lookup is judged by the type set here
        // and, in the warning, by the name.
        velmora::Physics::Signals::Output output;
        output.setName("probe");
        output.setDynamic("type", velmora::Core::Any(kind));
        velmora::log::LogCapture capture(spdlog::level::warn);
        const auto expected = types[static_cast<std::size_t>(kind - 1)];
        EXPECT_EQ(get_sensor_type_from(output), expected) << kind;
        // Type and warning go together: kind 5 expects Multiple and the line "Unknown output type
        // 5 in Sensor probe will be set Type to Multiple!", kind 6 expects Velocity3D and silence.
        const std::vector<std::string> logs =
            expected == Protobuf::Multiple
                ? std::vector<std::string>{"Unknown output type " + std::to_string(kind) +
                                           " in Sensor probe will be set Type to Multiple!"}
                : std::vector<std::string>{};
        EXPECT_EQ(capture.texts(), logs) << kind;
    }
}

} // namespace
} // namespace kvovelmora
