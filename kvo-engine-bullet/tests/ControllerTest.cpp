// Controllers: ranges stopping at their bounds as stiff or as soft as they are, motors as stiff
// as their gain, the two coordinates of a cylindrical joint, secondary controllers, friction and
// the play of slack joints.

#include "Scene.h"
#include "kvo/CylindricalJoint.h"
#include "kvo/FrictionController.h"
#include "kvo/Hinge.h"
#include "kvo/Prismatic.h"
#include "kvo/RangeController.h"
#include "kvo/SlackHingeJoint.h"
#include "kvo/TargetSpeedController.h"
#include "kvoCollide/Sphere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kvoBullet::test {
namespace {

TEST(ControllerTest, ARangeStopsASliderAtItsBoundOrLetsItPastAsASpring)
{
    // A 1 kg slider on a prismatic joint along the world's x, without gravity, at 1 m/s towards
    // a range's bound at 0.5 m. A rigid range stops it at the bound, reached within a step of
    // t = 0.5 s; a soft one of stiffness k = 1 / c and damping coefficient b = d / c lets it past
    // by a spring and damper's overshoot, (v / ω_d) e^(-ζ ω t) sin(ω_d t) at its peak
    // t = atan2(ω_d, ζ ω) / ω_d, within 2%.
    const double speed = 1.0;
    const double bound = 0.5;
    struct Case {
        const char* name;
        double compliance;
        double damping;
    };
    const Case cases[] = {{"rigid", 1e-10, 2.0 / 60.0},
                          {"spring", 0.1, 0.0},
                          {"damped spring", 0.1, 0.05},
                          {"stiff spring", 0.01, 0.01}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.simulation->setUniformGravity(kvo::Vec3());
        kvo::RigidBody* slider = scene.body("slider", nullptr, kvo::Vec3());
        slider->setVelocity(kvo::Vec3(speed, 0, 0));
        const kvo::Quat zToX = kvo::Quat::fromAxisAngle(kvo::Vec3(0, 1, 0), std::numbers::pi / 2);
        kvo::ref_ptr<kvo::Prismatic> joint(new kvo::Prismatic(slider, frameAt(kvo::Vec3(), zToX),
                                                              nullptr, frameAt(kvo::Vec3(), zToX)));
        kvo::RangeController& range = *joint->getRange1D();
        range.setEnable(true);
        range.setRange(-10.0, bound);
        range.setCompliance(c.compliance);
        range.setDamping(c.damping);
        scene.assembly->add(joint.get());
        const double h = scene.simulation->getTimeStep();
        double farthest = 0.0;
        double arrival = -1.0;
        for (int step = 0; step < 180; ++step) {
            scene.simulation->stepForward();
            farthest = std::max(farthest, position(slider).x);
            if (arrival < 0.0 && position(slider).x >= bound - 1e-9) {
                arrival = scene.simulation->getTimeStamp();
            }
        }
        if (c.compliance < 1e-8) {
            EXPECT_NEAR(arrival, bound / speed, h);
            EXPECT_LT(farthest, bound + 1e-9);
            continue;
        }
        const double omega = std::sqrt(1.0 / c.compliance);
        const double zeta = c.damping / c.compliance / (2.0 * omega);
        const double damped = omega * std::sqrt(1.0 - zeta * zeta);
        const double peak = std::atan2(damped, zeta * omega) / damped;
        const double overshoot =
            speed / damped * std::exp(-zeta * omega * peak) * std::sin(damped * peak);
        EXPECT_NEAR(farthest - bound, overshoot, 0.02 * overshoot);
    }
}

TEST(ControllerTest, AVelocityMotorDrivesAsStifflyAsItsGain)
{
    // A wheel of moment 0.1 on a vertical hinge, its motor at 3 rad/s with compliance 1 / gain
    // and force to spare: ω(t) = 3 (1 - e^(-gain t / 0.1)), within 1%.
    struct Case {
        double gain;
        double time;
    };
    for (const Case& c : {Case{0.01, 1.0}, Case{0.01, 10.0}, Case{1.0, 1.0}}) {
        SCOPED_TRACE(c.gain);
        SCOPED_TRACE(c.time);
        Scene scene;
        scene.simulation->setUniformGravity(kvo::Vec3());
        kvo::RigidBody* wheel = scene.body("wheel", nullptr, kvo::Vec3());
        wheel->getMassProperties()->setInertiaTensor(
            kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(0.1, 0.1, 0.1)));
        kvo::ref_ptr<kvo::Hinge> hinge(
            new kvo::Hinge(wheel, frameAt(kvo::Vec3()), nullptr, frameAt(kvo::Vec3())));
        kvo::TargetSpeedController& motor = *hinge->getMotor1D();
        motor.setEnable(true);
        motor.setSpeed(3.0);
        motor.setCompliance(1.0 / c.gain);
        motor.setForceRange(-1e3, 1e3);
        scene.assembly->add(hinge.get());
        scene.run(c.time);
        const double expected = 3.0 * (1.0 - std::exp(-c.gain * c.time / 0.1));
        EXPECT_NEAR(wheel->getAngularVelocity().z, expected, 0.01 * expected);
    }
}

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
