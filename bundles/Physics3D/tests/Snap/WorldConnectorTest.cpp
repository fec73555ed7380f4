// Mates to the world connector: the world is a frame at the top system's origin that Snap
// never moves, so a body left at its default placement turns and slides to meet it.

#include "SnapFixture.h"

#include "velmora/LogCapture.h"

namespace velmora::Physics3D::Snap::test {
namespace {

struct WorldCase {
    std::string name;
    std::string joint;
};

class WorldConnector : public ::testing::TestWithParam<WorldCase> {};

// A rod whose connector `start` lies at (0, 0, 1) with its main axis along x: to meet the
// world's connector (the origin, main axis z, normal x) the rod must turn and slide.
TEST_P(WorldConnector, TheRodMeetsTheWorldWhichStaysWhereItIs)
{
    const auto& c = GetParam();
    Testing::BundleContext bundles;
    log::LogCapture capture(spdlog::level::warn);
    const auto root = bundles.load("Pendulum is Physics3D.System:\n"
                                   "    rod is Physics3D.Bodies.RigidBody:\n"
                                   "        start is Physics3D.Charges.MateConnector:\n"
                                   "            position: Math.Vec3.from_xyz(0, 0, 1)\n"
                                   "            main_axis: Math.Vec3.from_xyz(1, 0, 0)\n"
                                   "            normal: Math.Vec3.from_xyz(0, 1, 0)\n"
                                   "    joint is Physics3D.Interactions." +
                                   c.joint +
                                   ":\n"
                                   "        charges: [Physics3D.Charges.World, rod.start]\n");
    bundles.expectNoErrors();
    ASSERT_TRUE(root);
    EXPECT_EQ(capture.texts(), std::vector<std::string>{});

    const auto rod = std::dynamic_pointer_cast<Bodies::RigidBody>(root->resolveObjectPath("rod"));
    const auto joint =
        std::dynamic_pointer_cast<Interactions::Mate>(root->resolveObjectPath("joint"));
    ASSERT_TRUE(rod && joint);
    const auto world = joint->charges().at(0);
    EXPECT_TRUE(near(world->position(), vec(0, 0, 0), 0.0));
    EXPECT_TRUE(near(world->main_axis(), vec(0, 0, 1), 0.0));
    const auto placement = copyOf(*rod->kinematics()->local_transform());
    EXPECT_TRUE(near(placement->transform_vec3_point(vec(0, 0, 1)), vec(0, 0, 0), 1e-12));
    EXPECT_TRUE(near(placement->transform_vec3_vector(vec(1, 0, 0)), vec(0, 0, 1), 1e-12));
    EXPECT_TRUE(near(placement->transform_vec3_vector(vec(0, 1, 0)), vec(1, 0, 0), 1e-12));
}

INSTANTIATE_TEST_SUITE_P(Snap, WorldConnector,
                         ::testing::Values(WorldCase{"HingedPendulum", "Hinge"},
                                           WorldCase{"WeldedRod", "Lock"}),
                         [](const auto& testInfo) { return testInfo.param.name; });

} // namespace
} // namespace velmora::Physics3D::Snap::test
