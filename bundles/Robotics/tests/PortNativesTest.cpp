// The ports' native method process: its place in the method tables, the conversion of its
// arguments and result, and calls from model text.

#include "RoboticsTestSupport.h"

#include "velmora/Physics/Signals/AngleValue.h"
#include "velmora/Physics/Signals/Input.h"
#include "velmora/Physics/Signals/Output.h"
#include "velmora/Physics/Signals/RPYvalue.h"
#include "velmora/Physics/Signals/RealInputSignal.h"
#include "velmora/Physics/Signals/ValueOutputSignal.h"

#include <gtest/gtest.h>

namespace velmora::Robotics::Signals {
namespace {

using Core::Any;
using Physics::Signals::RealInputSignal;
using Physics::Signals::ValueOutputSignal;
using test::raisedBy;
using test::RoboticsContext;

using test::list;

// The method tables are filled when the bundle is registered.
class PortNatives : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each test starts with its own
    // registry. The s_methods tables are static members of the classes and outlive that registry,
    // so later tests in one process register into tables that are already filled.
    PortNatives() { registerBundle(m_registry); }

    Core::Registry m_registry;
};

TEST_F(PortNatives, ProcessIsInItsOwnClassesTablesOnly)
{
    // The fixture's constructor has already registered the bundle, so this is at least the second
    // time. The sizes of 1 below show that registering again does not pile up entries. Size 1
    // together with count 1 means that process is the sole method of each port.
    registerBundle(m_registry);
    EXPECT_EQ(RobotInput::s_methods.table.size(), 1u);
    EXPECT_EQ(RobotOutput::s_methods.table.size(), 1u);
    EXPECT_EQ(RobotInput::s_methods.table.count("process"), 1u);
    EXPECT_EQ(RobotOutput::s_methods.table.count("process"), 1u);

    // Types from both the Physics and the Robotics bundle that sit close to the ports: signals,
    // plain inputs and outputs, sensors. None of them may pick up process through a table it
    // shares with a port.
    const std::vector<std::shared_ptr<Core::Object>> others = {
        std::make_shared<Physics::Signals::Input>(),
        std::make_shared<Physics::Signals::Output>(),
        std::make_shared<RobotInputSignal>(),
        std::make_shared<RobotOutputSignal>(),
        std::make_shared<Sensor>(),
        std::make_shared<SensorValues>(),
    };
    // This is an argument that RobotInput's process accepts, so the undefined answers below come
    // from the name lookup and not from a failed conversion of the argument.
    const auto signal = Any(RobotInputSignal::create({}, {}, nullptr));
    for (const auto& other : others) {
        SCOPED_TRACE(other->getTypeNames().back());
        // A method name that is not found gives Undefined and does not raise. Wrong arguments to a
        // method that is found do raise, as ArgumentsOfTheWrongKindRaise checks.
        EXPECT_TRUE(other->callDynamic("process", {signal}).isUndefined());
    }
    // Names are matched exactly.
    EXPECT_TRUE(std::make_shared<RobotInput>()->callDynamic("Process", {signal}).isUndefined());
}

TEST_F(PortNatives, InputProcessAnswersAnArrayOfTheNewSignals)
{
    RoboticsContext context;
    const auto port = std::make_shared<RobotInput>();
    const auto angleTarget = std::make_shared<Physics::Signals::Input>();
    const auto switchTarget = std::make_shared<Physics::Signals::Input>();
    // Codes 4 and 15 are angleType and booleanType in the test support header. They decide which
    // part of the robot signal a target receives: the real 0.5 goes to the target of type 4, the
    // switch value true to the one of type 15.
    angleTarget->setDynamic("type", Any(std::int64_t(4)));
    switchTarget->setDynamic("type", Any(std::int64_t(15)));
    // The boolean target is listed first on purpose. The answer below still has the real signal at
    // index 0 and the switch signal at index 1, so its order is not the order of targets.
    port->setDynamic("targets", list({Any(switchTarget), Any(angleTarget)}));

    const auto made =
        port->callDynamic("process", {Any(RobotInputSignal::create({0.5}, {true}, port))});
    // The ASSERT forms end the test here if the answer has another shape, because the lines below
    // read it as an array and index into it.
    ASSERT_TRUE(made.isArray());
    const auto& elements = made.asArray();
    ASSERT_EQ(elements.size(), 2u);
    // The cast gives null for an object of another class, so the check that follows also tests
    // that the first element is a real-valued signal.
    const auto real = std::dynamic_pointer_cast<RealInputSignal>(elements[0].asObject());
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->value(), 0.5);
    EXPECT_EQ(real->target(), angleTarget);
    EXPECT_EQ(
        std::dynamic_pointer_cast<Physics::Signals::InputSignal>(elements[1].asObject())->target(),
        switchTarget);

    // An object that is no input signal counts as no signal.
    for (const auto& stranger :
         {Any(std::make_shared<Sensor>()), Any(RealInputSignal::create(1.0, angleTarget))}) {
        // Both strangers are objects, so the conversion to an object succeeds and only the
        // narrowing to a robot input signal comes out empty. A single RealInputSignal is refused
        // as well, even with a target that the port knows. The answer is then an empty array,
        // neither Undefined nor an exception.
        const auto nothing = port->callDynamic("process", {stranger});
        ASSERT_TRUE(nothing.isArray());
        EXPECT_TRUE(nothing.asArray().empty());
    }
}

TEST_F(PortNatives, OutputProcessConvertsItsArguments)
{
    const auto port = std::make_shared<RobotOutput>();
    const auto shoulder = std::make_shared<Physics::Signals::Output>();
    shoulder->setName("shoulder");
    shoulder->setDynamic("type", Any(std::int64_t(4)));
    // The reading made below names shoulder as its source, and the port lists shoulder as a joint
    // source. That link is what turns the reading's 0.25 into a joint angle.
    port->setDynamic("joint_sources", list({Any(shoulder)}));
    const auto reading = ValueOutputSignal::from_angle(0.25, shoulder);

    // The first argument becomes the source of the answer, the second is the list of signals. The
    // Sensor in the list is an object but no output signal, so it is passed over, and angles()
    // holds the one value 0.25 with no gap for it.
    const auto made = port->callDynamic(
        "process", {Any(port), list({Any(std::make_shared<Sensor>()), Any(reading)})});
    ASSERT_TRUE(made.isObject());
    const auto gathered = std::dynamic_pointer_cast<RobotOutputSignal>(made.asObject());
    ASSERT_NE(gathered, nullptr);
    EXPECT_EQ(gathered->source(), port);
    EXPECT_EQ(gathered->angles(), (std::vector<double>{0.25}));

    // A source that is no output gives an answer without a source.
    const auto sourceless =
        port->callDynamic("process", {Any(std::make_shared<Sensor>()), list({Any(reading)})});
    // The angle is still found although the first argument is a Sensor, because the joint sources
    // come from the port on which process is called. The first argument only supplies source(),
    // which stays null here.
    const auto unsourced = std::dynamic_pointer_cast<RobotOutputSignal>(sourceless.asObject());
    ASSERT_NE(unsourced, nullptr);
    EXPECT_EQ(unsourced->source(), nullptr);
    EXPECT_EQ(unsourced->angles(), (std::vector<double>{0.25}));
}

TEST_F(PortNatives, ArgumentsOfTheWrongKindRaise)
{
    const auto input = std::make_shared<RobotInput>();
    const auto output = std::make_shared<RobotOutput>();
    // Each row gives the port, the arguments and the exact text expected. The rows mark the border
    // between two kinds of wrong input: a value that is no object or no array raises, while an
    // object of an unsuitable class is tolerated, as the tests above show. A wrong number of
    // arguments has its own text, which names the class, the method and both counts.
    const struct {
        const char* what;
        std::shared_ptr<Core::Object> port;
        std::vector<Any> arguments;
        std::string raised;
    } cases[] = {
        {"an input signal no Object", input, {Any(1.0)}, "Any does not represent an Object"},
        {"an undefined input signal", input, {Any()}, "Any does not represent an Object"},
        {"no argument",
         input,
         {},
         "Robotics::Signals::RobotInput::process expects 1 arguments, got 0"},
        {"a source no Object", output, {Any(1.0), list({})}, "Any does not represent an Object"},
        {"signals no Array", output, {Any(output), Any(output)}, "Any does not represent an Array"},
        {"a signal no Object",
         output,
         {Any(output), list({Any(true)})},
         "Any does not represent an Object"},
        {"one argument too few",
         output,
         {Any(output)},
         "Robotics::Signals::RobotOutput::process expects 2 arguments, got 1"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // The texts are compared whole, so a change in the wording of a conversion or count error
        // has to be repeated in the table.
        EXPECT_EQ(raisedBy([&] { test.port->callDynamic("process", test.arguments); }),
                  test.raised);
    }
}

TEST_F(PortNatives, ModelTextCallsProcessOnBothPorts)
{
    RoboticsContext context;
    // The text builds both directions in one model. The command carries 1.25 and true for in_port,
    // whose targets are again listed with the boolean one first. The report receives the rpy
    // signal before the angle signal, and each has to find its place by its source: shoulder is a
    // joint source, pose an output of the sensor tool.
    const auto root = context.load(
        "M:\n"
        "    shoulder is Physics.Signals.AngleOutput\n"
        "    pose is Physics.Signals.Output\n"
        "    wrist is Physics.Signals.Input:\n"
        "        type: 4\n"
        "    grip is Physics.Signals.Input:\n"
        "        type: 15\n"
        "    in_port is Robotics.Signals.RobotInput:\n"
        "        targets: [grip, wrist]\n"
        "    command is Robotics.Signals.RobotInputSignal: "
        "Robotics.Signals.RobotInputSignal.create([1.25], [true], in_port)\n"
        "    split is Physics.Signals.InputSignal[]: in_port.process(command)\n"
        "    tool is Robotics.Signals.Sensor:\n"
        "        outputs: [pose]\n"
        "    out_port is Robotics.Signals.RobotOutput:\n"
        "        joint_sources: [shoulder]\n"
        "        sensors: [tool]\n"
        "    angle is Physics.Signals.ValueOutputSignal: "
        "Physics.Signals.ValueOutputSignal.from_angle(0.25, shoulder)\n"
        "    rpy is Physics.Signals.ValueOutputSignal: "
        "Physics.Signals.ValueOutputSignal.from_rpy(Math.Vec3.from_xyz(0, 0, 1), pose)\n"
        "    report is Robotics.Signals.RobotOutputSignal: out_port.process(out_port, [rpy, "
        "angle])\n");
    // The streamed message is evaluated only when the assertion fails, so front() is not called on
    // an empty list.
    ASSERT_TRUE(context.errors().empty()) << context.errors().front();
    ASSERT_NE(root, nullptr);

    const auto split = root->getDynamic("split");
    ASSERT_TRUE(split.isArray());
    ASSERT_EQ(split.asArray().size(), 2u);
    // The signal for wrist comes first although grip leads the targets, the same order as in the
    // direct call from C++.
    const auto real = std::dynamic_pointer_cast<RealInputSignal>(split.asArray()[0].asObject());
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->value(), 1.25);
    EXPECT_EQ(real->target(), root->getDynamic("wrist").asObject());

    // Of the two signals passed, angle reaches angles() as 0.25 and rpy reaches the values of the
    // one sensor. Neither may show up in the other's place.
    const auto report =
        std::dynamic_pointer_cast<RobotOutputSignal>(root->getDynamic("report").asObject());
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->source(), root->getDynamic("out_port").asObject());
    EXPECT_EQ(report->angles(), (std::vector<double>{0.25}));
    ASSERT_EQ(report->sensor_values().size(), 1u);
    // A sensor without a reference id is named by its own object name.
    EXPECT_EQ(report->sensor_values()[0]->name(), root->getDynamic("tool").asObject()->getName());
    const auto rpy =
        std::dynamic_pointer_cast<ValueOutputSignal>(root->getDynamic("rpy").asObject());
    ASSERT_NE(rpy, nullptr);
    // Comparing shared pointers compares identity, so the sensor values must hold the very value
    // object of the rpy signal and not an equal copy.
    EXPECT_EQ(report->sensor_values()[0]->values(),
              (std::vector<std::shared_ptr<Physics::Signals::Value>>{rpy->value()}));
}

TEST_F(PortNatives, AModelTextCallThatRaisesLeavesTheLoad)
{
    RoboticsContext context;
    // The expected text is taken from the same failing conversion done directly in C++, a torque
    // read as an angle, so the test does not depend on its wording.
    const auto expected =
        raisedBy([] { ValueOutputSignal::from_torque_1d(3, nullptr)->as_angle(); });
    // With an empty text the comparison below could not tell a raised error from none.
    ASSERT_FALSE(expected.empty());
    // The torque signal has shoulder as its source, and shoulder is a joint source of out_port, so
    // process asks it for an angle and raises. The exception has to pass out of load to the caller
    // with its text unchanged.
    EXPECT_EQ(raisedBy([&] {
                  context.load("M:\n"
                               "    shoulder is Physics.Signals.AngleOutput\n"
                               "    out_port is Robotics.Signals.RobotOutput:\n"
                               "        joint_sources: [shoulder]\n"
                               "    torque is Physics.Signals.ValueOutputSignal: "
                               "Physics.Signals.ValueOutputSignal.from_torque_1d(3, shoulder)\n"
                               "    report is Robotics.Signals.RobotOutputSignal: "
                               "out_port.process(out_port, [torque])\n");
              }),
              expected);
}

} // namespace
} // namespace velmora::Robotics::Signals
