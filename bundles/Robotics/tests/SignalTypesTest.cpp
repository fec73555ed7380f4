// The robot signal classes: their listings, type names and the field operations every generated
// class of the bundle shares.

#include "RoboticsTestSupport.h"

#include "velmora/Physics/Signals/AngleValue.h"
#include "velmora/Physics/Signals/BoolValue.h"
#include "velmora/Physics/Signals/Input.h"
#include "velmora/Physics/Signals/Output.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <functional>

namespace velmora::Robotics::Signals {
namespace {

using Core::Any;
using test::entryNames;
using test::objectFields;
using test::raisedBy;

// One row describes a new object of one class: its type names from root to own class, its entry
// names in the order they are listed, and the subset of those entries that are single object
// references.
struct ListingCase {
    std::function<std::shared_ptr<Core::Object>()> create;
    std::vector<std::string> typeNames;
    std::vector<std::string> entries;
    // Lists of objects do not belong here, even when their elements are objects: RobotInput has
    // "targets" among its entries but leaves this empty.
    std::vector<std::string> objectFields;
};

const std::string rootType = "velmora::Core::Object";

const std::vector<ListingCase>& listingCases()
{
    // The table is built on the first call, which happens inside a test, so rootType is already
    // initialised by then. Inherited fields are sorted in among the class's own, as "type" in the
    // RobotInput row shows.
    static const std::vector<ListingCase> cases = {
        {[] { return std::make_shared<RobotInput>(); },
         {rootType, "velmora::Physics::Signals::Input", "velmora::Robotics::Signals::RobotInput"},
         {"reference_id", "targets", "type"},
         {}},
        {[] { return std::make_shared<RobotInputSignal>(); },
         {rootType, "velmora::Physics::Signals::InputSignal",
          "velmora::Robotics::Signals::RobotInputSignal"},
         {"control_events", "target", "values"},
         {"target"}},
        {[] { return std::make_shared<RobotOutput>(); },
         {rootType, "velmora::Physics::Signals::Output", "velmora::Robotics::Signals::RobotOutput"},
         {"enabled", "joint_sources", "object_sources", "sensors", "type"},
         {}},
        {[] { return std::make_shared<RobotOutputSignal>(); },
         {rootType, "velmora::Physics::Signals::OutputSignal",
          "velmora::Robotics::Signals::RobotOutputSignal"},
         {"angles", "angular_velocities", "object_values", "sensor_values", "source", "torques"},
         {"source"}},
        {[] { return std::make_shared<Sensor>(); },
         {rootType, "velmora::Robotics::Signals::Sensor"},
         {"outputs", "reference_id"},
         {}},
        {[] { return std::make_shared<SensorValues>(); },
         {rootType, "velmora::Robotics::Signals::SensorValues"},
         {"name", "values"},
         {}},
    };
    return cases;
}

TEST(SignalTypes, ListingsNameTheWholeChainInByteOrder)
{
    const auto output = std::make_shared<Physics::Signals::Output>();
    for (const auto& listing : listingCases()) {
        SCOPED_TRACE(listing.typeNames.back());
        // Each test makes its own object from the row, so the field added here does not show up in
        // another test.
        const auto object = listing.create();
        EXPECT_EQ(object->getTypeNames(), listing.typeNames);
        // An extra dynamic field is expected after the declared names, so it is appended to the
        // expected list without sorting again.
        object->setDynamic("zz_extra", Any(std::int64_t(1)));
        auto expected = listing.entries;
        expected.push_back("zz_extra");
        EXPECT_EQ(entryNames(*object), expected);

        // Object fields listed also when empty, never the arrays; what the list held stays.
        std::vector<std::shared_ptr<Core::Object>> objects = {output};
        // The list already holds one output, and the walk must append to it. For RobotInputSignal
        // the size becomes 1 + 1 with a null for the unset target; for RobotInput it stays 1 + 0.
        object->extractObjectFieldsTo(objects);
        // The size is asserted before the entries are looked at, because front() needs at least
        // one element.
        ASSERT_EQ(objects.size(), 1 + listing.objectFields.size());
        EXPECT_EQ(objects.front(), output);
        for (std::size_t i = 1; i < objects.size(); ++i) {
            EXPECT_EQ(objects[i], nullptr);
        }
    }
}

TEST(SignalTypes, ObjectListingsGiveTheSingleReferenceNeverTheLists)
{
    const auto input = std::make_shared<Physics::Signals::Input>();
    const auto output = std::make_shared<Physics::Signals::Output>();
    const auto sensor = std::make_shared<Sensor>();
    const auto value = std::make_shared<Physics::Signals::AngleValue>();

    const auto inputSignal = std::make_shared<RobotInputSignal>();
    inputSignal->setDynamic("target", Any(input));
    // The value is an object too, but it sits in a list, so the listing below must give the target
    // alone.
    inputSignal->setDynamic("values", Any(std::vector<Any>{Any(value)}));
    EXPECT_EQ(objectFields(*inputSignal), (std::vector<std::shared_ptr<Core::Object>>{input}));

    const auto outputSignal = std::make_shared<RobotOutputSignal>();
    outputSignal->setDynamic("source", Any(output));
    outputSignal->setDynamic("object_values", Any(std::vector<Any>{Any(value)}));
    EXPECT_EQ(objectFields(*outputSignal), (std::vector<std::shared_ptr<Core::Object>>{output}));

    const auto port = std::make_shared<RobotOutput>();
    port->setDynamic("sensors", Any(std::vector<Any>{Any(sensor)}));
    port->setDynamic("joint_sources", Any(std::vector<Any>{Any(output)}));
    const auto robotInput = std::make_shared<RobotInput>();
    robotInput->setDynamic("targets", Any(std::vector<Any>{Any(input)}));
    sensor->setDynamic("outputs", Any(std::vector<Any>{Any(output)}));
    const auto values = std::make_shared<SensorValues>();
    values->setDynamic("values", Any(std::vector<Any>{Any(value)}));
    // These four classes hold objects only in lists, and each list was filled above. An empty
    // listing therefore shows that lists are skipped, not merely that nothing was set.
    for (const auto& holder :
         std::vector<std::shared_ptr<Core::Object>>{port, robotInput, sensor, values}) {
        EXPECT_TRUE(objectFields(*holder).empty()) << holder->getTypeNames().back();
    }
}

TEST(SignalTypes, NewObjectsListUndefinedObjectsAndEmptyLists)
{
    for (const auto& listing : listingCases()) {
        SCOPED_TRACE(listing.typeNames.back());
        const auto object = listing.create();
        std::vector<std::pair<std::string, Any>> entries;
        object->extractEntriesTo(entries);
        for (const auto& [name, value] : entries) {
            const bool isObjectField =
                std::find(listing.objectFields.begin(), listing.objectFields.end(), name) !=
                listing.objectFields.end();
            // The two kinds of listing differ for an unset reference: the entry is Undefined,
            // while the object listing gives a null pointer.
            if (isObjectField) {
                EXPECT_TRUE(value.isUndefined()) << name;
            } else if (value.isArray()) {
                EXPECT_TRUE(value.asArray().empty()) << name;
            } else {
                // What remains are single values such as "name" or "type". They hold a default
                // from the start and so must not read as Undefined.
                EXPECT_FALSE(value.isUndefined()) << name;
            }
        }
    }
}

// The field operations of the bundle model-class pattern, case by case over the bundle's
// classes.
struct PatternCase {
    const char* what;
    std::function<std::shared_ptr<Core::Object>()> create;
    // The name need not be declared by the class: one row uses a differently cased name to reach a
    // dynamic field.
    std::string field;
    // Set first, when not Undefined, so that a failing set shows it leaves the field alone.
    std::function<Any()> before;
    // The values are made by functions, so each row gets new objects and no row shares state with
    // another.
    std::function<Any()> value;
    // An empty text stands for a set that must succeed, since raisedBy gives an empty text when
    // nothing is raised.
    std::string raised;
    // The field read back with getDynamic, as a description: see `describe`.
    std::string after;
};

// "U" for Undefined, "O" for an object, "[...]" for an array, numbers and texts as written.
std::string describe(const Any& value)
{
    if (value.isUndefined()) {
        return "U";
    }
    if (value.isObject()) {
        // An object Any that holds a null pointer is described like an Undefined one, so a row
        // ending in "U" accepts either form.
        return value.asObject() ? "O" : "U";
    }
    if (value.isArray()) {
        std::string text = "[";
        for (const auto& element : value.asArray()) {
            // The text starts as "[", so a length above 1 means that an element has been written
            // and a comma is due. For 3.0 and 0.5 it grows from "[" to "[3r" to "[3r,0.5r" before
            // the closing bracket.
            text += (text.size() > 1 ? "," : "") + describe(element);
        }
        return text + "]";
    }
    if (value.isReal()) {
        // The suffix keeps the kinds apart: an Int 3 stored as a real gives "3r", while one left
        // as an Int would give "3i".
        return fmt::format("{}r", value.asReal());
    }
    if (value.isInt()) {
        return fmt::format("{}i", value.asInt());
    }
    if (value.isBool()) {
        return value.asBool() ? "true" : "false";
    }
    // Whatever passed none of the tests above is read as a String.
    return value.asString();
}

TEST(SignalTypes, FieldOperationsFollowTheGeneratedPattern)
{
    const auto input = [] { return Any(std::make_shared<Physics::Signals::Input>()); };
    const auto output = [] { return Any(std::make_shared<Physics::Signals::Output>()); };
    const auto sensor = [] { return Any(std::make_shared<Sensor>()); };
    const auto none = [] { return Any(); };
    const auto robotInput = [] { return std::make_shared<RobotInput>(); };
    const auto robotOutput = [] { return std::make_shared<RobotOutput>(); };
    const auto inputSignal = [] { return std::make_shared<RobotInputSignal>(); };
    const auto outputSignal = [] { return std::make_shared<RobotOutputSignal>(); };
    const auto sensorValues = [] { return std::make_shared<SensorValues>(); };
    // The rows separate two sorts of mismatch. An object of the wrong class is stored as empty
    // without an error, while an Any of the wrong kind raises. After a raise, a single field keeps
    // its old value, but a list has already been emptied and holds the elements converted so far.
    // The joint sources {output, 2.0, output} thus end as "[O]", as the third element is not
    // reached, and sensors given a text end as "[]" although they held a sensor.
    const std::vector<PatternCase> cases = {
        {"an object of an unrelated class is stored empty", inputSignal, "target", input, sensor,
         "", "U"},
        {"an object field refuses a Real and keeps its object", outputSignal, "source", output,
         [] { return Any(1.5); }, "Any does not represent an Object", "O"},
        {"a wrong class in a list leaves an empty entry in its place", robotInput, "targets", none,
         [&] {
             return Any(std::vector<Any>{input(), output(), input()});
         },
         "", "[O,U,O]"},
        {"a value element class is tested too", sensorValues, "values", none,
         [] {
             return Any(std::vector<Any>{Any(std::make_shared<Physics::Signals::BoolValue>()),
                                         Any(std::make_shared<Sensor>())});
         },
         "", "[O,U]"},
        {"a list given no Array is emptied", robotOutput, "sensors",
         [&] { return Any(std::vector<Any>{sensor()}); }, [] { return Any(std::string("x")); },
         "Any does not represent an Array", "[]"},
        {"a list keeps the elements before a bad one", robotOutput, "joint_sources", none,
         [&] {
             return Any(std::vector<Any>{output(), Any(2.0), output()});
         },
         "Any does not represent an Object", "[O]"},
        {"a real list takes an Int as a real", outputSignal, "angles", none,
         [] {
             return Any(std::vector<Any>{Any(std::int64_t(3)), Any(0.5)});
         },
         "", "[3r,0.5r]"},
        {"a real list refuses a Bool", outputSignal, "torques", none,
         [] {
             return Any(std::vector<Any>{Any(1.0), Any(true)});
         },
         "Any does not represent a Real", "[1r]"},
        {"a bool list refuses an Int", inputSignal, "control_events", none,
         [] {
             return Any(std::vector<Any>{Any(true), Any(std::int64_t(0))});
         },
         "Any does not represent a Bool", "[true]"},
        {"an inherited int field refuses a Real", robotInput, "type",
         [] { return Any(std::int64_t(17)); }, [] { return Any(3.0); },
         "Any does not represent an Int", "17i"},
        {"a string field refuses an Int", sensorValues, "name",
         [] { return Any(std::string("arm")); }, [] { return Any(std::int64_t(1)); },
         "Any does not represent a String", "arm"},
        {"a name differing in case is a dynamic field", robotInput, "Targets", none,
         [&] { return Any(std::vector<Any>{input()}); }, "", "[O]"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        const auto object = testCase.create();
        const auto before = testCase.before();
        // Rows without a starting value skip this step, so the field is first touched by the set
        // under test.
        if (!before.isUndefined()) {
            object->setDynamic(testCase.field, Any(before));
        }
        EXPECT_EQ(raisedBy([&] { object->setDynamic(testCase.field, testCase.value()); }),
                  testCase.raised);
        // The field is read back after a raised error too, which is where the difference between
        // single fields and lists shows.
        EXPECT_EQ(describe(object->getDynamic(testCase.field)), testCase.after);
    }
    // The differently cased name left the declared list alone.
    const auto port = std::make_shared<RobotInput>();
    port->setDynamic("Targets", Any(std::vector<Any>{input()}));
    EXPECT_TRUE(port->targets().empty());
    // In byte order a capital T comes before "reference_id", so finding "Targets" at the end shows
    // that dynamic fields are listed after the declared ones and not sorted in among them.
    EXPECT_EQ(entryNames(*port).back(), "Targets");
}

TEST(SignalTypes, OnlyTheClassesOwnMethodTableIsConsulted)
{
    // A method entered for the base class only.
    auto& baseTable = Physics::Signals::Input::s_methods.table;
    // This is a reference to the static table of Input itself, so the entry exists for the whole
    // process until it is erased at the end of the test.
    baseTable["probe_only_in_base"] = [](Core::Object*, std::vector<Any>) { return Any(1.0); };
    const auto port = std::make_shared<RobotInput>();
    const auto own = RobotInput::s_methods.table.size();
    // Calling twice shows that a failed lookup leaves nothing behind that the second call could
    // find.
    for (int call = 0; call < 2; ++call) {
        // RobotInput derives from Input, yet the base entry is not found through it. An unknown
        // method gives Undefined and raises no error, so a caller cannot tell it from a method
        // that returned nothing.
        EXPECT_TRUE(port->callDynamic("probe_only_in_base", {}).isUndefined());
        EXPECT_TRUE(port->callDynamic("no_such_method", {}).isUndefined());
    }
    // A lookup that inserted a missing name, as operator[] on a map does, would make the table
    // grow here.
    EXPECT_EQ(RobotInput::s_methods.table.size(), own);
    // Other tests in the same process use the same table, so the probe must not stay in it.
    baseTable.erase("probe_only_in_base");
}

TEST(SignalTypes, AccessorsReturnTheStoredObjects)
{
    const auto value = std::make_shared<Physics::Signals::AngleValue>();
    const auto values = std::make_shared<SensorValues>();
    // The field is set as an array of Any and read through the typed accessor, which must give the
    // same object back and not a copy.
    values->setDynamic("values", Any(std::vector<Any>{Any(value)}));
    values->setDynamic("name", Any(std::string("wrist")));
    ASSERT_EQ(values->values().size(), 1u);
    EXPECT_EQ(values->values().front(), value);
    EXPECT_EQ(values->name(), "wrist");

    const auto sensor = std::make_shared<Sensor>();
    const auto output = std::make_shared<Physics::Signals::Output>();
    sensor->setDynamic("outputs", Any(std::vector<Any>{Any(output)}));
    sensor->setDynamic("reference_id", Any(std::string("s1")));
    EXPECT_EQ(sensor->outputs(), (std::vector<std::shared_ptr<Physics::Signals::Output>>{output}));
    EXPECT_EQ(sensor->reference_id(), "s1");

    const auto port = std::make_shared<RobotOutput>();
    port->setDynamic("sensors", Any(std::vector<Any>{Any(sensor)}));
    port->setDynamic("joint_sources", Any(std::vector<Any>{Any(output)}));
    // The same output is given twice and both entries stay, so a list keeps duplicates, unlike the
    // search for object fields by type.
    port->setDynamic("object_sources", Any(std::vector<Any>{Any(output), Any(output)}));
    EXPECT_EQ(port->sensors(), (std::vector<std::shared_ptr<Sensor>>{sensor}));
    EXPECT_EQ(port->joint_sources().size(), 1u);
    EXPECT_EQ(port->object_sources().size(), 2u);
}

} // namespace
} // namespace velmora::Robotics::Signals
