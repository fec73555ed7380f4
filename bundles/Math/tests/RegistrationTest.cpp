// The Math registration: every key of the four registry maps and of the five method tables,
// the counts a fresh context holds, a second registration changing nothing, and the glue of the
// natives (argument kinds, result kinds, the aliased Euler key).

#include "velmora/Math/Math.h"

#include "velmora/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::Math {
namespace {

using Core::Any;
using Core::Registry;

// A key is the bundle name and the class name. A new class needs an entry here and a higher
// factory count in expectRegistered.
const std::vector<std::string> factoryKeys = {
    "Math::AffineTransform", "Math::Functions", "Math::Line", "Math::Matrix3x3",
    "Math::Matrix4x4",       "Math::Quat",      "Math::Vec2", "Math::Vec3",
};

// Assembles the keys in three groups: 26 written out, 18 scalar and list functions, and 24 Euler
// orders, which make the 68 that expectRegistered demands. from_euler_angles_ordered is not in the
// list, so registering it would break the count.
std::vector<std::string> staticKeys()
{
    std::vector<std::string> keys = {
        "Math::AffineTransform::create",
        "Math::AffineTransform::from",
        "Math::AffineTransform::from_axes",
        "Math::AffineTransform::inverse_of",
        "Math::Line::from_points",
        "Math::Matrix3x3::from_row_major",
        "Math::Matrix3x3::from_rows",
        "Math::Matrix3x3::from_columns",
        "Math::Matrix3x3::diag",
        "Math::Matrix4x4::from_row_major",
        "Math::Matrix4x4::from_rows",
        "Math::Matrix4x4::from_columns",
        "Math::Matrix4x4::from_vec3_quat",
        "Math::Quat::angle_axis",
        "Math::Quat::from_to",
        "Math::Quat::normal",
        "Math::Quat::from_xyzw",
        "Math::Quat::from_euler_angles",
        "Math::Vec2::X_AXIS",
        "Math::Vec2::Y_AXIS",
        "Math::Vec2::from_xy",
        "Math::Vec3::X_AXIS",
        "Math::Vec3::Y_AXIS",
        "Math::Vec3::Z_AXIS",
        "Math::Vec3::from_xyz",
        "Math::Vec3::angle_between_vectors",
    };
    for (const char* name :
         {"sin", "cos", "tan", "arcsin", "arccos", "arctan", "arctan2", "sqrt", "pow", "mean",
          "median", "harmonic_mean", "min", "max", "sum", "equals_approx", "inf", "neg_inf"}) {
        keys.push_back(std::string("Math::Functions::") + name);
    }
    // The same 24 names as in the quaternion tests, static orders first and then the rotating
    // ones.
    for (const char* order : {"xyzs", "xyxs", "xzys", "xzxs", "yzxs", "yzys", "yxzs", "yxys",
                              "zxys", "zxzs", "zyxs", "zyzs", "zyxr", "xyxr", "yzxr", "xzxr",
                              "xzyr", "yzyr", "zxyr", "yxyr", "yxzr", "zxzr", "xyzr", "zyzr"}) {
        keys.push_back(std::string("Math::Quat::from_euler_angles_") + order);
    }
    return keys;
}

// A key holds the operator, the left type and the right type, in that order. Scaling by a Real
// therefore needs two entries, one for each side, while division has the Real on the right alone.
// There are 27 entries, matching the count in expectRegistered.
const std::vector<std::string> binaryOperatorKeys = {
    "Math::operator_*::Math.AffineTransform::Math.AffineTransform",
    "Math::operator_+::Math.Matrix3x3::Math.Matrix3x3",
    "Math::operator_-::Math.Matrix3x3::Math.Matrix3x3",
    "Math::operator_*::Math.Matrix3x3::Math.Matrix3x3",
    "Math::operator_*::Math.Matrix3x3::Math.Vec3",
    "Math::operator_+::Math.Matrix4x4::Math.Matrix4x4",
    "Math::operator_-::Math.Matrix4x4::Math.Matrix4x4",
    "Math::operator_*::Math.Matrix4x4::Math.Matrix4x4",
    "Math::operator_*::Math.Quat::Real",
    "Math::operator_*::Real::Math.Quat",
    "Math::operator_*::Math.Quat::Math.Quat",
    "Math::operator_/::Math.Quat::Real",
    "Math::operator_/::Math.Quat::Math.Quat",
    "Math::operator_+::Math.Quat::Math.Quat",
    "Math::operator_-::Math.Quat::Math.Quat",
    "Math::operator_+::Math.Vec2::Math.Vec2",
    "Math::operator_-::Math.Vec2::Math.Vec2",
    "Math::operator_*::Real::Math.Vec2",
    "Math::operator_*::Math.Vec2::Real",
    "Math::operator_*::Math.Vec2::Math.Vec2",
    "Math::operator_/::Math.Vec2::Real",
    "Math::operator_+::Math.Vec3::Math.Vec3",
    "Math::operator_-::Math.Vec3::Math.Vec3",
    "Math::operator_*::Real::Math.Vec3",
    "Math::operator_*::Math.Vec3::Real",
    "Math::operator_*::Math.Vec3::Math.Vec3",
    "Math::operator_/::Math.Vec3::Real",
};

const std::vector<std::string> unaryOperatorKeys = {
    "Math::operator_-::Math.Quat",
    "Math::operator_-::Math.Vec2",
    "Math::operator_-::Math.Vec3",
};

// Points at the table owned by the class, not at a copy, so the tests see changes that a later
// registration makes.
struct MethodTableCase {
    const Core::MethodTable* table;
    std::vector<std::string> names;
};

std::vector<MethodTableCase> methodTables()
{
    // The last three classes are listed with no names on purpose: the size check then requires
    // their tables to be empty, and a method added to one of them fails until it is listed.
    return {
        {&AffineTransform::s_methods.table,
         {"inverse", "transform_vec3_point", "transform_vec3_vector"}},
        {&Matrix4x4::s_methods.table,
         {"transpose", "copy", "get_affine_translation", "get_affine_rotation"}},
        {&Quat::s_methods.table, {"rotate", "conj", "inverse"}},
        {&Vec2::s_methods.table, {"length", "normal", "dot"}},
        {&Vec3::s_methods.table,
         {"length", "normal", "dot", "cross", "get_orthogonal_unit_vector"}},
        {&Functions::s_methods.table, {}},
        {&Line::s_methods.table, {}},
        {&Matrix3x3::s_methods.table, {}},
    };
}

// Checks counts as well as keys, because lookups find a missing key but not an extra one. The
// expectations do not stop at the first failure, so one run lists whatever is missing.
void expectRegistered(const Registry& context)
{
    EXPECT_EQ(context.getTypeFactoryCount(), 8u);
    EXPECT_EQ(context.getStaticFunctionCount(), 68u);
    EXPECT_EQ(context.getBinaryOperatorCount(), 27u);
    EXPECT_EQ(context.getUnaryOperatorCount(), 3u);
    for (const auto& key : factoryKeys) {
        EXPECT_NE(context.findTypeFactory(key), nullptr) << key;
    }
    const auto statics = staticKeys();
    // Checks the test's own list: a key dropped from it would otherwise go unnoticed while the
    // registry count stayed right.
    EXPECT_EQ(statics.size(), 68u);
    for (const auto& key : statics) {
        EXPECT_NE(context.findStaticFunction(key), nullptr) << key;
    }
    for (const auto& key : binaryOperatorKeys) {
        EXPECT_NE(context.findBinaryOperator(key), nullptr) << key;
    }
    for (const auto& key : unaryOperatorKeys) {
        EXPECT_NE(context.findUnaryOperator(key), nullptr) << key;
    }
    for (const auto& c : methodTables()) {
        // Size and names together pin the table: with an equal size and all the names present,
        // there is no room for another method.
        EXPECT_EQ(c.table->size(), c.names.size());
        for (const auto& name : c.names) {
            EXPECT_EQ(c.table->count(name), 1u) << name;
        }
    }
}

TEST(MathRegistration, FreshContextHoldsEveryKey)
{
    Registry context;
    // The registry is empty until this call, so the counts are those of the Math bundle by itself.
    registerBundle(context);
    expectRegistered(context);
}

TEST(MathRegistration, SecondContextChangesNoCountOrTable)
{
    Registry first;
    registerBundle(first);
    // Holds copies by value, taken after the first registration. Pointers would compare the tables
    // with themselves later.
    std::vector<Core::MethodTable> before;
    for (const auto& c : methodTables()) {
        before.push_back(*c.table);
    }
    Registry second;
    registerBundle(second);
    // The repeated call on the same registry must overwrite or skip its keys, not add to them.
    registerBundle(second);
    // The first registry is checked again after the others were filled, to show that they share no
    // maps.
    expectRegistered(first);
    expectRegistered(second);
    const auto tables = methodTables();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        // The method tables belong to the classes and are shared by all registries, so a repeated
        // registration could alter them. Comparing by index works because methodTables returns its
        // rows in a fixed order.
        EXPECT_EQ(*tables[i].table, before[i]);
    }
}

TEST(MathRegistration, PlainEulerKeyIsTheNativeOfXyzs)
{
    Registry context;
    registerBundle(context);
    const auto plain = context.findStaticFunction("Math::Quat::from_euler_angles");
    // The function is called below, so a null result has to stop the test here.
    ASSERT_NE(plain, nullptr);
    // Both keys must hold the same function, not two that happen to agree.
    EXPECT_EQ(plain, context.findStaticFunction("Math::Quat::from_euler_angles_xyzs"));
    // Three different angles, so an argument passed in the wrong place would change the result.
    const auto q = plain({Any(0.3), Any(-0.7), Any(1.1)}).asObject();
    const auto expected = Quat::from_euler_angles_xyzs(0.3, -0.7, 1.1);
    EXPECT_EQ(q->getDynamic("x"), Any(expected->x()));
    EXPECT_EQ(q->getDynamic("w"), Any(expected->w()));
}

// Calls natives by key, as wrapped values in and out. This tests the conversion around the
// kernels, not the arithmetic, which the kernel tests cover.
class MathNatives : public ::testing::Test {
protected:
    MathNatives() { registerBundle(m_context); }

    Any callStatic(const std::string& key, std::vector<Any> arguments) const
    {
        const auto function = m_context.findStaticFunction(key);
        // ASSERT_NE cannot be used here, because it returns without a value and this function
        // returns an Any.
        EXPECT_NE(function, nullptr) << key;
        return function(std::move(arguments));
    }

    Any callBinary(const std::string& key, Any left, Any right) const
    {
        const auto function = m_context.findBinaryOperator(key);
        EXPECT_NE(function, nullptr) << key;
        return function(std::move(left), std::move(right));
    }

    // Creates the vector through the registered native, so the tests here use objects made the
    // same way as those from model text.
    Any vec3(double x, double y, double z) const
    {
        return callStatic("Math::Vec3::from_xyz", {Any(x), Any(y), Any(z)});
    }

    Registry m_context;
};

TEST_F(MathNatives, IntArgumentsAreReadAsReals)
{
    // The integers must be converted on the way in: the components read back equal Any(1.0) and
    // Any(3.0).
    const auto v = callStatic("Math::Vec3::from_xyz",
                              {Any(std::int64_t{1}), Any(std::int64_t{2}), Any(std::int64_t{3})});
    ASSERT_TRUE(v.isObject());
    EXPECT_EQ(v.asObject()->getTypeNames().back(), "velmora::Math::Vec3");
    EXPECT_EQ(v.asObject()->getDynamic("x"), Any(1.0));
    EXPECT_EQ(v.asObject()->getDynamic("z"), Any(3.0));

    const auto q = callStatic("Math::Quat::from_xyzw", {Any(1.0), Any(2.0), Any(3.0), Any(4.0)});
    // The operator is registered for a Real on the left, and an Int has to be accepted there as
    // well: w becomes 2 * 4 = 8.
    const auto scaled = callBinary("Math::operator_*::Real::Math.Quat", Any(std::int64_t{2}), q);
    EXPECT_EQ(scaled.asObject()->getDynamic("x"), Any(2.0));
    EXPECT_EQ(scaled.asObject()->getDynamic("w"), Any(8.0));
}

TEST_F(MathNatives, ResultKinds)
{
    // The product of two vectors is a plain number, 4 + 10 + 18 = 32, not an object.
    EXPECT_EQ(callBinary("Math::operator_*::Math.Vec3::Math.Vec3", vec3(1, 2, 3), vec3(4, 5, 6)),
              Any(32.0));
    const auto a = callStatic("Math::Vec2::from_xy", {Any(1.0), Any(2.0)});
    const auto b = callStatic("Math::Vec2::from_xy", {Any(3.0), Any(4.0)});
    EXPECT_EQ(callBinary("Math::operator_*::Math.Vec2::Math.Vec2", a, b), Any(11.0));
    EXPECT_EQ(callStatic("Math::Functions::equals_approx", {Any(1.0), Any(1.0)}), Any(true));
    EXPECT_TRUE(callStatic("Math::Functions::sin", {Any(0.5)}).isReal());
    EXPECT_TRUE(callStatic("Math::Functions::inf", {}).isReal());
    // The list mixes Real and Int elements, and they are converted one by one. The result is the
    // middle element by position, the Int 1, returned as a Real.
    EXPECT_EQ(callStatic("Math::Functions::median",
                         {Any(std::vector<Any>{Any(3.0), Any(std::int64_t{1}), Any(2.0)})}),
              Any(1.0));
}

TEST_F(MathNatives, ArgumentsOfTheWrongKindRaiseTheAccessorError)
{
    struct Case {
        std::string key;
        std::vector<Any> arguments;
        std::string expected;
    };
    // The first row has a valid element before the wrong one, so the conversion must check the
    // whole list. The second passes a number where a list is expected. The messages come from
    // reading the value and do not name the native, which is why the key is added to the failure
    // output.
    const Case cases[] = {
        {"Math::Functions::sum",
         {Any(std::vector<Any>{Any(1.0), Any("text")})},
         "Any does not represent a Real"},
        {"Math::Functions::mean", {Any(1.0)}, "Any does not represent an Array"},
    };
    for (const auto& c : cases) {
        try {
            callStatic(c.key, c.arguments);
            ADD_FAILURE() << c.key;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.expected) << c.key;
        }
    }
}

// Looking the operator up by key skips the choice by operand type, so a Quat can be handed to the
// Vec3 addition. The glue must turn the object of the wrong class into an empty pointer, which the
// kernel then reports like a missing operand.
TEST_F(MathNatives, ObjectOfAnotherClassReachesTheKernelEmpty)
{
    const auto q = callStatic("Math::Quat::from_xyzw", {Any(0.0), Any(0.0), Any(0.0), Any(1.0)});
    try {
        callBinary("Math::operator_+::Math.Vec3::Math.Vec3", vec3(1, 2, 3), q);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "velmora::Math::operator+(Vec3,Vec3): the right operand is missing");
    }
}

TEST_F(MathNatives, MethodsThroughCallDynamic)
{
    const auto v = vec3(1, 0, 0).asObject();
    // Crossing x with y gives z. Swapped operands would give -1.
    const auto cross = v->callDynamic("cross", {vec3(0, 1, 0)});
    EXPECT_EQ(cross.asObject()->getDynamic("z"), Any(1.0));
    EXPECT_EQ(v->callDynamic("length", {}), Any(1.0));
    const auto w = callStatic("Math::Vec2::from_xy", {Any(1.0), Any(0.0)}).asObject();
    // Vec2 has no cross in its method table. Calling an unknown method gives an undefined value
    // and does not throw.
    EXPECT_TRUE(w->callDynamic("cross", {vec3(0, 1, 0)}).isUndefined());
}

} // namespace
} // namespace velmora::Math
