// The signal natives through the registry and through their class functions: what each create,
// from_ and as_ entry makes or reads for every value kind, the messages of a value of another
// kind, argument conversion (kinds, order, counts) and vectors held by their pointer.

#include "PhysicsTestSupport.h"

#include "velmora/Math/Quat.h"
#include "velmora/Math/Vec3.h"
#include "velmora/Physics/Signals/AngleValue.h"
#include "velmora/Physics/Signals/Output.h"
#include "velmora/Physics/Signals/Position3DValue.h"
#include "velmora/Physics/Signals/RealInputSignal.h"
#include "velmora/Physics/Signals/ValueOutputSignal.h"

#include <gtest/gtest.h>

namespace velmora::Physics {
namespace {

using Core::Any;
using test::raised;

// Drives the signal values and signals mostly as a script would: a static function is called by
// key with Any arguments, and the object it returns is read through getDynamic and callDynamic. A
// table with one row per value kind feeds the broad tests, while the others use short case lists
// of their own. The fixture supplies the registry, one vector and one output that the cases share.
// The last test calls the typed class functions directly, where null pointers can be passed and no
// Any conversion takes part.
constexpr const char* signals = "Physics::Signals::";
// Both prefixes are plain character pointers. This one is wrapped in std::string wherever a
// literal follows, because two such pointers cannot be added; the shorter prefix is followed by a
// std::string and needs no wrapping.
constexpr const char* valueOutputSignal = "Physics::Signals::ValueOutputSignal";

// One value kind: its suffix, its value class, an argument its create takes and the value the
// made object then holds (for a vector kind the very vector object).
struct Kind {
    // Completes the names from_ and as_, as in from_angle and as_angle.
    std::string suffix;
    // Used with the key prefix to call create, and with velmora:: in front of that to compare the
    // last type name.
    std::string valueClass;
    Any argument;
    // Differs from the argument for the real kinds only, where an Int 3 goes in and a Real 3.0
    // comes out.
    Any expected;
    // Read back by as_real, by as_vec3, or by neither.
    std::string plainRead;
};

// Gives 18 rows: eight real kinds, eight vector kinds, bool and int. The caller passes the vector
// in so that it can compare what comes back with the same object.
std::vector<Kind> kinds(const std::shared_ptr<Math::Vec3>& vector)
{
    std::vector<Kind> rows;
    for (const auto& [suffix, valueClass] : std::vector<std::pair<std::string, std::string>>{
             {"angle", "AngleValue"},
             {"angular_velocity_1d", "AngularVelocity1DValue"},
             {"distance", "DistanceValue"},
             {"duration", "DurationValue"},
             {"force_1d", "Force1DValue"},
             {"fraction", "FractionValue"},
             {"torque_1d", "Torque1DValue"},
             {"velocity_1d", "Velocity1DValue"}}) {
        // An Int is read as a real.
        rows.push_back({suffix, valueClass, Any(std::int64_t{3}), Any(3.0), "as_real"});
    }
    for (const auto& [suffix, valueClass] : std::vector<std::pair<std::string, std::string>>{
             {"acceleration_3d", "Acceleration3DValue"},
             {"angular_acceleration_3d", "AngularAcceleration3DValue"},
             {"angular_velocity_3d", "AngularVelocity3DValue"},
             {"force_3d", "Force3DValue"},
             {"position_3d", "Position3DValue"},
             {"rpy", "RPYvalue"},
             {"torque_3d", "Torque3DValue"},
             {"velocity_3d", "Velocity3DValue"}}) {
        // One pointer serves as argument and expectation, so the row asks for the vector that was
        // passed in.
        rows.push_back({suffix, valueClass, Any(vector), Any(vector), "as_vec3"});
    }
    // Bool and int have an empty plainRead: neither as_real nor as_vec3 applies to them, and
    // is_real must answer false.
    rows.push_back({"bool", "BoolValue", Any(true), Any(true), ""});
    rows.push_back({"int", "IntValue", Any(std::int64_t{-7}), Any(std::int64_t{-7}), ""});
    return rows;
}

// GoogleTest builds a new fixture for each test, so a test may change the shared vector without
// affecting another.
class SignalNatives : public ::testing::Test {
protected:
    // Makes the value through its factory, not through create, because RealValue, Vec3Value and
    // Value have no create key. The value is never given content, so the result suits tests that
    // depend on the value's class alone.
    std::shared_ptr<Core::Object> signalHolding(const std::string& valueClass) const
    {
        return m_registry
            .call(std::string(valueOutputSignal) + "::create",
                  {Any(m_registry.make(signals + valueClass)), Any(m_output)})
            .asObject();
    }

    // Must stay declared before m_output: members are initialised in declaration order, and
    // m_output is made by this registry.
    test::Registry m_registry;
    std::shared_ptr<Math::Vec3> m_vector = Math::Vec3::from_xyz(1, 2, 3);
    std::shared_ptr<Core::Object> m_output = m_registry.make("Physics::Signals::Output");
};

// Takes each kind along two routes, first create on the value class and then from_ on the signal,
// and expects the same content from both. For angle, the Int 3 must read as 3.0 from the value's
// field, from as_angle and from as_real.
TEST_F(SignalNatives, CreateFromAndAsForEveryKind)
{
    for (const auto& kind : kinds(m_vector)) {
        SCOPED_TRACE(kind.suffix);
        const auto value = m_registry.call(signals + kind.valueClass + "::create", {kind.argument});
        ASSERT_TRUE(value.isObject());
        // Type names run from the root to the class itself, so the last one tells which class was
        // really made.
        EXPECT_EQ(value.asObject()->getTypeNames().back(),
                  "velmora::Physics::Signals::" + kind.valueClass);
        EXPECT_EQ(value.asObject()->getDynamic("value"), kind.expected);

        const auto signal = m_registry
                                .call(std::string(valueOutputSignal) + "::from_" + kind.suffix,
                                      {kind.argument, Any(m_output)})
                                .asObject();
        ASSERT_TRUE(signal);
        EXPECT_EQ(signal->getTypeNames().back(), "velmora::Physics::Signals::ValueOutputSignal");
        EXPECT_EQ(signal->getDynamic("source"), Any(m_output));
        const auto held = signal->getDynamic("value").asObject();
        ASSERT_TRUE(held);
        EXPECT_EQ(held->getTypeNames().back(), "velmora::Physics::Signals::" + kind.valueClass);
        EXPECT_EQ(signal->callDynamic("as_" + kind.suffix, {}), kind.expected);
        // True for exactly the eight real kinds, whose rows name as_real as the plain read.
        EXPECT_EQ(signal->callDynamic("is_real", {}), Any(kind.plainRead == "as_real"));
        if (!kind.plainRead.empty()) {
            EXPECT_EQ(signal->callDynamic(kind.plainRead, {}), kind.expected);
        }
    }
}

// The message names the class the method wanted, not the one held, and writes it as the factory
// key without velmora::. Kinds with the same sort of content are still told apart: as_duration
// refuses a FractionValue, and as_rpy refuses a Position3DValue.
TEST_F(SignalNatives, AsOfAnotherKindNamesTheFactoryKey)
{
    struct Case {
        std::string method;
        std::string heldClass;
        std::string expectedClass;
    };
    std::vector<Case> cases = {
        {"as_real", "BoolValue", "RealValue"},
        {"as_vec3", "RealValue", "Vec3Value"},
        {"as_angle", "RealValue", "AngleValue"},
        {"as_int", "BoolValue", "IntValue"},
        {"as_bool", "IntValue", "BoolValue"},
        {"as_rpy", "Position3DValue", "RPYvalue"},
        {"as_position_3d", "Vec3Value", "Position3DValue"},
        {"as_duration", "FractionValue", "DurationValue"},
    };
    for (const auto& kind : kinds(m_vector)) {
        // Every kind's read of a plain value, and of no value at all.
        cases.push_back({"as_" + kind.suffix, "Value", kind.valueClass});
        // An empty class name marks a signal that holds no value; it must raise the same message
        // as a value of the wrong class.
        cases.push_back({"as_" + kind.suffix, "", kind.valueClass});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " on " + c.heldClass);
        // The signal straight from its factory has had no value put into it, which gives the case
        // without a value.
        const auto signal =
            c.heldClass.empty() ? m_registry.make(valueOutputSignal) : signalHolding(c.heldClass);
        // A read that raises nothing gives an empty string from raised, so it fails here against
        // the full message.
        EXPECT_EQ(raised([&] { signal->callDynamic(c.method, {}); }),
                  "Value is not a Physics::Signals::" + c.expectedClass + "!");
    }
}

// An IntValue is not real, although an Int argument is accepted where a Real is wanted. Without a
// value the answer is false, whereas the as_ reads raise.
TEST_F(SignalNatives, IsRealForEveryRealKindOnly)
{
    std::vector<std::pair<std::string, bool>> cases = {{"RealValue", true},
                                                       {"BoolValue", false},
                                                       {"IntValue", false},
                                                       {"Vec3Value", false},
                                                       {"Value", false}};
    for (const auto& kind : kinds(m_vector)) {
        cases.emplace_back(kind.valueClass, kind.plainRead == "as_real");
    }
    for (const auto& [valueClass, real] : cases) {
        EXPECT_EQ(signalHolding(valueClass)->callDynamic("is_real", {}), Any(real)) << valueClass;
    }
    EXPECT_EQ(m_registry.make(valueOutputSignal)->callDynamic("is_real", {}), Any(false));
}

TEST_F(SignalNatives, VectorsAreHeldNotCopied)
{
    const auto value =
        m_registry.call("Physics::Signals::Position3DValue::create", {Any(m_vector)}).asObject();
    const auto other =
        m_registry.call("Physics::Signals::Position3DValue::create", {Any(m_vector)}).asObject();
    // The vector is changed after both values were made. Reading 9.0 through the first shows that
    // it shares the object; a copy would still give 1.
    m_vector->setDynamic("x", Any(9.0));
    EXPECT_EQ(value->getDynamic("value").asObject()->getDynamic("x"), Any(9.0));
    EXPECT_EQ(other->getDynamic("value"), Any(m_vector));

    // The typed create needs a Signals::Value pointer, so the generic object is cast first. No
    // source is needed for reading the value back.
    const auto signal = Signals::ValueOutputSignal::create(
        std::dynamic_pointer_cast<Signals::Value>(value), nullptr);
    EXPECT_EQ(signal->as_vec3(), m_vector);
    EXPECT_EQ(signal->as_position_3d(), m_vector);

    const auto input = m_registry.make("Physics::Signals::Input");
    const auto vectorSignal =
        m_registry.call("Physics::Signals::Vec3InputSignal::create", {Any(m_vector), Any(input)});
    EXPECT_EQ(vectorSignal.asObject()->getDynamic("value"), Any(m_vector));
}

// An argument that is an object of an unsuitable class raises nothing and leaves the field
// undefined. An argument that is no object at all is refused instead, as the test of wrong kinds
// shows.
TEST_F(SignalNatives, ObjectsOfAnotherClassLeaveTheFieldEmpty)
{
    const auto quat = Math::Quat::from_xyzw(0, 0, 0, 1);
    const auto value =
        m_registry.call("Physics::Signals::Acceleration3DValue::create", {Any(quat)}).asObject();
    EXPECT_EQ(value->getDynamic("value"), Any::Undefined);
    const auto signal =
        m_registry.call(std::string(valueOutputSignal) + "::create", {Any(value), Any(m_output)})
            .asObject();
    // The signal does hold an Acceleration3DValue, so the class check passes and the empty content
    // comes back as Undefined, not as the message about a wrong value.
    EXPECT_EQ(signal->callDynamic("as_acceleration_3d", {}), Any::Undefined);
    EXPECT_EQ(signal->callDynamic("as_vec3", {}), Any::Undefined);

    // A vector where a value belongs: the signal holds no value.
    const auto empty =
        m_registry.call(std::string(valueOutputSignal) + "::create", {Any(m_vector), Any(m_output)})
            .asObject();
    EXPECT_EQ(empty->getDynamic("value"), Any::Undefined);
    EXPECT_EQ(empty->getDynamic("source"), Any(m_output));
    EXPECT_EQ(empty->callDynamic("is_real", {}), Any(false));

    // An output where an input belongs, and an input where an output belongs.
    const auto input = m_registry.make("Physics::Signals::AngleInput");
    const auto toOutput =
        m_registry.call("Physics::Signals::BoolInputSignal::create", {Any(true), Any(m_output)});
    EXPECT_EQ(toOutput.asObject()->getDynamic("target"), Any::Undefined);
    const auto fromInput =
        m_registry.call(std::string(valueOutputSignal) + "::from_bool", {Any(true), Any(input)});
    EXPECT_EQ(fromInput.asObject()->getDynamic("source"), Any::Undefined);
}

TEST_F(SignalNatives, InputSignalCreates)
{
    const auto input = m_registry.make("Physics::Signals::Torque1DInput");
    // A weak pointer does not keep the input alive, so input has to stay in scope while the
    // signals are made and compared.
    const std::weak_ptr<Core::Object> reference = input;
    struct Case {
        std::string signalClass;
        Any value;
        Any expected;
    };
    const Case cases[] = {
        {"BoolInputSignal", Any(true), Any(true)},
        {"IntInputSignal", Any(std::int64_t{5}), Any(std::int64_t{5})},
        {"RealInputSignal", Any(std::int64_t{2}), Any(2.0)},
        {"Vec3InputSignal", Any(m_vector), Any(m_vector)},
    };
    for (const auto& c : cases) {
        // The target given by reference is resolved to its object.
        const auto signal =
            m_registry.call(signals + c.signalClass + "::create", {c.value, Any(reference)})
                .asObject();
        ASSERT_TRUE(signal) << c.signalClass;
        EXPECT_EQ(signal->getTypeNames().back(), "velmora::Physics::Signals::" + c.signalClass);
        EXPECT_EQ(signal->getDynamic("value"), c.expected) << c.signalClass;
        EXPECT_EQ(signal->getDynamic("target"), Any(input)) << c.signalClass;
    }
    // A direct call takes a typed target, hence the cast from the generic object; 0.25 is exact in
    // binary, so plain equality holds.
    const auto direct =
        Signals::RealInputSignal::create(0.25, std::dynamic_pointer_cast<Signals::Input>(input));
    EXPECT_EQ(direct->value(), 0.25);
    EXPECT_EQ(direct->target(), input);
}

// Conversion is strict: 3.0 is no Int, the text "3" is no Real, and 1 is no Bool. Undefined is
// refused where an object is wanted. The rows with two wrong arguments settle the order: for
// from_angle, converting the text first would have complained about a Real.
TEST_F(SignalNatives, ArgumentsOfTheWrongKind)
{
    struct Case {
        std::string key;
        std::vector<Any> arguments;
        std::string message;
    };
    const auto output = Any(m_output);
    const std::string from = std::string(valueOutputSignal) + "::from_";
    const Case cases[] = {
        {"Physics::Signals::IntValue::create", {Any(3.0)}, "Any does not represent an Int"},
        {"Physics::Signals::AngleValue::create", {Any("3")}, "Any does not represent a Real"},
        {"Physics::Signals::BoolValue::create",
         {Any(std::int64_t{1})},
         "Any does not represent a Bool"},
        {"Physics::Signals::RPYvalue::create", {Any(1.0)}, "Any does not represent an Object"},
        {"Physics::Signals::RPYvalue::create",
         {Any::Undefined},
         "Any does not represent an Object"},
        {from + "int", {Any(1.5), output}, "Any does not represent an Int"},
        {from + "bool", {Any(std::int64_t{1}), output}, "Any does not represent a Bool"},
        // The second argument is converted first: both wrong, its error is the one raised.
        {from + "angle", {Any("x"), Any(std::int64_t{1})}, "Any does not represent an Object"},
        {"Physics::Signals::RealInputSignal::create",
         {Any("x"), Any(2.0)},
         "Any does not represent an Object"},
        {std::string(valueOutputSignal) + "::create",
         {Any(1.0), Any(true)},
         "Any does not represent an Object"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(raised([&] { m_registry.call(c.key, c.arguments); }), c.message) << c.key;
    }
}

// The count error starts with the full key and gives the number needed and the number received.
// Surplus arguments go unread whatever their kind, both for static functions and for methods that
// take none.
TEST_F(SignalNatives, TooFewArgumentsRaiseAndMoreAreIgnored)
{
    const std::string angle = "Physics::Signals::AngleValue::create";
    const std::string fromBool = std::string(valueOutputSignal) + "::from_bool";
    EXPECT_EQ(raised([&] { m_registry.call(angle, {}); }),
              angle + " expects at least 1 arguments, got 0");
    EXPECT_EQ(raised([&] { m_registry.call(fromBool, {Any(true)}); }),
              fromBool + " expects at least 2 arguments, got 1");

    const auto value = m_registry.call(angle, {Any(0.5), Any("ignored"), Any::Undefined});
    EXPECT_EQ(value.asObject()->getDynamic("value"), Any(0.5));
    const auto signal = m_registry.call(fromBool, {Any(true), Any(m_output), Any(1.0)}).asObject();
    EXPECT_EQ(signal->callDynamic("as_bool", {Any("ignored")}), Any(true));
    EXPECT_EQ(signal->callDynamic("is_real", {Any(1.0), Any(2.0)}), Any(false));
}

// The same rules hold without the registry: a torque of 2.5 reads back as torque and as real, and
// reading it as an angle raises the same message. A null output is accepted by from_int and
// from_bool.
TEST_F(SignalNatives, ClassFunctionsForDirectCallers)
{
    const auto output = std::dynamic_pointer_cast<Signals::Output>(m_output);
    const auto signal = Signals::ValueOutputSignal::from_torque_1d(2.5, output);
    EXPECT_EQ(signal->source(), output);
    EXPECT_EQ(signal->as_torque_1d(), 2.5);
    EXPECT_EQ(signal->as_real(), 2.5);
    EXPECT_TRUE(signal->is_real());
    EXPECT_EQ(raised([&] { signal->as_angle(); }), "Value is not a Physics::Signals::AngleValue!");

    const auto angle = Signals::AngleValue::create(0.5);
    EXPECT_EQ(Signals::ValueOutputSignal::create(angle, output)->as_real(), 0.5);
    EXPECT_EQ(Signals::ValueOutputSignal::from_int(4, nullptr)->as_int(), 4);
    EXPECT_FALSE(Signals::ValueOutputSignal::from_bool(false, nullptr)->as_bool());
    EXPECT_EQ(Signals::Position3DValue::create(m_vector)->value(), m_vector);
}

} // namespace
} // namespace velmora::Physics
