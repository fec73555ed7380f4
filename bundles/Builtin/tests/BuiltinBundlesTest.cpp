// The built-in entry point: natives registered, model directories after the caller's paths, and
// model text naming types of the built-in bundles loading with no bundle path of its own.

#include "velmora/BuiltinBundles.h"

#include "velmora/LoadingContext.h"
#include "velmora/Registry.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmora {
namespace {

using Testing::valueAt;

// Comparing the whole list checks the order and rules out extra paths. The expected directories
// are those of the source tree, which are chosen when the registering code lies in the build tree;
// run from an installed prefix, the comparison would fail.
TEST(BuiltinBundles, ModelDirectoriesFollowTheCallersPaths)
{
    Core::Api::VelmoraContext context({"/first", "/second"});
    registerBuiltinBundles(context);
    // After the caller's two paths comes the order of the built-in bundle list, so a bundle added
    // to or moved in that list needs the same change here.
    const std::vector<std::string> expected = {"/first",
                                               "/second",
                                               VELMORA_BUNDLE_Math_MODEL_DIR,
                                               VELMORA_BUNDLE_Physics_MODEL_DIR,
                                               VELMORA_BUNDLE_Physics1D_MODEL_DIR,
                                               VELMORA_BUNDLE_Physics3D_MODEL_DIR,
                                               VELMORA_BUNDLE_DriveTrain_MODEL_DIR,
                                               VELMORA_BUNDLE_Robotics_MODEL_DIR,
                                               VELMORA_BUNDLE_Simulation_MODEL_DIR,
                                               VELMORA_BUNDLE_Vehicles_MODEL_DIR,
                                               VELMORA_BUNDLE_Terrain_MODEL_DIR,
                                               VELMORA_BUNDLE_Visuals_MODEL_DIR,
                                               VELMORA_BUNDLE_Urdf_MODEL_DIR};
    EXPECT_EQ(context.getBundlePaths(), expected);
    const auto& registry = context.getRegistry();
    // The registry's names use "::" and leave out the leading namespace. The same type is
    // Math.Vec3 in model text and velmora::Math::Vec3 in getTypeNames.
    EXPECT_NE(registry.findTypeFactory("Math::Vec3"), nullptr);
    EXPECT_NE(registry.findTypeFactory("Physics::Signals::RPYvalue"), nullptr);
    EXPECT_NE(registry.findTypeFactory("Physics1D::Bodies::RotationalBody"), nullptr);
    EXPECT_NE(registry.findTypeFactory("Physics3D::Bodies::RigidBody"), nullptr);
    EXPECT_NE(registry.findTypeFactory("DriveTrain::GearBox"), nullptr);
    EXPECT_NE(registry.findTypeFactory("Robotics::Signals::RobotInput"), nullptr);
    // Static functions have a lookup of their own, under the type's name followed by the
    // function's.
    EXPECT_NE(registry.findStaticFunction("Robotics::Signals::SensorValues::create"), nullptr);
    EXPECT_NE(registry.findTypeFactory("Urdf::PackagePath"), nullptr);
}

// The caller gives no bundle path, so Math.Vec3 can be found just through what
// registerBuiltinBundles adds. The tests below rest on the same setup.
TEST(BuiltinBundles, MathLoadsWithoutABundlePath)
{
    Core::Api::VelmoraContext context({});
    registerBuiltinBundles(context);
    const auto root = Core::Api::loadModelFromString(
        "Use:\n    v is Math.Vec3: Math.Vec3.from_xyz(1, 2, 3)\n", std::nullopt, context);
    // A null root ends the test here, since the lines below dereference it. Reported errors merely
    // mark it as failed, so that the values are still compared.
    ASSERT_TRUE(root);
    EXPECT_FALSE(context.hasErrors());
    const auto v = root->resolveObjectPath("v");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->getTypeNames().back(), "velmora::Math::Vec3");
    // The integer 3 of the text reads back as the floating-point 3.0. As the three arguments
    // differ, z also shows that they were taken in order.
    EXPECT_EQ(v->getDynamic("z"), Core::Any(3.0));
}

TEST(BuiltinBundles, PhysicsLoadsWithoutABundlePath)
{
    Core::Api::VelmoraContext context({});
    registerBuiltinBundles(context);
    const auto root =
        Core::Api::loadModelFromString("Use:\n    speed is Physics.Signals.Velocity1DValue: "
                                       "Physics.Signals.Velocity1DValue.create(2)\n",
                                       std::nullopt, context);
    ASSERT_TRUE(root);
    EXPECT_FALSE(context.hasErrors());
    const auto speed = root->resolveObjectPath("speed");
    ASSERT_TRUE(speed);
    EXPECT_EQ(speed->getTypeNames().back(), "velmora::Physics::Signals::Velocity1DValue");
    // The argument of create arrives in the member "value", again as a floating-point number
    // although the text says 2.
    EXPECT_EQ(speed->getDynamic("value"), Core::Any(2.0));
}

TEST(BuiltinBundles, Physics1DLoadsWithoutABundlePath)
{
    Core::Api::VelmoraContext context({});
    registerBuiltinBundles(context);
    // The dotted name sets a member of a member: "inertia.inertia" is the field "inertia" of the
    // body's own member "inertia".
    const auto root = Core::Api::loadModelFromString(
        "Use:\n    body is Physics1D.Bodies.RotationalBody:\n        inertia.inertia: 2\n",
        std::nullopt, context);
    ASSERT_TRUE(root);
    EXPECT_FALSE(context.hasErrors());
    const auto body = root->resolveObjectPath("body");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->getTypeNames().back(), "velmora::Physics1D::Bodies::RotationalBody");
    // The text does not mention kinematics, so this object and its type must come from the
    // definition of RotationalBody.
    const auto kinematics = body->getDynamic("kinematics");
    ASSERT_TRUE(kinematics.isObject());
    EXPECT_EQ(kinematics.asObject()->getTypeNames().back(),
              "velmora::Physics1D::Bodies::RotationalKinematics");
    // Reads in two steps what the text set in one: first the object body.inertia, then its field.
    EXPECT_EQ(root->resolveObjectPath("body.inertia")->getDynamic("inertia"), Core::Any(2.0));
}

TEST(BuiltinBundles, DriveTrainLoadsWithoutABundlePath)
{
    Core::Api::VelmoraContext context({});
    registerBuiltinBundles(context);
    // Types of two bundles meet in one text: the actuator of DriveTrain refers to a hinge of
    // Physics3D, so both bundles must be visible to the same load.
    const auto root = Core::Api::loadModelFromString(
        "Use:\n    box is DriveTrain.GearBox:\n        forward_gears: [3, 1.5]\n"
        "    hinge is Physics3D.Interactions.Hinge\n"
        "    actuator is DriveTrain.HingeActuator:\n        mate_3d: hinge\n",
        std::nullopt, context);
    ASSERT_TRUE(root);
    EXPECT_FALSE(context.hasErrors());
    const auto box = root->resolveObjectPath("box");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->getTypeNames().back(), "velmora::DriveTrain::GearBox");
    // An array reads as a vector of Any, so the expected value is built element by element; the 3
    // beside 1.5 becomes 3.0.
    EXPECT_EQ(box->getDynamic("forward_gears"),
              Core::Any(std::vector<Core::Any>{Core::Any(3.0), Core::Any(1.5)}));
    // The text gives mate_3d as the bare name of a sibling, so the expected value is that sibling,
    // resolved from the root.
    EXPECT_EQ(root->resolveObjectPath("actuator")->getDynamic("mate_3d"),
              Core::Any(root->resolveObjectPath("hinge")));
}

TEST(BuiltinBundles, ASystemWithARigidBodyLoadsWithoutABundlePath)
{
    Core::Api::VelmoraContext context({});
    registerBuiltinBundles(context);
    // The raw string keeps its line breaks and indentation, which are what nests chassis and hook
    // under Cart.
    const auto root = Core::Api::loadModelFromString(R"(Cart is Physics3D.System:
    chassis is Physics3D.Bodies.RigidBody
    hook is Physics3D.Charges.MateConnector
)",
                                                     std::nullopt, context);
    ASSERT_TRUE(root);
    EXPECT_FALSE(context.hasErrors());
    EXPECT_EQ(root->getTypeNames().back(), "velmora::Physics3D::System");
    const auto chassis = root->resolveObjectPath("chassis");
    ASSERT_TRUE(chassis);
    EXPECT_EQ(chassis->getTypeNames().back(), "velmora::Physics3D::Bodies::RigidBody");
    EXPECT_EQ(chassis->getDynamic("is_dynamic"), Core::Any(true));
    // None of these values is set in the text, so they are all defaults. Transforms start as the
    // identity: position 0 and rotation w 1. A path beginning with local_transform belongs to the
    // root system itself, the others to its members chassis and hook.
    const std::vector<std::pair<std::string, Core::Any>> expected = {
        {"local_transform.position.x", Core::Any(0.0)},
        {"local_transform.rotation.w", Core::Any(1.0)},
        {"chassis.kinematics.local_transform.position.z", Core::Any(0.0)},
        {"chassis.kinematics.local_transform.rotation.w", Core::Any(1.0)},
        {"chassis.kinematics.local_cm_transform.rotation.w", Core::Any(1.0)},
        {"chassis.kinematics.initial_local_linear_velocity.x", Core::Any(0.0)},
        {"chassis.inertia.mass", Core::Any(1.0)},
        {"chassis.inertia.tensor.e11", Core::Any(1.0)},
        {"hook.main_axis.z", Core::Any(1.0)},
        {"hook.normal.x", Core::Any(1.0)},
        {"hook.position.y", Core::Any(0.0)},
    };
    // Each path is followed from the root through the nested members; printing it on failure tells
    // which default differs.
    for (const auto& [path, value] : expected) {
        EXPECT_EQ(valueAt(*root, path), value) << path;
    }
    const auto kinematics = chassis->resolveObjectPath("kinematics");
    ASSERT_TRUE(kinematics);
    EXPECT_EQ(kinematics->getTypeNames().back(), "velmora::Physics3D::Bodies::RigidBodyKinematics");
    // The text names no Math type, so this also shows that the models of Physics3D reach the Math
    // bundle.
    EXPECT_EQ(root->resolveObjectPath("local_transform")->getTypeNames().back(),
              "velmora::Math::AffineTransform");
}

TEST(BuiltinBundles, RoboticsLoadsWithoutABundlePath)
{
    Core::Api::VelmoraContext context({});
    registerBuiltinBundles(context);
    // The command is built by a static function whose last argument is the port, another member of
    // the same model.
    const auto root = Core::Api::loadModelFromString(
        "Use:\n    port is Robotics.Signals.RobotInput\n"
        "    command is Robotics.Signals.RobotInputSignal: "
        "Robotics.Signals.RobotInputSignal.create([0.5], [true], port)\n",
        std::nullopt, context);
    ASSERT_TRUE(root);
    EXPECT_FALSE(context.hasErrors());
    const auto command = root->resolveObjectPath("command");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->getTypeNames().back(), "velmora::Robotics::Signals::RobotInputSignal");
    // Compares the object pointers: target must be the port itself, not a copy with equal
    // contents.
    EXPECT_EQ(command->getDynamic("target").asObject(), root->resolveObjectPath("port"));
}

} // namespace
} // namespace velmora
