// A whole drive line loaded from model text with the bundles it needs: no error, and the typed
// getters the engine side reads give the model's values and objects.

#include "velmora/DriveTrain/DriveTrain.h"
#include "velmora/LoadingContext.h"
#include "velmora/Math/Math.h"
#include "velmora/Physics/Physics.h"
#include "velmora/Physics1D/Physics1D.h"
#include "velmora/Physics3D/Interactions/Hinge.h"
#include "velmora/Physics3D/Physics3D.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmora::DriveTrain {
namespace {

// Loads the model file in the constructor and checks the outcome in SetUp(), after which the tests
// fetch typed members by path from m_root. GoogleTest builds a new fixture for each test, so each
// one works on its own freshly loaded drive line.
class DriveLineLoad : public ::testing::Test {
protected:
    // The model directories and the register functions name the same five bundles in the same
    // order. The unqualified registerBundle is the one of the DriveTrain namespace.
    DriveLineLoad()
        : m_bundles({VELMORA_BUNDLE_Math_MODEL_DIR, VELMORA_BUNDLE_Physics_MODEL_DIR,
                     VELMORA_BUNDLE_Physics1D_MODEL_DIR, VELMORA_BUNDLE_Physics3D_MODEL_DIR,
                     VELMORA_BUNDLE_DriveTrain_MODEL_DIR},
                    &Math::registerBundle, &Physics::registerBundle, &Physics1D::registerBundle,
                    &Physics3D::registerBundle, &registerBundle)
    {
        // Needs the context of m_bundles, which is complete by the time the constructor body runs.
        m_root =
            Core::Api::loadModelFromFile(std::string(VELMORA_TEST_DATA_DIR) + "/DriveLine.velmora",
                                         std::nullopt, m_bundles.context());
    }

    // The checks live here because a fatal assertion returns from its function, which GoogleTest
    // does not support in a constructor. A fatal failure here also keeps the test body from
    // running.
    void SetUp() override
    {
        // Comes before the null check so that load errors are reported even when there is no root
        // object.
        m_bundles.expectNoErrors();
        ASSERT_NE(m_root, nullptr);
    }

    // Fails the test on a missing member or a wrong class, but still returns null, since a fatal
    // assertion cannot be used in a function that returns a value. Callers that go on to
    // dereference the result assert on it again.
    template <typename T>
    std::shared_ptr<T> member(const std::string& path) const
    {
        const auto object = std::dynamic_pointer_cast<T>(m_root->resolveObjectPath(path));
        EXPECT_NE(object, nullptr) << path;
        return object;
    }

    // Declared before m_root because members are built in this order and destroyed in reverse: the
    // root object is released before the context it was loaded with.
    Testing::LoadingContext m_bundles;
    std::shared_ptr<Core::Object> m_root;
};

TEST_F(DriveLineLoad, EngineAndConverterCarryTheirParametersAndCurves)
{
    const auto engine = member<CombustionEngine>("engine");
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->displacement_volume(), 0.0045);
    EXPECT_EQ(engine->max_torque(), 420.0);
    EXPECT_EQ(engine->max_torque_RPM(), 3200.0);
    EXPECT_EQ(engine->max_power_RPM(), 5600.0);
    EXPECT_EQ(engine->idle_RPM(), 850.0);
    EXPECT_EQ(engine->crank_shaft_inertia(), 0.3);
    EXPECT_EQ(engine->initial_throttle(), 0.2);

    const auto converter = member<EmpiricalTorqueConverter>("converter");
    ASSERT_NE(converter, nullptr);
    EXPECT_EQ(converter->oil_density(), 860.0);
    EXPECT_EQ(converter->diameter(), 0.3);
    EXPECT_EQ(converter->lock_up_time(), 0.4);
    const auto factors = converter->velocity_ratio_geometry_factor_list();
    ASSERT_EQ(factors.size(), 2u);
    // Compared by address with the named member "stall", while the second pair is checked by its
    // values.
    EXPECT_EQ(factors[0], member<VelocityRatioGeometryFactorPair>("stall"));
    EXPECT_EQ(factors[1]->velocity_ratio(), 0.9);
    EXPECT_EQ(factors[1]->geometry_factor(), 0.0012);
    const auto multipliers = converter->velocity_ratio_torque_multiplier_list();
    ASSERT_EQ(multipliers.size(), 1u);
    EXPECT_EQ(multipliers[0]->multiplier(), 2.1);
    const auto charges = converter->charges();
    ASSERT_EQ(charges.size(), 2u);
    // The order counts: the crank side comes first and the turbine side second.
    EXPECT_EQ(charges[0], member<Physics1D::Charges::RotationalConnector>("crank_end"));
    EXPECT_EQ(charges[1], member<Physics1D::Charges::RotationalConnector>("turbine_start"));
}

TEST_F(DriveLineLoad, ClutchGearBoxGearAndDifferentialCarryTheirValues)
{
    const auto clutch = member<AutomaticClutch>("clutch");
    ASSERT_NE(clutch, nullptr);
    EXPECT_EQ(clutch->engagement_duration(), 0.3);
    EXPECT_EQ(clutch->disengagement_duration(), 0.15);
    EXPECT_TRUE(clutch->initially_engaged());
    EXPECT_EQ(clutch->initial_engagement_fraction(), 1.0);
    EXPECT_EQ(clutch->torque_capacity(), 900.0);
    EXPECT_EQ(clutch->min_relative_slip_ratio(), 0.01);

    const auto box = member<GearBox>("gear_box");
    ASSERT_NE(box, nullptr);
    // Vector equality checks the number of gears and their order along with the ratios.
    EXPECT_EQ(box->forward_gears(), (std::vector<double>{3.8, 2.1, 1.4, 1.0}));
    EXPECT_EQ(box->reverse_gears(), (std::vector<double>{3.5}));
    EXPECT_EQ(box->initial_gear(), 1);
    EXPECT_EQ(member<Gear>("final_drive")->ratio(), 3.9);

    const auto differential = member<TorqueLimitedSlipDifferential>("differential");
    ASSERT_NE(differential, nullptr);
    EXPECT_EQ(differential->gear_ratio(), 1.0);
    EXPECT_EQ(differential->breakaway_torque(), 500.0);
    EXPECT_EQ(differential->charges().size(), 3u);
    // The shafts must be the very members of the model, not equal copies.
    EXPECT_EQ(differential->drive_shaft(), member<Shaft>("propeller"));
    EXPECT_EQ(differential->left_axle_shaft(), member<Shaft>("left_axle"));
    EXPECT_EQ(differential->right_axle_shaft(), member<Shaft>("right_axle"));
}

TEST_F(DriveLineLoad, ShaftsAndTheActuatorReachTheirConnectorsAndJoint)
{
    const auto crank = member<Shaft>("crank");
    ASSERT_NE(crank, nullptr);
    ASSERT_NE(crank->inertia(), nullptr);
    EXPECT_EQ(crank->inertia()->inertia(), 0.25);
    // The connector that the converter test fetches as a RotationalConnector is fetched here as a
    // MateConnector; one object answers to both types.
    EXPECT_EQ(crank->output(), member<Physics1D::Charges::MateConnector>("crank_end"));
    EXPECT_NE(crank->kinematics(), nullptr);

    const auto actuator = member<HingeActuator>("actuator");
    ASSERT_NE(actuator, nullptr);
    // Links the two worlds: the actuator's 3D side is the model's hinge, and its 1D side below is
    // a connector at the left axle.
    EXPECT_EQ(actuator->mate_3d(), member<Physics3D::Interactions::Hinge>("hinge"));
    EXPECT_EQ(actuator->connector_1d(),
              member<Physics1D::Charges::MateConnector>("left_axle_start"));
}

} // namespace
} // namespace velmora::DriveTrain
