// RobotOutput::process: one step's output signals gathered by the names of the port's joint
// sources, object sources and sensor outputs into one robot output signal.

#include "RoboticsTestSupport.h"

#include "velmora/LogCapture.h"
#include "velmora/Physics/Signals/AngleValue.h"
#include "velmora/Physics/Signals/AngularVelocity1DValue.h"
#include "velmora/Physics/Signals/Force1DValue.h"
#include "velmora/Physics/Signals/Output.h"
#include "velmora/Physics/Signals/RPYvalue.h"
#include "velmora/Physics/Signals/Torque1DValue.h"
#include "velmora/Physics/Signals/ValueOutputSignal.h"

#include <gtest/gtest.h>

namespace velmora::Robotics::Signals {
namespace {

using test::angleType;
using test::angularVelocityType;
using test::forceType;
using test::torqueType;

using Core::Any;
using Physics::Signals::Output;
using Physics::Signals::OutputSignal;
using Physics::Signals::Value;
using Physics::Signals::ValueOutputSignal;
using test::raisedBy;

// The name of an empty entry in a list of the port, a sensor or the signals.
const std::string gap = "<empty>";
// Given to the port in portFor and repeated in the text that unsupported expects, so both must use
// this one constant.
const std::string portName = "arm_out";

// What a signal of the step's list is.
enum class Carries { Angle, AngularVelocity, Torque, Force, Rpy, NotAValueSignal, NoSource, Gap };

// Describes one signal of the step's list. The source name is ignored for NoSource and Gap, and
// the number counts only for the four scalar kinds and NoSource.
struct Step {
    std::string source;
    Carries carries;
    double number = 0.0;
};

// Describes one sensor of the port. A row named with the gap constant stands for an empty entry,
// and its other two fields are then not used.
struct SensorRow {
    std::string name;
    // When empty, the gathered values are expected under the sensor's own name.
    std::string referenceId;
    std::vector<std::string> outputs;
};

// The sensor values expected: a name and the places in the step's list whose value objects it
// holds.
struct Gathered {
    std::string name;
    // Indexes into OutputCase::steps, in the order the values are expected.
    std::vector<std::size_t> values;
};

// The first three lists set up the port, steps is the input, and the lists after it are the
// expected result. The table fills this struct by position, so fields added or moved here must be
// matched in each row.
struct OutputCase {
    const char* what;
    // Name and type of each joint source. The type decides which of the three number lists below a
    // signal's value goes to.
    std::vector<std::pair<std::string, std::int64_t>> jointSources;
    std::vector<std::string> objectSources;
    std::vector<SensorRow> sensors;
    std::vector<Step> steps;
    std::vector<double> angles;
    std::vector<double> angularVelocities;
    std::vector<double> torques;
    // Places in steps whose value objects are expected, so the test can compare the objects
    // themselves and not just their contents.
    std::vector<std::size_t> objectValues;
    std::vector<Gathered> sensorValues;
    // Log texts in the order they are expected: joint sources first, then object sources, then
    // sensors.
    std::vector<std::string> errors;
};

// The type is stored by field name and stays 0 for object sources, sensor outputs and signal
// sources, where these tests give no kind.
std::shared_ptr<Output> named(const std::string& name, std::int64_t type = 0)
{
    auto output = std::make_shared<Output>();
    output->setName(name);
    output->setDynamic("type", Any(type));
    return output;
}

// An Array for an array field; a gap becomes an object of another class, stored as an empty
// entry.
Any outputs(const std::vector<std::shared_ptr<Core::Object>>& objects)
{
    std::vector<Any> elements;
    for (const auto& object : objects) {
        // Both branches become a pointer to Core::Object, so the array element holds a real object
        // even for a gap. The list keeps its length and the other entries keep their places.
        elements.emplace_back(object ? object : std::make_shared<RobotInput>());
    }
    return Any(elements);
}

// Only the gap constant gives null. An empty string is an ordinary name here and makes an output
// with an empty name.
std::shared_ptr<Core::Object> outputOrGap(const std::string& name, std::int64_t type = 0)
{
    return name == gap ? nullptr : named(name, type);
}

// Fills the port through its fields by name, the three lists in turn. Null pointers collected here
// stand for gaps and are turned into empty entries by outputs.
std::shared_ptr<RobotOutput> portFor(const OutputCase& test)
{
    auto port = std::make_shared<RobotOutput>();
    port->setName(portName);
    std::vector<std::shared_ptr<Core::Object>> joints;
    for (const auto& [name, type] : test.jointSources) {
        joints.push_back(outputOrGap(name, type));
    }
    port->setDynamic("joint_sources", outputs(joints));
    std::vector<std::shared_ptr<Core::Object>> objects;
    for (const auto& name : test.objectSources) {
        objects.push_back(outputOrGap(name));
    }
    port->setDynamic("object_sources", outputs(objects));
    std::vector<std::shared_ptr<Core::Object>> sensors;
    for (const auto& row : test.sensors) {
        // The null must still be pushed so that the gap sits between real sensors. Nothing else of
        // the row applies to it.
        if (row.name == gap) {
            sensors.emplace_back();
            continue;
        }
        auto sensor = std::make_shared<Sensor>();
        sensor->setName(row.name);
        // Set even when empty, so the fallback to the sensor's name is tested with an empty
        // reference id.
        sensor->setDynamic("reference_id", Any(row.referenceId));
        std::vector<std::shared_ptr<Core::Object>> sensorOutputs;
        for (const auto& name : row.outputs) {
            sensorOutputs.push_back(outputOrGap(name));
        }
        sensor->setDynamic("outputs", outputs(sensorOutputs));
        sensors.push_back(sensor);
    }
    port->setDynamic("sensors", outputs(sensors));
    return port;
}

std::shared_ptr<OutputSignal> signalFor(const Step& step)
{
    // Each signal's source is an output of its own: matching goes by name alone.
    const auto source = named(step.source);
    // The scalar kinds differ only in the value class they wrap around the number. Rpy wraps a
    // default-made value, since its cases compare the object and not its contents.
    switch (step.carries) {
    case Carries::Angle:
        return ValueOutputSignal::from_angle(step.number, source);
    case Carries::AngularVelocity:
        return ValueOutputSignal::from_angular_velocity_1d(step.number, source);
    case Carries::Torque:
        return ValueOutputSignal::from_torque_1d(step.number, source);
    case Carries::Force:
        return ValueOutputSignal::from_force_1d(step.number, source);
    case Carries::Rpy:
        return ValueOutputSignal::create(std::make_shared<Physics::Signals::RPYvalue>(), source);
    case Carries::NotAValueSignal:
        // A robot output signal is an OutputSignal but no ValueOutputSignal. It keeps its source,
        // so it is matched by name and fails only when its value is wanted.
        return RobotOutputSignal::create({}, {}, {}, {}, {}, source);
    case Carries::NoSource:
        return ValueOutputSignal::from_angle(step.number, nullptr);
    case Carries::Gap:
        break;
    }
    // Reached for Gap alone, which puts a null pointer into the signal list.
    return nullptr;
}

// Returns the very value object held by the signal at that place, for comparison by address. Null
// comes back for a gap or a signal of another class, and a place beyond the list throws from at().
std::shared_ptr<Value> valueAt(const std::vector<std::shared_ptr<OutputSignal>>& signals,
                               std::size_t place)
{
    const auto signal = std::dynamic_pointer_cast<ValueOutputSignal>(signals.at(place));
    return signal ? signal->value() : nullptr;
}

std::string unsupported(const std::string& source)
{
    return "Unsupported named source " + source + " in RobotOutput " + portName;
}

std::string notAValueSignal(const std::string& source)
{
    return "Signal from " + source + " is not a ValueOutputSignal";
}

// The rows are read by position, and one other test takes the row at index 8 by number. A case
// inserted before the sensor case shifts it, so new cases are best added at the end.
const std::vector<OutputCase>& outputCases()
{
    // Results follow the port's order first and the signal order second. In the sensor case wrist
    // lists w_angle, then w_torque; w_angle is at place 2 and w_torque at 0 and 3, which gives {2,
    // 0, 3}. In the case of equal names the port lists a1 twice against a single signal, so its
    // 1.0 appears twice.
    static const std::vector<OutputCase> cases = {
        {"a port with empty lists",
         {},
         {},
         {},
         {{"a1", Carries::Angle, 1.0}},
         {},
         {},
         {},
         {},
         {},
         {}},
        {"joint sources in their own order, whatever the order of the signals",
         {{"a1", angleType}, {"a2", angleType}, {"t1", torqueType}, {"w1", angularVelocityType}},
         {},
         {},
         {{"t1", Carries::Torque, 3.0},
          {"a2", Carries::Angle, 2.0},
          {"w1", Carries::AngularVelocity, 4.0},
          {"a1", Carries::Angle, 1.0}},
         {1.0, 2.0},
         {4.0},
         {3.0},
         {},
         {},
         {}},
        {"a joint source without a signal leaves no gap",
         {{"a1", angleType}, {"a2", angleType}},
         {},
         {},
         {{"a2", Carries::Angle, 2.0}},
         {2.0},
         {},
         {},
         {},
         {},
         {}},
        {"every signal of a name, in list order",
         {{"a1", angleType}},
         {},
         {},
         {{"a1", Carries::Angle, 1.0}, {"x", Carries::Angle, 9.0}, {"a1", Carries::Angle, 1.5}},
         {1.0, 1.5},
         {},
         {},
         {},
         {},
         {}},
        {"outputs of equal names share their signals",
         {{"a1", angleType}, {"a1", angleType}},
         {"p", "p"},
         {},
         {{"a1", Carries::Angle, 1.0}, {"p", Carries::Rpy}},
         {1.0, 1.0},
         {},
         {},
         {1, 1},
         {},
         {}},
        {"names match as exact bytes",
         {{"a1", angleType}},
         {},
         {},
         {{"A1", Carries::Angle, 1.0},
          {"a1 ", Carries::Angle, 2.0},
          {"a", Carries::Angle, 3.0},
          {std::string("a1\0", 3), Carries::Angle, 4.0},
          {"a1", Carries::Angle, 5.0}},
         {5.0},
         {},
         {},
         {},
         {},
         {}},
        {"a joint source of another kind is logged and the others still gathered",
         {{"a1", angleType}, {"f1", forceType}, {"t1", torqueType}},
         {},
         {},
         {{"f1", Carries::Force, 7.0}, {"a1", Carries::Angle, 1.0}, {"t1", Carries::Torque, 3.0}},
         {1.0},
         {},
         {3.0},
         {},
         {},
         {unsupported("f1")}},
        {"an object source takes the value object of its signal",
         {},
         {"pose", "speed"},
         {},
         {{"speed", Carries::AngularVelocity, 2.0}, {"pose", Carries::Rpy}},
         {},
         {},
         {},
         {1, 0},
         {},
         {}},
        {"sensors named by reference id, else by their own name, also without values",
         {},
         {},
         {{"wrist", "", {"w_angle", "w_torque"}},
          {"elbow", "elbow_ref", {"e_angle"}},
          {"idle", "", {"unheard"}}},
         {{"w_torque", Carries::Torque, 3.0},
          {"e_angle", Carries::Angle, 2.0},
          {"w_angle", Carries::Angle, 1.0},
          {"w_torque", Carries::Torque, 4.0}},
         {},
         {},
         {},
         {},
         {{"wrist", {2, 0, 3}}, {"elbow_ref", {1}}, {"idle", {}}},
         {}},
        {"a matched signal that is no value output signal is logged and skipped",
         {{"a1", angleType}},
         {"p"},
         {{"s", "", {"q"}}},
         {{"a1", Carries::NotAValueSignal},
          {"p", Carries::NotAValueSignal},
          {"q", Carries::NotAValueSignal},
          {"a1", Carries::Angle, 1.0},
          {"q", Carries::Rpy}},
         {1.0},
         {},
         {},
         {},
         {{"s", {4}}},
         {notAValueSignal("a1"), notAValueSignal("p"), notAValueSignal("q")}},
        {"an unmatched signal is not looked at",
         {},
         {},
         {},
         {{"a1", Carries::NotAValueSignal}},
         {},
         {},
         {},
         {},
         {},
         {}},
        {"empty entries everywhere and a signal without a source are skipped silently",
         {{gap, 0}, {"a1", angleType}, {gap, 0}},
         {gap, "p"},
         {{gap, "", {}}, {"s", "", {gap, "q", gap}}},
         {{"", Carries::Gap},
          {"a1", Carries::Angle, 1.0},
          {"", Carries::NoSource, 8.0},
          {"p", Carries::Rpy},
          {"", Carries::Gap},
          {"q", Carries::Rpy}},
         {1.0},
         {},
         {},
         {3},
         {{"s", {5}}},
         {}},
    };
    return cases;
}

TEST(OutputProcess, GathersTheNamedOutputsSignals)
{
    for (const auto& test : outputCases()) {
        SCOPED_TRACE(test.what);
        const auto port = portFor(test);
        // Kept for the whole iteration, because the expected value objects are looked up in this
        // same list after the call.
        std::vector<std::shared_ptr<OutputSignal>> signals;
        for (const auto& step : test.steps) {
            signals.push_back(signalFor(step));
        }
        const auto source = named("report_source");
        // Created once the port and the signals exist and just before the call, so the captured
        // lines belong to process.
        log::LogCapture capture;
        const auto gathered = port->process(source, signals);
        ASSERT_NE(gathered, nullptr);
        // Shared pointers compare by address, so this asks for the same source object and not one
        // of equal name.
        EXPECT_EQ(gathered->source(), source);
        EXPECT_EQ(gathered->angles(), test.angles);
        EXPECT_EQ(gathered->angular_velocities(), test.angularVelocities);
        EXPECT_EQ(gathered->torques(), test.torques);
        std::vector<std::shared_ptr<Value>> objectValues;
        for (const auto place : test.objectValues) {
            objectValues.push_back(valueAt(signals, place));
        }
        // Also a comparison by address, element by element: a copy of a value with equal contents
        // would fail.
        EXPECT_EQ(gathered->object_values(), objectValues);
        const auto sensorValues = gathered->sensor_values();
        // The sizes must agree before the loop, which indexes the expected list with the same
        // counter. A sensor without values still counts, as idle does in its case.
        ASSERT_EQ(sensorValues.size(), test.sensorValues.size());
        for (std::size_t i = 0; i < sensorValues.size(); ++i) {
            ASSERT_NE(sensorValues[i], nullptr);
            EXPECT_EQ(sensorValues[i]->name(), test.sensorValues[i].name);
            std::vector<std::shared_ptr<Value>> values;
            for (const auto place : test.sensorValues[i].values) {
                values.push_back(valueAt(signals, place));
            }
            EXPECT_EQ(sensorValues[i]->values(), values);
        }
        std::vector<std::string> errors;
        for (const auto& line : capture.lines()) {
            // Lines of any other level fail too, so the cases that expect no errors demand
            // complete silence.
            EXPECT_EQ(line.level, spdlog::level::err) << line.text;
            errors.push_back(line.text);
        }
        EXPECT_EQ(errors, test.errors);
    }
}

// The port's lists and every signal's fields, as the listings give them.
std::vector<Any> snapshot(const RobotOutput& port,
                          const std::vector<std::shared_ptr<OutputSignal>>& signals)
{
    // Only the field values are kept, one after another without their names. Two snapshots compare
    // equal when the same objects are visited in the same order with equal fields.
    std::vector<Any> state;
    const auto collect = [&](const Core::Object& object) {
        std::vector<std::pair<std::string, Any>> entries;
        object.extractEntriesTo(entries);
        for (const auto& entry : entries) {
            state.push_back(entry.second);
        }
    };
    collect(port);
    // Sensors and signals are dereferenced without a check, so the callers pass ports and signal
    // lists that have no gaps.
    for (const auto& sensor : port.sensors()) {
        collect(*sensor);
    }
    for (const auto& signal : signals) {
        collect(*signal);
        // The value is an object of its own, so its fields are collected as well. Otherwise a
        // change inside it could go unseen.
        if (const auto valueSignal = std::dynamic_pointer_cast<ValueOutputSignal>(signal)) {
            collect(*valueSignal->value());
        }
    }
    return state;
}

TEST(OutputProcess, EachCallMakesNewObjectsAndChangesNothing)
{
    // A copy of the sensor case, since the table is shared and constant. Its four signals keep
    // places 0 to 3, and the two steps pushed below land at 4 and 5.
    OutputCase test = outputCases().at(8);
    test.jointSources = {{"a1", angleType}};
    test.objectSources = {"pose"};
    test.steps.push_back({"a1", Carries::Angle, 0.5});
    test.steps.push_back({"pose", Carries::Rpy});
    const auto port = portFor(test);
    // Neither the port's own kind nor its enabled flag is read.
    port->setDynamic("type", Any(std::int64_t(angleType)));
    port->setDynamic("enabled", Any(false));
    std::vector<std::shared_ptr<OutputSignal>> signals;
    for (const auto& step : test.steps) {
        signals.push_back(signalFor(step));
    }
    // Taken after the port's last change and before the first call, so a difference can only come
    // from process.
    const auto before = snapshot(*port, signals);
    // The port is passed as the source of its own result, and both calls get the same signals, so
    // the two results can be compared part by part.
    const auto first = port->process(port, signals);
    const auto second = port->process(port, signals);
    EXPECT_EQ(snapshot(*port, signals), before);
    ASSERT_NE(first, second);
    EXPECT_EQ(first->source(), port);
    EXPECT_EQ(first->angles(), (std::vector<double>{0.5}));
    // The results are separate objects, yet they hold the same value objects, because these lists
    // compare by address.
    EXPECT_EQ(first->object_values(), second->object_values());
    // Place 5 is the pose step added above.
    EXPECT_EQ(first->object_values().front(), valueAt(signals, 5));
    ASSERT_EQ(first->sensor_values().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // The sensor value holders are made anew on each call, while the values inside them are
        // those of the signals.
        EXPECT_NE(first->sensor_values()[i], second->sensor_values()[i]);
        EXPECT_EQ(first->sensor_values()[i]->values(), second->sensor_values()[i]->values());
    }
}

TEST(OutputProcess, AJointSignalOfAnotherKindRaisesAndMakesNothing)
{
    // Pairs a joint type with a signal of a different kind and with the accessor that belongs to
    // the joint type. Calling that accessor directly gives the error text process should raise.
    struct RaiseCase {
        std::int64_t type;
        Carries carries;
        double (ValueOutputSignal::*read)();
    };
    // Unlike a joint source of an unsupported type, which is logged and passed over, a supported
    // type whose signal carries another kind of value ends the call with an error.
    const std::vector<RaiseCase> cases = {
        {angleType, Carries::Torque, &ValueOutputSignal::as_angle},
        {angularVelocityType, Carries::Angle, &ValueOutputSignal::as_angular_velocity_1d},
        {torqueType, Carries::AngularVelocity, &ValueOutputSignal::as_torque_1d},
        {angleType, Carries::Rpy, &ValueOutputSignal::as_angle},
    };
    for (const auto& [type, carries, read] : cases) {
        SCOPED_TRACE(type);
        OutputCase test{};
        test.jointSources = {{"j", type}};
        // The sensor listens to the same name as the joint, and a sensor takes a value of any
        // kind, so the error can only come from the joint source.
        test.sensors = {{"s", "", {"j"}}};
        const auto port = portFor(test);
        const std::vector<std::shared_ptr<OutputSignal>> signals = {signalFor({"j", carries, 1.0})};
        const auto valueSignal = std::dynamic_pointer_cast<ValueOutputSignal>(signals.front());
        // The text comes from the accessor itself, so it need not be repeated per case. The copy
        // read = read is needed because C++17 does not let a lambda capture a structured binding
        // directly.
        const auto expected = raisedBy([&, read = read] { ((*valueSignal).*read)(); });
        // Without this, two empty texts would match below and a call that raises nothing would
        // pass.
        ASSERT_FALSE(expected.empty());
        const auto before = snapshot(*port, signals);
        EXPECT_EQ(raisedBy([&] { port->process(port, signals); }), expected);
        // The failed call must leave the port, its sensors and the signal as they were.
        EXPECT_EQ(snapshot(*port, signals), before);
    }
    // Pins the actual wording once, since the loop only compares two raised texts with each other.
    // The reading needs no source, so null is passed.
    const auto torqueReading = ValueOutputSignal::from_torque_1d(1.0, nullptr);
    EXPECT_EQ(raisedBy([&] { torqueReading->as_angle(); }),
              "Value is not a Physics::Signals::AngleValue!");
}

} // namespace
} // namespace velmora::Robotics::Signals
