// The bundle's natives: the inertia tensor and the two world-transform methods of System, through
// the registry and model text, with the errors of arguments of the wrong kind.

#include "SystemTestSupport.h"

#include "velmora/LogCapture.h"

#include <gmock/gmock.h>

#include <stdexcept>

namespace velmora::Physics3D {
namespace {

using Core::Any;
using test::hold;
using test::makeTransform;
using test::objectValue;
using test::rigidBody;

// Calls the native functions in three ways, by registry key, from model text and by name with
// callDynamic, and compares the resulting numbers and the exact error texts. Tensor results are
// flattened by rowMajor, so a whole matrix is compared in one step. The transform tests build
// small systems by hand and give each a shift along a different axis, so a result shows which
// owners contributed. Since messages are matched in full, rewording an error or changing the order
// of argument conversion breaks these tests.
constexpr const char* tensorKey = "Physics3D::Bodies::Inertia::symmetric_tensor";

// An object that is not a Matrix3x3 gives an empty vector, so the caller's comparison fails with a
// readable message instead of dereferencing null.
std::vector<double> rowMajor(const Any& value)
{
    const auto m = std::dynamic_pointer_cast<Math::Matrix3x3>(value.asObject());
    if (!m) {
        return {};
    }
    return {m->e00(), m->e01(), m->e02(), m->e10(), m->e11(),
            m->e12(), m->e20(), m->e21(), m->e22()};
}

class Natives : public ::testing::Test {
protected:
    // Looks the function up by key on each call and passes the arguments on as they are, so
    // exceptions from the native reach the test. The lookup uses EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    Any tensor(std::vector<Any> arguments)
    {
        const auto function = m_bundles.registry().findStaticFunction(tensorKey);
        EXPECT_TRUE(function);
        return function(std::move(arguments));
    }

    Testing::BundleContext m_bundles;
};

TEST_F(Natives, SymmetricTensorFromTheDiagonalAndThreeElements)
{
    const auto d = objectValue(Math::Vec3::from_xyz(1, 2, 3));
    // The diagonal 1, 2, 3 lands at positions 0, 4 and 8. The 4 fills e01 and e10, the 5 fills e02
    // and e20, and the 6 fills e12 and e21.
    const std::vector<double> expected = {1, 4, 5, 4, 2, 6, 5, 6, 3};
    EXPECT_EQ(rowMajor(tensor({d, Any(4.0), Any(5.0), Any(6.0)})), expected);
    // Integers are accepted in place of reals and give the same matrix.
    EXPECT_EQ(rowMajor(tensor({d, Any(std::int64_t{4}), Any(5.0), Any(std::int64_t{6})})),
              expected);
    // Arguments beyond the four are not read.
    EXPECT_EQ(rowMajor(tensor({d, Any(4.0), Any(5.0), Any(6.0), Any(std::string("x"))})), expected);
}

TEST_F(Natives, SymmetricTensorErrorsFollowTheConversionOrder)
{
    const auto d = objectValue(Math::Vec3::from_xyz(1, 2, 3));
    const auto text = Any(std::string("x"));
    struct Case {
        const char* what;
        std::vector<Any> arguments;
        std::string message;
    };
    // The second case has two wrong arguments and must report the Real error, which shows that the
    // numbers are converted before the diagonal. A diagonal that is no object fails in the general
    // conversion, while an object of another class gets the function's own message.
    const Case cases[] = {
        {"a string third", {d, Any(1.0), text, Any(1.0)}, "Any does not represent a Real"},
        {"the fourth before the first",
         {Any(1.0), Any(1.0), Any(1.0), text},
         "Any does not represent a Real"},
        {"a number first",
         {Any(1.0), Any(1.0), Any(1.0), Any(1.0)},
         "Any does not represent an Object"},
        {"another object first",
         {objectValue(Math::Quat::from_xyzw(0, 0, 0, 1)), Any(1.0), Any(1.0), Any(1.0)},
         "Physics3D::Bodies::Inertia::symmetric_tensor expects a Math.Vec3 as its diagonal"},
        {"three arguments",
         {d, Any(1.0), Any(1.0)},
         "Physics3D::Bodies::Inertia::symmetric_tensor expects at least 4 arguments, got 3"},
    };
    for (const auto& c : cases) {
        try {
            tensor(c.arguments);
            // Reached only when the call did not raise; the case title then names the culprit.
            ADD_FAILURE() << c.what;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), c.message) << c.what;
        }
    }
}

TEST(NativesInModelText, TheTensorIsAStaticFunctionOfInertia)
{
    Testing::BundleContext bundles;
    // In model text the key is written with dots, and the integer literals 4, 5 and 6 are
    // converted as in the direct call.
    const auto root = test::loadWithoutErrors(
        bundles, "S is Physics3D.System:\n"
                 "    tensor is Math.Matrix3x3: Physics3D.Bodies.Inertia."
                 "symmetric_tensor(Math.Vec3.from_xyz(1, 2, 3), 4, 5, 6)\n");
    ASSERT_TRUE(root);
    EXPECT_EQ(rowMajor(root->getDynamic("tensor")),
              (std::vector<double>{1, 4, 5, 4, 2, 6, 5, 6, 3}));
}

TEST_F(Natives, WorldTransformMethodsTheBodysOwnersDecideNotTheSystemCalledOn)
{
    const auto outer = std::make_shared<System>();
    outer->setDynamic("local_transform", objectValue(makeTransform(1, 0, 0, nullptr)));
    const auto body = rigidBody(makeTransform(0, 2, 0, nullptr));
    // The body now belongs to outer, and other never holds it.
    hold(*outer, "body", body, outer);
    const auto other = std::make_shared<System>();
    other->setDynamic("local_transform", objectValue(makeTransform(0, 0, 9, nullptr)));

    // Called on other, the result is still (1, 2, 0): 1 from outer and 2 from the body. If the
    // called system took part, z would be 9.
    const auto world = std::dynamic_pointer_cast<Math::AffineTransform>(
        other->callDynamic("reduce_body_to_world_system_transform", {objectValue(body)})
            .asObject());
    ASSERT_TRUE(world);
    EXPECT_EQ(world->position()->x(), 1.0);
    EXPECT_EQ(world->position()->y(), 2.0);
    EXPECT_EQ(world->position()->z(), 0.0);

    // This method reports the transform of the system it is called on, and the number passed to it
    // has no effect.
    const auto own = std::dynamic_pointer_cast<Math::AffineTransform>(
        other->callDynamic("reduce_to_world_system_transform", {Any(1.0)}).asObject());
    ASSERT_TRUE(own);
    EXPECT_EQ(own->position()->z(), 9.0);
}

TEST_F(Natives, WorldTransformMethodArgumentsOfTheWrongKindRaise)
{
    const auto system = std::make_shared<System>();
    struct Case {
        const char* what;
        Any argument;
        std::string message;
    };
    // A number already fails the conversion to an object. A system and a plain Body pass that step
    // and are refused by the method itself, which requires a RigidBody.
    const Case cases[] = {
        {"a number", Any(1.0), "Any does not represent an Object"},
        {"a system", objectValue(std::make_shared<System>()),
         "Physics3D::System::reduce_body_to_world_system_transform expects a "
         "Physics3D.Bodies.RigidBody"},
        {"a plain body", objectValue(std::make_shared<Bodies::Body>()),
         "Physics3D::System::reduce_body_to_world_system_transform expects a "
         "Physics3D.Bodies.RigidBody"},
    };
    for (const auto& c : cases) {
        try {
            system->callDynamic("reduce_body_to_world_system_transform", {c.argument});
            ADD_FAILURE() << c.what;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), c.message) << c.what;
        }
    }
}

TEST(WorldTransformMethods, OnlySystemItselfAnswersThem)
{
    const auto body = objectValue(rigidBody(makeTransform(0, 0, 0, nullptr)));
    for (const auto& object : std::vector<std::shared_ptr<Core::Object>>{
             std::make_shared<StructuralComponent>(), std::make_shared<StructuralPlane>()}) {
        object->setDynamic("local_transform", objectValue(makeTransform(0, 0, 0, nullptr)));
        // The capture is created anew for each object, so it holds just the two messages of this
        // pass, and ElementsAre requires exactly these in call order.
        log::LogCapture capture;
        // An unknown method name does not raise: the call returns Undefined and logs an error.
        EXPECT_TRUE(object->callDynamic("reduce_to_world_system_transform", {}).isUndefined());
        EXPECT_TRUE(
            object->callDynamic("reduce_body_to_world_system_transform", {body}).isUndefined());
        EXPECT_THAT(capture.texts(spdlog::level::err),
                    ::testing::ElementsAre(
                        "reduce_to_world_system_transform was not found and will return "
                        "Any::Undefined",
                        "reduce_body_to_world_system_transform was not found and will return "
                        "Any::Undefined"));
    }
}

} // namespace
} // namespace velmora::Physics3D
