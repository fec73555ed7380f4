// What the bundle's model files give a model that declares a member of each Robotics type and
// says nothing more: every member evaluates, and the members a joint, link, drive train, cup or
// gripper holds by default are of the types the import and the engine side reach into.

#include "RoboticsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmora::Robotics {
namespace {

using Core::Any;

// One member per Robotics type, with no values set, so whatever the test finds inside a member
// comes from the bundle's own model files. The member names are the first segments of the paths
// looked up below, so renaming hinge here, for example, breaks each path that starts with
// "hinge.". The indentation belongs to the model text and must survive reformatting.
constexpr const char* everyType = R"(Probe is Physics3D.System:
    link_data is Robotics.Links.LinkData
    link is Robotics.Links.RigidLink
    box_link is Robotics.Links.RigidBoxLink
    mesh_link is Robotics.Links.RigidTriMeshLink
    joint is Robotics.Joints.Joint
    actuated is Robotics.Joints.ActuatedJoint
    fixed is Robotics.Joints.FixedJoint
    hinge is Robotics.Joints.HingeJoint
    prismatic is Robotics.Joints.PrismaticJoint
    position_hinge is Robotics.Joints.PositionHingeJoint
    torque_hinge is Robotics.Joints.TorqueHingeJoint
    velocity_hinge is Robotics.Joints.VelocityHingeJoint
    joint_data is Robotics.Joints.JointData
    hinge_data is Robotics.Joints.HingeJointData
    flexible_data is Robotics.Joints.FlexibleJointData
    flexible_train is Robotics.Joints.FlexibleJointDriveTrain
    coupled_train is Robotics.Joints.CoupledJointDriveTrain
    flexible_velocity is Robotics.Joints.FlexibleAngularVelocityJoint
    flexible_torque is Robotics.Joints.FlexibleTorqueJoint
    robot is Robotics.Robots.Robot
    manipulator_data is Robotics.Robots.SerialManipulatorData
    manipulator is Robotics.Robots.SixAxisSerialManipulator
    vacuum is Robotics.EndEffectors.VacuumSystem
    constant_vacuum is Robotics.EndEffectors.ConstantVacuumSystem
    cup is Robotics.EndEffectors.SuctionCup
    six_dof_cup is Robotics.EndEffectors.SixDofSuctionCup
    elasto_dynamics is Robotics.EndEffectors.SuctionCupElastoDynamics
    cup_joint is Robotics.EndEffectors.SixDofSuctionCupJoint
    gripper is Robotics.EndEffectors.VacuumGripper
)";

TEST(RoboticsModelDefaults, EveryTypeEvaluatesWithMembersOfTheDeclaredKinds)
{
    test::RoboticsContext bundles;
    // The whole model is loaded as one text, so a single type that fails to load can leave root
    // empty for all of them. The collected errors are therefore printed with the assertion.
    const auto root = bundles.load(everyType);
    ASSERT_TRUE(root) << ::testing::PrintToString(bundles.errors());
    // Checked apart from root, so that errors reported beside a usable root also fail the test.
    EXPECT_TRUE(bundles.errors().empty()) << ::testing::PrintToString(bundles.errors());

    // The member at each path and the last entry of its type-name list.
    const std::vector<std::pair<std::string, std::string>> members = {
        {"joint.mate", "Physics3D::Interactions::Mate"},
        {"actuated.actuator", "Physics::Interactions::Interaction1DOF"},
        {"fixed.mate", "Physics3D::Interactions::Lock"},
        {"hinge.mate", "Physics3D::Interactions::Hinge"},
        {"hinge.range", "Physics3D::Interactions::RotationalRange"},
        {"hinge.actuator", "Physics::Interactions::Interaction1DOF"},
        {"prismatic.mate", "Physics3D::Interactions::Prismatic"},
        {"prismatic.range", "Physics3D::Interactions::LinearRange"},
        {"prismatic.actuator", "Physics::Interactions::Interaction1DOF"},
        {"position_hinge.actuator", "Physics3D::Interactions::TorsionSpring"},
        {"torque_hinge.actuator", "Physics3D::Interactions::TorqueMotor"},
        {"velocity_hinge.actuator", "Physics3D::Interactions::RotationalVelocityMotor"},
        {"flexible_velocity.actuator", "Physics1D::Interactions::RotationalVelocityMotor"},
        {"flexible_velocity.drive_train", "Robotics::Joints::FlexibleJointDriveTrain"},
        {"flexible_torque.actuator", "DriveTrain::TorqueMotor"},
        {"flexible_torque.drive_train.hinge_actuator", "DriveTrain::HingeActuator"},
        {"link.start", "Physics3D::Charges::MateConnector"},
        {"link.contact_geometry", "Physics3D::Charges::ContactGeometry"},
        {"box_link.arrow", "Physics3D::Charges::Box"},
        {"mesh_link.contact_geometry", "Physics3D::Charges::ExternalTriMeshGeometry"},
        {"manipulator.joint6", "Robotics::Joints::HingeJoint"},
        {"manipulator.link1", "Robotics::Links::RigidLink"},
        {"six_dof_cup.resting_joint", "Robotics::EndEffectors::SixDofSuctionCupJoint"},
        {"cup_joint.flexibility",
         "Physics3D::Interactions::Flexibility::LinearElasticLockFlexibility"},
        {"gripper.vacuum_system", "Robotics::EndEffectors::VacuumSystem"},
    };
    // The last type name is the object's own class, with its bases before it. Comparing that entry
    // asks for the exact class: a subclass would fail even where it could be assigned. This is how
    // hinge.actuator, a plain Interaction1DOF, is told apart from position_hinge.actuator, a
    // TorsionSpring.
    for (const auto& [path, key] : members) {
        const auto member = root->resolveObjectPath(path);
        // Stops the test at the first path that leads nowhere, because the next line dereferences
        // the member.
        ASSERT_TRUE(member) << path;
        // The table leaves out the common prefix, so "Physics3D::Interactions::Mate" is compared
        // as "velmora::Physics3D::Interactions::Mate".
        EXPECT_EQ(member->getTypeNames().back(), "velmora::" + key) << path;
    }

    // The effort bounds the import writes are members of the default actuator.
    const auto actuator = root->resolveObjectPath("hinge.actuator");
    // The pointer needs no check of its own, since hinge.actuator is also in the table above and
    // the loop has ended the test if it did not resolve. The defaults are minus and plus infinity,
    // so a hinge that sets nothing has no finite effort bound on either side.
    EXPECT_EQ(actuator->getDynamic("min_effort"), Any(-INFINITY));
    EXPECT_EQ(actuator->getDynamic("max_effort"), Any(INFINITY));
}

} // namespace
} // namespace velmora::Robotics
