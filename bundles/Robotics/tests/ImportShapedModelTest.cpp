// A robot written the way the robot import writes one: link models derived from the rigid link,
// a robot holding them as members, and a hinge joint whose mate pairs connectors declared in the
// links, with a range and effort bounds. It evaluates without errors and every value lands in a
// declared member of the bundle's types.

#include "RoboticsTestSupport.h"

#include "velmora/Physics3D/Charges/Box.h"
#include "velmora/Physics3D/Interactions/Hinge.h"
#include "velmora/Robotics/Joints/HingeJoint.h"
#include "velmora/Robotics/Links/RigidLink.h"
#include "velmora/Robotics/Robots/Robot.h"

#include <gtest/gtest.h>

namespace velmora::Robotics {
namespace {

using Core::Any;

constexpr const char* importShapedRobot = R"(upper is Robotics.Links.RigidLink:
    inertia.mass: 2.0
    inertia.tensor.e00: 0.1
    kinematics.local_cm_transform.position.z: 0.1
    contact_geometry becomes Physics3D.Charges.Box:
        size.z: 0.2
    elbow_mc is Physics3D.Charges.MateConnector
    elbow_mc.position.z: 0.5
    elbow_mc.main_axis.z: 1.0
    elbow_mc.normal.x: -1.0

lower is Robotics.Links.RigidLink:
    elbow_mc is Physics3D.Charges.MateConnector
    elbow_mc.main_axis.z: 1.0
    elbow_mc.normal.x: -1.0

arm is Robotics.Robots.Robot:
    upper is upper
    lower is lower
    elbow.links: [upper, lower]
    elbow is Robotics.Joints.HingeJoint
    elbow.mate.charges: [upper.elbow_mc, lower.elbow_mc]
    elbow.range.start: -1.57
    elbow.range.end: 1.57
    elbow.actuator.min_effort: -10.0
    elbow.actuator.max_effort: 10.0
)";

TEST(ImportShapedModel, EvaluatesIntoTheBundlesTypes)
{
    test::RoboticsContext bundles;
    const auto root = bundles.load(importShapedRobot);
    ASSERT_TRUE(root) << ::testing::PrintToString(bundles.errors());
    EXPECT_TRUE(bundles.errors().empty()) << ::testing::PrintToString(bundles.errors());
    ASSERT_NE(std::dynamic_pointer_cast<Robots::Robot>(root), nullptr);

    const auto upper =
        std::dynamic_pointer_cast<Links::RigidLink>(root->resolveObjectPath("upper"));
    const auto lower =
        std::dynamic_pointer_cast<Links::RigidLink>(root->resolveObjectPath("lower"));
    ASSERT_TRUE(upper && lower);
    EXPECT_NE(std::dynamic_pointer_cast<Physics3D::Charges::Box>(upper->contact_geometry()),
              nullptr);

    const auto elbow =
        std::dynamic_pointer_cast<Joints::HingeJoint>(root->resolveObjectPath("elbow"));
    ASSERT_TRUE(elbow);
    EXPECT_EQ(elbow->links(), (std::vector<std::shared_ptr<Links::RigidLink>>{upper, lower}));
    const auto hinge = elbow->mate();
    ASSERT_TRUE(hinge);
    EXPECT_EQ(hinge->getDynamic("charges"),
              Any(std::vector<Any>{Any(upper->resolveObjectPath("elbow_mc")),
                                   Any(lower->resolveObjectPath("elbow_mc"))}));
    const std::vector<std::pair<std::string, double>> values = {
        {"range.start", -1.57},
        {"range.end", 1.57},
        {"actuator.min_effort", -10.0},
        {"actuator.max_effort", 10.0},
    };
    for (const auto& [path, value] : values) {
        const auto dot = path.find('.');
        const auto holder = elbow->getDynamic(path.substr(0, dot));
        ASSERT_TRUE(holder.isObject()) << path;
        EXPECT_EQ(holder.asObject()->getDynamic(path.substr(dot + 1)), Any(value)) << path;
    }
}

} // namespace
} // namespace velmora::Robotics
