// The four static natives of the robot signal messages and their typed construction functions:
// conversion of the arguments, what they make, and how they fail.

#include "RoboticsTestSupport.h"

#include "velmora/Physics/Signals/AngleValue.h"
#include "velmora/Physics/Signals/AngularVelocity1DValue.h"
#include "velmora/Physics/Signals/BoolValue.h"
#include "velmora/Physics/Signals/Input.h"
#include "velmora/Physics/Signals/Output.h"
#include "velmora/Physics/Signals/RealValue.h"
#include "velmora/Physics/Signals/Torque1DValue.h"
#include "velmora/Physics/Signals/ValueOutputSignal.h"

#include <gtest/gtest.h>

namespace velmora::Robotics::Signals {
namespace {

using Core::Any;
using Physics::Signals::ValueOutputSignal;
using test::raisedBy;
using test::RoboticsContext;

// Registry keys are the qualified names without the leading "velmora::" that type names carry.
// Model text reaches the same functions with dots in place of the double colons.
const char* const inputCreate = "Robotics::Signals::RobotInputSignal::create";
const char* const fromValues = "Robotics::Signals::RobotInputSignal::from_values";
const char* const outputCreate = "Robotics::Signals::RobotOutputSignal::create";
const char* const sensorCreate = "Robotics::Signals::SensorValues::create";

using test::list;

// The cast shares ownership with the object it is given and yields null when that object is of
// another class. A null result therefore means that a native made the wrong type.
template <typename T>
std::shared_ptr<T> as(const Any& value)
{
    return std::dynamic_pointer_cast<T>(value.asObject());
}

// This wraps a value of whatever kind, with no output attached. The from_angle family fixes the
// kind by its name, so tests that need a signal of the wrong kind for a list go through here.
std::shared_ptr<ValueOutputSignal> reading(std::shared_ptr<Physics::Signals::Value> value)
{
    return ValueOutputSignal::create(std::move(value), nullptr);
}

TEST(SignalNatives, RegistrationHoldsTheSignalFactoriesAndFourStatics)
{
    Core::Registry registry;
    registerBundle(registry);
    // Registering a second time must change nothing: the static functions counted below stay at
    // four and do not become eight.
    registerBundle(registry);
    const std::vector<std::string> factories = {
        "Robotics::Signals::RobotInput",  "Robotics::Signals::RobotInputSignal",
        "Robotics::Signals::RobotOutput", "Robotics::Signals::RobotOutputSignal",
        "Robotics::Signals::Sensor",      "Robotics::Signals::SensorValues",
    };
    // The count of all the bundle's factories is checked with the other model types.
    for (const auto& key : factories) {
        const auto factory = registry.findTypeFactory(key);
        // The factory is called on the next line, so a missing one has to end the test here.
        ASSERT_NE(factory, nullptr) << key;
        // Looking a key up is not enough, as two factories could be swapped. The made object's
        // last type name is its own class, which ties the key to the right one.
        EXPECT_EQ(factory()->getTypeNames().back(), "velmora::" + key);
    }
    EXPECT_EQ(registry.getStaticFunctionCount(), 4u);
    for (const auto* key : {inputCreate, fromValues, outputCreate, sensorCreate}) {
        EXPECT_NE(registry.findStaticFunction(key), nullptr) << key;
    }
    // Both counts are unsigned, so the sum is zero only when each of them is zero.
    EXPECT_EQ(registry.getBinaryOperatorCount() + registry.getUnaryOperatorCount(), 0u);
    // The ports' process is each port's one method.
    EXPECT_EQ(RobotInput::s_methods.table.count("process"), 1u);
    EXPECT_EQ(RobotOutput::s_methods.table.count("process"), 1u);
}

TEST(SignalNatives, InputSignalCreateMakesPlainRealValues)
{
    RoboticsContext context;
    const auto target = std::make_shared<Physics::Signals::Input>();
    // The number list mixes an Int and a Real on purpose. Both are accepted and stored as reals,
    // so 1 and 2.5 are read back as 1.0 and 2.5.
    const auto made = context.callStatic(inputCreate, {list({Any(std::int64_t(1)), Any(2.5)}),
                                                       list({Any(true), Any(false)}), Any(target)});
    ASSERT_TRUE(made.isObject());
    const auto signal = as<RobotInputSignal>(made);
    ASSERT_NE(signal, nullptr);
    EXPECT_EQ(signal->target(), target);
    ASSERT_EQ(signal->values().size(), 2u);
    std::vector<double> numbers;
    for (const auto& value : signal->values()) {
        ASSERT_NE(value, nullptr);
        // The last type name shows that create wraps each number in the plain RealValue class and
        // not in a more specific one such as AngleValue, since a bare number says nothing about
        // its kind.
        EXPECT_EQ(value->getTypeNames().back(), "velmora::Physics::Signals::RealValue");
        numbers.push_back(value->value());
    }
    EXPECT_EQ(numbers, (std::vector<double>{1.0, 2.5}));
    EXPECT_EQ(signal->control_events(), (std::vector<bool>{true, false}));

    // Empty lists are valid input: the signal is still made and still carries its target.
    const auto empty =
        as<RobotInputSignal>(context.callStatic(inputCreate, {list({}), list({}), Any(target)}));
    EXPECT_TRUE(empty->values().empty());
    EXPECT_TRUE(empty->control_events().empty());
    EXPECT_EQ(empty->target(), target);
}

TEST(SignalNatives, FromValuesKeepsTheGivenValueObjects)
{
    RoboticsContext context;
    const auto angle = std::make_shared<Physics::Signals::AngleValue>();
    const auto torque = std::make_shared<Physics::Signals::Torque1DValue>();
    const auto flag = std::make_shared<Physics::Signals::BoolValue>();
    angle->setDynamic("value", Any(0.5));
    const auto target = std::make_shared<Physics::Signals::Input>();
    // Three values go in with a single control event, and the call succeeds, so the two lists need
    // not be of equal length.
    const auto signal = as<RobotInputSignal>(context.callStatic(
        fromValues, {list({Any(angle), Any(flag), Any(torque)}), list({Any(true)}), Any(target)}));
    ASSERT_NE(signal, nullptr);
    // A BoolValue is no RealValue, so its entry becomes null but keeps its place. The torque stays
    // at index 2, and code that walks values() must be ready for null entries.
    EXPECT_EQ(signal->values(),
              (std::vector<std::shared_ptr<Physics::Signals::RealValue>>{angle, nullptr, torque}));
    // The angle is changed only after the signal was made. Reading 1.25 through the signal, and
    // not the earlier 0.5, shows that from_values shares the object where create makes new ones.
    angle->setDynamic("value", Any(1.25));
    EXPECT_EQ(signal->values().front()->value(), 1.25);
    EXPECT_EQ(signal->target(), target);
}

// An object of the wrong class is not an error: the target is simply left null. A target that is
// no object at all raises instead, as the table of failures further down shows.
TEST(SignalNatives, ATargetThatIsNoInputBecomesEmpty)
{
    RoboticsContext context;
    const auto output = Any(std::make_shared<Physics::Signals::Output>());
    for (const auto* key : {inputCreate, fromValues}) {
        const auto signal =
            as<RobotInputSignal>(context.callStatic(key, {list({}), list({}), output}));
        ASSERT_NE(signal, nullptr) << key;
        EXPECT_EQ(signal->target(), nullptr) << key;
    }
}

TEST(SignalNatives, OutputSignalCreateReadsTheNumbersAndKeepsTheObjects)
{
    RoboticsContext context;
    const auto source = std::make_shared<Physics::Signals::Output>();
    // The six arguments are angle signals, angular velocity signals, torque signals, object
    // values, sensor values and the source, in that order.
    const auto emptySignal = as<RobotOutputSignal>(context.callStatic(
        outputCreate, {list({}), list({}), list({}), list({}), list({}), Any(source)}));
    ASSERT_NE(emptySignal, nullptr);
    EXPECT_EQ(emptySignal->source(), source);
    EXPECT_TRUE(emptySignal->angles().empty() && emptySignal->angular_velocities().empty() &&
                emptySignal->torques().empty() && emptySignal->object_values().empty() &&
                emptySignal->sensor_values().empty());

    const auto angle = [](double number) {
        return Any(ValueOutputSignal::from_angle(number, nullptr));
    };
    const auto objectValue = std::make_shared<Physics::Signals::AngleValue>();
    const auto sensorValues = SensorValues::create("wrist", {objectValue});
    // A Sensor is an object but neither a signal, a value, a SensorValues nor an Output, so it
    // passes the object test and fails each class test it is used for here.
    const auto stranger = Any(std::make_shared<Sensor>());
    // The stranger sits last among the object values and first among the sensor values, so a kept
    // empty place can be told from a dropped one at both ends of a list.
    const auto signal = as<RobotOutputSignal>(context.callStatic(
        outputCreate,
        {list({angle(0.5), angle(1.5)}),
         list({Any(ValueOutputSignal::from_angular_velocity_1d(2.0, nullptr))}),
         list({Any(ValueOutputSignal::from_torque_1d(3.0, nullptr))}),
         list({Any(objectValue), stranger}), list({stranger, Any(sensorValues)}), stranger}));
    ASSERT_NE(signal, nullptr);
    // The first three lists arrive as signal objects but are stored as bare numbers, read out of
    // each signal while the message is made.
    EXPECT_EQ(signal->angles(), (std::vector<double>{0.5, 1.5}));
    EXPECT_EQ(signal->angular_velocities(), (std::vector<double>{2.0}));
    EXPECT_EQ(signal->torques(), (std::vector<double>{3.0}));
    // The object lists keep one entry for each given element, so a stranger turns into null at its
    // own index and the neighbours do not move.
    EXPECT_EQ(signal->object_values(),
              (std::vector<std::shared_ptr<Physics::Signals::Value>>{objectValue, nullptr}));
    EXPECT_EQ(signal->sensor_values(),
              (std::vector<std::shared_ptr<SensorValues>>{nullptr, sensorValues}));
    EXPECT_EQ(signal->source(), nullptr);
}

// The number lists treat a stranger differently from the object lists: it is skipped. Angles given
// as 1.0, stranger, 2.0 become {1.0, 2.0}, so an index in the result need not match the index in
// the argument.
TEST(SignalNatives, EmptyEntriesOfTheNumberListsContributeNoNumber)
{
    RoboticsContext context;
    const auto stranger = Any(std::make_shared<Sensor>());
    // Entry i of this table is passed as argument i of the native, and entry i of the numbers
    // below is what must come out. The stranger is placed in the middle, at the front and at the
    // end in turn.
    const std::vector<Any> numberLists = {
        list({Any(ValueOutputSignal::from_angle(1.0, nullptr)), stranger,
              Any(ValueOutputSignal::from_angle(2.0, nullptr))}),
        list({stranger, Any(ValueOutputSignal::from_angular_velocity_1d(3.0, nullptr))}),
        list({Any(ValueOutputSignal::from_torque_1d(4.0, nullptr)), stranger}),
    };
    const std::vector<std::vector<double>> numbers = {{1.0, 2.0}, {3.0}, {4.0}};
    for (std::size_t slot = 0; slot < numberLists.size(); ++slot) {
        SCOPED_TRACE(slot);
        // The arguments are built anew in each pass, so the list filled for one slot cannot remain
        // in the next.
        std::vector<Any> arguments = {list({}), list({}),
                                      list({}), list({}),
                                      list({}), Any(std::make_shared<Physics::Signals::Output>())};
        arguments[slot] = numberLists[slot];
        const auto signal = as<RobotOutputSignal>(context.callStatic(outputCreate, arguments));
        ASSERT_NE(signal, nullptr);
        const std::vector<std::vector<double>> lists = {
            signal->angles(), signal->angular_velocities(), signal->torques()};
        // All three number lists are checked, not just the filled one. With slot 1 the velocities
        // must be {3.0} while angles and torques stay empty, which catches an argument that lands
        // in the wrong list.
        for (std::size_t other = 0; other < lists.size(); ++other) {
            EXPECT_EQ(lists[other], other == slot ? numbers[slot] : std::vector<double>{});
        }
    }
}

TEST(SignalNatives, SensorValuesCreateKeepsEmptyEntries)
{
    RoboticsContext context;
    const auto angle = std::make_shared<Physics::Signals::AngleValue>();
    const auto flag = std::make_shared<Physics::Signals::BoolValue>();
    // The element list takes any Value, so the BoolValue survives here although from_values turns
    // it into null. Only the Sensor, which is no Value, leaves an empty entry.
    const auto made = context.callStatic(
        sensorCreate, {Any(std::string("gripper")),
                       list({Any(angle), Any(std::make_shared<Sensor>()), Any(flag)})});
    ASSERT_TRUE(made.isObject());
    const auto values = as<SensorValues>(made);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->name(), "gripper");
    EXPECT_EQ(values->values(),
              (std::vector<std::shared_ptr<Physics::Signals::Value>>{angle, nullptr, flag}));
    // The object's own name is not the field.
    EXPECT_EQ(values->getName(), "");
}

// These calls go straight to the C++ functions with typed arguments, without the registry and the
// conversion from Any that the natives add.
TEST(SignalNatives, TypedConstructionFunctionsShareTheGivenObjects)
{
    const auto target = std::make_shared<Physics::Signals::Input>();
    const auto input = RobotInputSignal::create({0.25}, {true}, target);
    EXPECT_EQ(input->target(), target);
    ASSERT_EQ(input->values().size(), 1u);
    EXPECT_EQ(input->values().front()->value(), 0.25);

    const auto value = std::make_shared<Physics::Signals::AngularVelocity1DValue>();
    const auto direct = RobotInputSignal::from_values({value}, {}, target);
    EXPECT_EQ(direct->values().front(), value);

    const auto sensorValues = SensorValues::create("arm", {value});
    EXPECT_EQ(sensorValues->name(), "arm");
    EXPECT_EQ(sensorValues->values().front(), value);

    const auto source = std::make_shared<Physics::Signals::Output>();
    // A new AngleValue reads as 0.0, so the angle list holds that one number. An entry of value
    // zero still counts as an entry.
    const auto output =
        RobotOutputSignal::create({reading(std::make_shared<Physics::Signals::AngleValue>())}, {},
                                  {}, {value}, {sensorValues}, source);
    EXPECT_EQ(output->angles(), (std::vector<double>{0.0}));
    EXPECT_EQ(output->object_values().front(), value);
    EXPECT_EQ(output->sensor_values().front(), sensorValues);
    EXPECT_EQ(output->source(), source);
}

// One row is one failing call: the arguments are handed to the static function named by key, and
// the message must equal raised in full.
struct FailureCase {
    const char* what;
    const char* key;
    std::vector<Any> arguments;
    std::string raised;
};

TEST(SignalNatives, ArgumentsOfTheWrongKindRaiseTheConversionError)
{
    RoboticsContext context;
    const auto input = Any(std::make_shared<Physics::Signals::Input>());
    const auto output = Any(std::make_shared<Physics::Signals::Output>());
    const auto value = Any(std::make_shared<Physics::Signals::AngleValue>());
    const auto text = Any(std::string("x"));
    // The conversion errors depend on the kind of the Any, not on the class of an object. An Int
    // passes as a number but not as a Bool or a String, and an Undefined target is refused like a
    // number would be. In the row with two bad arguments, the name 7 and the values 1.0, the Array
    // error shows that the list is converted before the name. The last four rows leave out the
    // final argument, and the message states both the expected and the given count.
    const std::vector<FailureCase> cases = {
        {"values no Array",
         inputCreate,
         {Any(1.0), list({}), input},
         "Any does not represent an Array"},
        {"a value neither Real nor Int",
         inputCreate,
         {list({Any(1.0), text}), list({}), input},
         "Any does not represent a Real"},
        {"a control event no Bool",
         inputCreate,
         {list({}), list({Any(std::int64_t(1))}), input},
         "Any does not represent a Bool"},
        {"control events no Array",
         inputCreate,
         {list({}), Any(true), input},
         "Any does not represent an Array"},
        {"a target no Object",
         inputCreate,
         {list({}), list({}), Any(1.0)},
         "Any does not represent an Object"},
        {"an undefined target",
         fromValues,
         {list({}), list({}), Any()},
         "Any does not represent an Object"},
        {"a value element no Object",
         fromValues,
         {list({value, Any(1.0)}), list({}), input},
         "Any does not represent an Object"},
        {"a control event of from_values no Bool",
         fromValues,
         {list({value}), list({text}), input},
         "Any does not represent a Bool"},
        {"angle signals no Array",
         outputCreate,
         {text, list({}), list({}), list({}), list({}), output},
         "Any does not represent an Array"},
        {"a torque signal no Object",
         outputCreate,
         {list({}), list({}), list({Any(1.0)}), list({}), list({}), output},
         "Any does not represent an Object"},
        {"an object value no Object",
         outputCreate,
         {list({}), list({}), list({}), list({text}), list({}), output},
         "Any does not represent an Object"},
        {"sensor values no Array",
         outputCreate,
         {list({}), list({}), list({}), list({}), value, output},
         "Any does not represent an Array"},
        {"a source no Object",
         outputCreate,
         {list({}), list({}), list({}), list({}), list({}), text},
         "Any does not represent an Object"},
        {"a name no String",
         sensorCreate,
         {Any(std::int64_t(7)), list({value})},
         "Any does not represent a String"},
        {"values converted before the name",
         sensorCreate,
         {Any(std::int64_t(7)), Any(1.0)},
         "Any does not represent an Array"},
        {"a sensor value element no Object",
         sensorCreate,
         {text, list({Any(true)})},
         "Any does not represent an Object"},
        {"one argument too few",
         inputCreate,
         {list({}), list({})},
         "Robotics::Signals::RobotInputSignal::create expects 3 arguments, got 2"},
        {"one argument too few",
         fromValues,
         {list({}), list({})},
         "Robotics::Signals::RobotInputSignal::from_values expects 3 arguments, got 2"},
        {"one argument too few",
         outputCreate,
         {list({}), list({}), list({}), list({}), list({})},
         "Robotics::Signals::RobotOutputSignal::create expects 6 arguments, got 5"},
        {"one argument too few",
         sensorCreate,
         {text},
         "Robotics::Signals::SensorValues::create expects 2 arguments, got 1"},
    };
    for (const auto& row : cases) {
        // Several rows share the same description, so the trace needs the key as well to tell them
        // apart.
        SCOPED_TRACE(std::string(row.key) + ": " + row.what);
        // One context serves the whole table, so a raised error must also leave it fit for the
        // next call.
        EXPECT_EQ(raisedBy([&] { context.callStatic(row.key, row.arguments); }), row.raised);
    }
}

// The elements here have the right class, ValueOutputSignal, but carry a value of another kind.
// Unlike a stranger, which is skipped, such a signal makes the whole call fail.
TEST(SignalNatives, AValueOfAnotherKindInANumberListRaisesItsReadersError)
{
    RoboticsContext context;
    const auto torque = reading(std::make_shared<Physics::Signals::Torque1DValue>());
    const auto angle = reading(std::make_shared<Physics::Signals::AngleValue>());
    // The expected texts come from calling the readers directly, so this test states that the
    // native passes the reader's error on unchanged, whatever its wording is. The number is the
    // argument position to fill.
    const std::vector<std::pair<std::size_t, std::string>> cases = {
        {0, raisedBy([&] { torque->as_angle(); })},
        {1, raisedBy([&] { angle->as_angular_velocity_1d(); })},
        {2, raisedBy([&] { angle->as_torque_1d(); })},
    };
    for (const auto& [slot, raised] : cases) {
        SCOPED_TRACE(slot);
        // Without this check, a reader that stopped raising would give an empty text, and a native
        // that raised nothing would then match it.
        ASSERT_FALSE(raised.empty());
        std::vector<Any> arguments = {list({}), list({}),
                                      list({}), list({}),
                                      list({}), Any(std::make_shared<Physics::Signals::Output>())};
        // Slot 0 reads angles, so the torque is the wrong kind there. Slots 1 and 2 read
        // velocities and torques, and for both of them the angle is wrong.
        arguments[slot] = list({Any(slot == 0 ? torque : angle)});
        EXPECT_EQ(raisedBy([&] { context.callStatic(outputCreate, arguments); }), raised);
    }
    // The loop only compares two raised texts with each other, so one of them is fixed literally
    // here.
    EXPECT_EQ(raisedBy([&] { torque->as_angle(); }),
              "Value is not a Physics::Signals::AngleValue!");
}

TEST(SignalNatives, ModelTextCallsEachStaticFunction)
{
    RoboticsContext context;
    // The members refer to each other by name: wrist uses reading, and report uses angle,
    // velocity, torque, reading, wrist and output. One load therefore covers the four natives as
    // well as the passing of the objects they made from one call to the next.
    const auto root = context.load(
        "M:\n"
        "    input is Physics.Signals.Input\n"
        "    output is Physics.Signals.Output\n"
        "    reading is Physics.Signals.AngleValue: Physics.Signals.AngleValue.create(1.5)\n"
        "    angle is Physics.Signals.ValueOutputSignal: "
        "Physics.Signals.ValueOutputSignal.from_angle(0.25, output)\n"
        "    velocity is Physics.Signals.ValueOutputSignal: "
        "Physics.Signals.ValueOutputSignal.from_angular_velocity_1d(2, output)\n"
        "    torque is Physics.Signals.ValueOutputSignal: "
        "Physics.Signals.ValueOutputSignal.from_torque_1d(3, output)\n"
        "    wrist is Robotics.Signals.SensorValues: "
        "Robotics.Signals.SensorValues.create(\"wrist\", [reading])\n"
        "    command is Robotics.Signals.RobotInputSignal: "
        "Robotics.Signals.RobotInputSignal.create([1.0, 2.5], [true], input)\n"
        "    direct is Robotics.Signals.RobotInputSignal: "
        "Robotics.Signals.RobotInputSignal.from_values([reading], [false], input)\n"
        "    report is Robotics.Signals.RobotOutputSignal: "
        "Robotics.Signals.RobotOutputSignal.create([angle], [velocity], [torque], [reading], "
        "[wrist], output)\n"
        "    port is Robotics.Signals.RobotInput\n"
        "    out_port is Robotics.Signals.RobotOutput\n");
    // The streamed part is evaluated only when the assertion fails, so front() is not reached on
    // an empty list of errors.
    ASSERT_TRUE(context.errors().empty()) << context.errors().front();
    ASSERT_NE(root, nullptr);
    const auto input = root->getDynamic("input").asObject();
    // The member reading is handed to three calls, from_values, SensorValues.create and
    // RobotOutputSignal.create. The checks below compare pointers with this one, so a copy made on
    // the way would fail.
    const auto value = root->getDynamic("reading").asObject();

    const auto command = as<RobotInputSignal>(root->getDynamic("command"));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->values().size(), 2u);
    EXPECT_EQ(command->values().back()->value(), 2.5);
    EXPECT_EQ(command->control_events(), (std::vector<bool>{true}));
    EXPECT_EQ(command->target(), input);

    const auto direct = as<RobotInputSignal>(root->getDynamic("direct"));
    ASSERT_NE(direct, nullptr);
    ASSERT_EQ(direct->values().size(), 1u);
    EXPECT_EQ(direct->values().front(), value);

    const auto wrist = as<SensorValues>(root->getDynamic("wrist"));
    ASSERT_NE(wrist, nullptr);
    EXPECT_EQ(wrist->name(), "wrist");
    EXPECT_EQ(wrist->values().front(), value);

    const auto report = as<RobotOutputSignal>(root->getDynamic("report"));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->angles(), (std::vector<double>{0.25}));
    // The model text wrote the integers 2 and 3 for velocity and torque, and they come back as
    // reals.
    EXPECT_EQ(report->angular_velocities(), (std::vector<double>{2.0}));
    EXPECT_EQ(report->torques(), (std::vector<double>{3.0}));
    EXPECT_EQ(report->object_values().front(), value);
    // The wrist object made by one native is an argument of another, and the report must hold that
    // same object.
    EXPECT_EQ(report->sensor_values().front(), wrist);
    EXPECT_EQ(report->source(), root->getDynamic("output").asObject());

    // The ports carry the Composite kind.
    EXPECT_EQ(root->resolveObjectPath("port")->getDynamic("type"), Any(std::int64_t(17)));
    EXPECT_EQ(root->resolveObjectPath("out_port")->getDynamic("type"), Any(std::int64_t(17)));
}

TEST(SignalNatives, ModelTextFailuresLeaveTheLoad)
{
    RoboticsContext context;
    // The reader is asked for its message first, so the test compares what leaves load() with the
    // native's own error and needs no copy of the text.
    const std::string expected =
        raisedBy([] { reading(std::make_shared<Physics::Signals::Torque1DValue>())->as_angle(); });
    EXPECT_EQ(raisedBy([&] {
                  // The torque signal stands in the first list, where angles are read. The error
                  // raised inside the native has to come out of load() itself, which is why the
                  // call is wrapped and the context's error list is not consulted.
                  context.load("M:\n"
                               "    output is Physics.Signals.Output\n"
                               "    torque is Physics.Signals.ValueOutputSignal: "
                               "Physics.Signals.ValueOutputSignal.from_torque_1d(3, output)\n"
                               "    report is Robotics.Signals.RobotOutputSignal: "
                               "Robotics.Signals.RobotOutputSignal.create([torque], [], [], [], "
                               "[], output)\n");
              }),
              expected);

    // The port's process is built: a port without targets splits an empty command into nothing.
    RoboticsContext built;
    // This load uses a context of its own, so nothing left by the failed load above can affect it.
    // The port is also the target of the command it processes.
    const auto root =
        built.load("M:\n    port is Robotics.Signals.RobotInput\n"
                   "    command is Robotics.Signals.RobotInputSignal: "
                   "Robotics.Signals.RobotInputSignal.create([], [], port)\n"
                   "    out is Physics.Signals.InputSignal[]: port.process(command)\n");
    ASSERT_TRUE(built.errors().empty()) << built.errors().front();
    ASSERT_NE(root, nullptr);
    // The result must be an array without elements. An Undefined value would mean that the method
    // was not called.
    EXPECT_EQ(root->getDynamic("out"), Any(std::vector<Any>{}));
}

} // namespace
} // namespace velmora::Robotics::Signals
