// What the bundle's model files give a model that says nothing: the frames, flags, kind codes
// and per-axis models the engine side and Snap rely on, and the fields that name other objects
// of the model, which never name an object made up for them.

#include "Physics3DTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmora::Physics3D {
namespace {

using Core::Any;
using Testing::BundleContext;
using velmora::Testing::valueAt;

// Loads a short model for each test and keeps the bundles it came from as a member, so they
// outlive the objects the test looks at. The test framework builds a new fixture per test, so
// errors or objects from one model don't carry over to the next.
class Physics3DDefaults : public ::testing::Test {
protected:
    // Puts the body under a Probe system, so each line of it must be indented by at least four
    // spaces to count as a member. The root returned is that system, and paths in the tests start
    // from it.
    std::shared_ptr<Core::Object> load(const std::string& body)
    {
        const auto root = m_bundles.load("Probe is Physics3D.System:\n" + body);
        // Not fatal, because a fatal assertion can't be used in a function that returns a value.
        // Callers therefore assert on the root themselves before using it.
        EXPECT_FALSE(m_bundles.context().hasErrors());
        return root;
    }

    BundleContext m_bundles;
};

TEST_F(Physics3DDefaults, JointsSignalsAndShapesStartFromTypedValues)
{
    const auto root = load(R"(    hinge is Physics3D.Interactions.Hinge
    cylinder is Physics3D.Interactions.Cylindrical
    slider is Physics3D.Interactions.Prismatic
    range is Physics3D.Interactions.RotationalRange
    box is Physics3D.Charges.Box
    mesh is Physics3D.Charges.ExternalTriMeshGeometry
    position is Physics3D.Signals.Position3DOutput
    spin is Physics3D.Signals.MateConnector.AngularVelocity3DOutput
    acceleration is Physics3D.Signals.MateConnector.Acceleration3DOutput
    torque is Physics3D.Signals.Torque3DInput
)");
    ASSERT_TRUE(root);
    // Each path is followed from the root, so a nested one such as box.size.y also shows that the
    // object in between was filled in. Two signal codes are read from outputs the joints bring
    // along, the other four from signals declared in the model.
    const std::vector<std::pair<std::string, Any>> expected = {
        {"hinge.initial_angle", Any(0.0)},
        {"hinge.enable_snap", Any(true)},
        {"hinge.angle_output.type", Any(std::int64_t{4})},
        {"cylinder.initial_angle", Any(0.0)},
        {"cylinder.initial_position", Any(0.0)},
        {"slider.initial_position", Any(0.0)},
        {"slider.position_output.type", Any(std::int64_t{1})},
        {"range.start", Any(-INFINITY)},
        {"range.end", Any(INFINITY)},
        {"box.enable_collisions", Any(true)},
        {"box.include_in_mass_properties", Any(true)},
        {"box.size.y", Any(1.0)},
        {"mesh.path", Any(std::string())},
        {"mesh.scale.z", Any(1.0)},
        {"position.type", Any(std::int64_t{2})},
        {"spin.type", Any(std::int64_t{8})},
        {"acceleration.type", Any(std::int64_t{13})},
        {"torque.type", Any(std::int64_t{10})},
    };
    for (const auto& [path, value] : expected) {
        EXPECT_EQ(valueAt(*root, path), value) << path;
    }
    // The checks below call typed accessors, which need the concrete class. The cast gives null
    // both for a missing object and for one of another type, so one assertion covers both.
    const auto hinge =
        std::dynamic_pointer_cast<Interactions::Hinge>(root->resolveObjectPath("hinge"));
    ASSERT_TRUE(hinge);
    ASSERT_TRUE(hinge->dissipation());
    // A Hinge straight from its factory has this field empty, so the model files supply the
    // object, and they pick the hinge's own default type rather than the family root.
    EXPECT_EQ(hinge->dissipation()->getTypeNames().back(),
              "velmora::Physics3D::Interactions::Dissipation::DefaultHingeDissipation");
    ASSERT_TRUE(hinge->flexibility());
    ASSERT_TRUE(hinge->flexibility()->along_main());
    EXPECT_EQ(hinge->flexibility()->along_main()->getTypeNames().back(),
              "velmora::Physics::Interactions::Flexibility::DefaultFlexibility");
    // Clearance has no default type per joint, so the shared root type is expected here, unlike
    // for dissipation.
    EXPECT_EQ(hinge->clearance()->getTypeNames().back(),
              "velmora::Physics3D::Interactions::Clearance::DefaultMateClearance");
}

// Separates three outcomes for a reference: undefined where the model names nothing, the named
// object itself, and the world where an output falls back to it.
TEST_F(Physics3DDefaults, SourcesNameOnlyWhatTheModelNames)
{
    const auto root = load(R"(    body is Physics3D.Bodies.RigidBody
    hinge is Physics3D.Interactions.Hinge
    output is Physics3D.Signals.MateConnector.PositionOutput
    velocity is Physics3D.Signals.MateConnector.LinearVelocity3DOutput
    named is Physics3D.Signals.Position3DOutput:
        source: body
)");
    ASSERT_TRUE(root);
    // These sources must read as undefined. An object made up to fill one would look like a real
    // body or joint that the model never declared.
    for (const char* path : {"body.position_output.source",
                             "body.linear_velocity_world_input.source", "hinge.angle_output.source",
                             "velocity.source", "hinge.enable_interaction_input.source"}) {
        EXPECT_EQ(valueAt(*root, path), Any::Undefined) << path;
    }
    // Compares with the member found by path, so the source must be that same body and not a new
    // one of its type.
    EXPECT_EQ(valueAt(*root, "named.source"), Any(root->resolveObjectPath("body")));

    // Where the model names no connector, the outputs name the world, which has no owner and
    // is told apart by its name.
    const auto world = root->resolveObjectPath("output.relative_to");
    ASSERT_TRUE(world);
    EXPECT_EQ(world->getName(), "Physics3D.Charges.World");
    EXPECT_EQ(world->getOwner(), nullptr);
    EXPECT_EQ(world->getTypeNames().back(), "velmora::Physics3D::Charges::World");
    // One world is shared by both ends of this output and by the other output's relative_to. The
    // velocity output falls back only at that end, as its source was checked to be undefined
    // above.
    EXPECT_EQ(root->resolveObjectPath("output.source"), world);
    EXPECT_EQ(root->resolveObjectPath("velocity.relative_to"), world);
    EXPECT_EQ(valueAt(*root, "output.relative_to.main_axis.z"), Any(1.0));
}

// Shows that two references of plain body type are settled differently: the connector's parent
// gets a plain Body although a RigidBody stands beside it, while the system's reference body ends
// up as that RigidBody.
TEST_F(Physics3DDefaults, ABodyTheModelDoesNotNameIsNeverARigidBody)
{
    const auto root = load(R"(    body is Physics3D.Bodies.RigidBody
    connector is Physics3D.Charges.RedirectedMateConnector
)");
    ASSERT_TRUE(root);
    const auto value = root->resolveObjectPath("connector.redirected_parent");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->getTypeNames().back(), "velmora::Physics3D::Bodies::Body");
    EXPECT_EQ(std::dynamic_pointer_cast<Bodies::RigidBody>(value), nullptr);
    // The system's own plain body is no rigid body, so its initialisation chose the member.
    EXPECT_EQ(root->resolveObjectPath("reference_body"), root->resolveObjectPath("body"));
}

TEST_F(Physics3DDefaults, AStructuralPlanarConnectorStandsOnItsPlane)
{
    // The angle is arctan2(1, 0), a quarter turn, so the normal of c points along y instead of x.
    // For d the model gives both x and position, to show that the explicit position wins: x is 5,
    // not 2.
    const auto root = load(R"(    c is Physics3D.Charges.StructuralPlanarConnector:
        x: 2
        y: -1
        angle: Math.Functions.arctan2(1, 0)
    d is Physics3D.Charges.StructuralPlanarConnector:
        x: 2
        position: Math.Vec3.from_xyz(5, 6, 7)
)");
    ASSERT_TRUE(root);
    const std::vector<std::pair<std::string, double>> expected = {
        {"c.position.x", 2.0},  {"c.position.y", -1.0}, {"c.position.z", 0.0},
        {"c.main_axis.x", 0.0}, {"c.main_axis.z", 1.0}, {"c.normal.y", 1.0},
        {"c.normal.z", 0.0},    {"d.position.x", 5.0},  {"d.normal.x", 1.0},
    };
    for (const auto& [path, value] : expected) {
        // Compared within a tolerance, since a quarter turn in radians has no exact double and
        // values that follow from it may be off by a rounding step.
        EXPECT_NEAR(valueAt(*root, path).asReal(), value, 1e-15) << path;
    }
}

// Follows one default value per joint model down to its axes: a damping of 7 reaches the axes left
// alone but not around_cross, which sets 9 itself, and a limit of 100 arrives as the fracture
// point.
TEST_F(Physics3DDefaults, AConcreteJointModelsValueReachesEveryAxisTheModelLeavesAlone)
{
    const auto root = load(R"(    hinge is Physics3D.Interactions.Hinge:
        dissipation becomes Physics3D.Interactions.Dissipation.HingeMechanicalDamping:
            default_damping: 7
            around_cross.damping_constant: 9
        flexibility becomes Physics3D.Interactions.Flexibility.LinearElasticHingeFlexibility
        toughness becomes Physics3D.Interactions.Toughness.HingeThresholdFracture:
            default_limit: 100
)");
    ASSERT_TRUE(root);
    const auto hinge =
        std::dynamic_pointer_cast<Interactions::Hinge>(root->resolveObjectPath("hinge"));
    ASSERT_TRUE(hinge);
    // The cast fails if the default dissipation is still in place, so it also proves that
    // "becomes" replaced the object.
    const auto damping =
        std::dynamic_pointer_cast<Interactions::Dissipation::HingeMechanicalDamping>(
            hinge->dissipation());
    ASSERT_TRUE(damping);
    EXPECT_EQ(damping->along_main()->getDynamic("damping_constant"), Any(7.0));
    EXPECT_EQ(damping->around_normal()->getDynamic("damping_constant"), Any(7.0));
    EXPECT_EQ(damping->around_cross()->getDynamic("damping_constant"), Any(9.0));
    const auto flexibility =
        std::dynamic_pointer_cast<Interactions::Flexibility::LinearElasticHingeFlexibility>(
            hinge->flexibility());
    ASSERT_TRUE(flexibility);
    // The model sets no stiffness, so the axis is compared with the value the joint model reports,
    // and the test holds whatever that default is.
    EXPECT_EQ(flexibility->along_cross()->getDynamic("stiffness"),
              Any(flexibility->default_stiffness()));
    const auto toughness = hinge->toughness();
    ASSERT_TRUE(toughness);
    EXPECT_EQ(toughness->along_normal()->getDynamic("fracture_point"), Any(100.0));
}

} // namespace
} // namespace velmora::Physics3D
