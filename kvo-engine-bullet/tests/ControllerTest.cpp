// Controllers beyond a one-coordinate joint's own: the two coordinates of a cylindrical joint,
// secondary controllers, friction and the play of slack joints.

#include "Scene.h"
#include "kvo/CylindricalJoint.h"
#include "kvo/FrictionController.h"
#include "kvo/Hinge.h"
#include "kvo/SlackHingeJoint.h"
#include "kvo/TargetSpeedController.h"
#include "kvoCollide/Sphere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kvoBullet::test {
namespace {

TEST(ControllerTest, ACylindricalJointsMotorsDriveBothCoordinates)
{
    Scene scene;
    scene.simulation->setUniformGravity(kvo::Vec3());
    kvo::RigidBody* slider = scene.body("slider", new kvoCollide::Sphere(0.1), kvo::Vec3());
    kvo::ref_ptr<kvo::CylindricalJoint> joint(
        new kvo::CylindricalJoint(slider, frameAt(kvo::Vec3()), nullptr, frameAt(kvo::Vec3())));
    for (std::size_t dof = 0; dof < 2; ++dof) {
        joint->getMotor1D(dof)->setEnable(true);
        joint->getMotor1D(dof)->setForceRange(-1e3, 1e3);
    }
    joint->getMotor1D(0)->setSpeed(0.3);
    joint->getMotor1D(1)->setSpeed(2.0);
    scene.assembly->add(joint.get());
    scene.run(1.0);
    EXPECT_NEAR(slider->getVelocity().z, 0.3, 0.3 * 0.005);
    EXPECT_NEAR(slider->getAngularVelocity().z, 2.0, 2.0 * 0.005);
    EXPECT_NEAR(position(slider).x, 0.0, 1e-6) << "the other axes stay locked";
}

TEST(ControllerTest, ASecondaryMotorDrivesItsJoint)
{
    Scene scene;
    scene.simulation->setUniformGravity(kvo::Vec3());
    kvo::RigidBody* wheel = scene.body("wheel", new kvoCollide::Sphere(0.1), kvo::Vec3());
    kvo::ref_ptr<kvo::Hinge> hinge(
        new kvo::Hinge(wheel, frameAt(kvo::Vec3()), nullptr, frameAt(kvo::Vec3())));
    kvo::AttachmentPair* pair = hinge->getAttachmentPair();
    auto* motor = new kvo::TargetSpeedController(
        kvo::ConstraintAngleBasedData(pair, pair->getAngles().front().get()));
    motor->setEnable(true);
    motor->setSpeed(-1.5);
    motor->setForceRange(-1e3, 1e3);
    hinge->addSecondaryConstraint(kvo::Name("drive"), motor);
    scene.assembly->add(hinge.get());
    scene.run(1.0);
    EXPECT_NEAR(wheel->getAngularVelocity().z, -1.5, 1.5 * 0.005);
}

TEST(ControllerTest, FrictionBrakesAJointByItsTorqueAndHoldsItAtRest)
{
    // A wheel of unit inertia spun at 5 rad/s: a friction torque T slows it by T rad/s each
    // second, down to rest, where it stays.
    struct Case {
        double torque;
        double expectedSpeed;
    };
    for (const Case& c : {Case{2.0, 3.0}, Case{10.0, 0.0}}) {
        SCOPED_TRACE(c.torque);
        Scene scene;
        scene.simulation->setUniformGravity(kvo::Vec3());
        kvo::RigidBody* wheel = scene.body("wheel", nullptr, kvo::Vec3());
        wheel->setAngularVelocity(kvo::Vec3(0, 0, 5));
        kvo::ref_ptr<kvo::Hinge> hinge(
            new kvo::Hinge(wheel, frameAt(kvo::Vec3()), nullptr, frameAt(kvo::Vec3())));
        hinge->getFrictionController()->setEnable(true);
        hinge->getFrictionController()->setMinimumStaticFrictionForceRange(-c.torque, c.torque);
        scene.assembly->add(hinge.get());
        scene.run(1.0);
        EXPECT_NEAR(wheel->getAngularVelocity().z, c.expectedSpeed, 0.02);
    }
}

TEST(ControllerTest, ASlackJointMovesWithinItsPlay)
{
    // A bob hanging below a hinge along the world's y axis drops along the joint's cross axis
    // by the play, and no further.
    for (const double play : {0.0, 0.05}) {
        SCOPED_TRACE(play);
        Scene scene;
        kvo::RigidBody* bob = scene.body("bob", new kvoCollide::Sphere(0.1), kvo::Vec3(0, 0, -1));
        kvo::ref_ptr<kvo::SlackHingeJoint> hinge(new kvo::SlackHingeJoint(
            bob, frameAt(kvo::Vec3(0, 0, 1), zToY), nullptr, frameAt(kvo::Vec3(), zToY)));
        hinge->setSlackParameters(kvo::Vec3(play, play, play), 0.0);
        scene.assembly->add(hinge.get());
        scene.run(1.0);
        EXPECT_NEAR(position(bob).z, -1.0 - play, 2e-3);
    }
}

} // namespace
} // namespace kvoBullet::test
