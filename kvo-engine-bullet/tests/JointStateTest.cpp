// What a step leaves in a one-degree-of-freedom joint: its coordinate with whole turns, its
// speed, and the force or torque its controllers applied.

#include "Scene.h"
#include "kvo/Hinge.h"
#include "kvo/LockController.h"
#include "kvo/Prismatic.h"
#include "kvo/TargetSpeedController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace kvoBullet::test {
namespace {

// Turns the attachment frames' z axis onto the world's x axis.
const kvo::Quat zOntoX = kvo::Quat::fromAxisAngle(kvo::Vec3(0, 1, 0), std::numbers::pi / 2);

// Returns the motor it was given, so a call can set it up and pass it on in one expression. The
// range of ±1e4 lies far above the loads here (at most 3 g, about 29 N), so the motor holds its
// speed without reaching a bound.
kvo::TargetSpeedController& drive(kvo::TargetSpeedController& motor, double speed)
{
    motor.setEnable(true);
    motor.setSpeed(speed);
    motor.setForceRange(-1e4, 1e4);
    return motor;
}

TEST(JointStateTest, TheCoordinateAndItsSpeedFollowTheJointWithWholeTurns)
{
    // Each case measures the joint itself from its body: an angle followed step by step with its
    // whole turns, or a distance, and the matching velocity.
    struct Case {
        const char* name;
        // Makes the bodies and the joint and hands the measured body back through the reference;
        // the loop below adds the joint to the assembly.
        std::function<kvo::ref_ptr<kvo::Constraint1DOF>(Scene&, kvo::RigidBody*&)> build;
        // `previous` is what this returned for the step before, 0 at the first; an angle needs it
        // to keep its whole turns, a distance ignores it.
        std::function<double(const kvo::RigidBody&, double previous)> angle;
        std::function<double(const kvo::RigidBody&)> speed;
        double seconds;
        double finalAngle; // NaN: not known in closed form
    };
    // 2 atan2 gives the angle up to whole turns, whichever of q and -q the body holds. The
    // remainder takes the change since `previous` into [-π, π], so this follows the joint as long
    // as it turns less than half a turn between calls. From 6.2 to 6.4 rad: atan2 doubled gives
    // -6.17, less 6.2 is -12.37, whose remainder by 2π is 0.2, and 6.2 + 0.2 = 6.4.
    const auto turnedAbout = [](int axis) {
        return [axis](const kvo::RigidBody& body, double previous) {
            const kvo::Quat q = body.getFrame()->getRotate();
            const double component = axis == 1 ? q.y : q.z;
            return previous + std::remainder(2.0 * std::atan2(component, q.w) - previous,
                                             2 * std::numbers::pi);
        };
    };
    const Case cases[] = {
        {"a pendulum swinging about the world's y axis",
         [](Scene& scene, kvo::RigidBody*& body) {
             // The hinge lies at the origin, 1 m from the bob, and both attachment frames coincide
             // there, so the coordinate starts at 0.
             body = scene.body("bob", nullptr, kvo::Vec3(1, 0, 0));
             return kvo::ref_ptr<kvo::Constraint1DOF>(new kvo::Hinge(
                 body, frameAt(kvo::Vec3(-1, 0, 0), zToY), nullptr, frameAt(kvo::Vec3(), zToY)));
         },
         turnedAbout(1), [](const kvo::RigidBody& body) { return body.getAngularVelocity().y; },
         1.5, std::nan("")},
        {"a wheel spun through three turns and more",
         [](Scene& scene, kvo::RigidBody*& body) {
             scene.simulation->setUniformGravity(kvo::Vec3());
             body = scene.body("wheel", nullptr, kvo::Vec3());
             // 10 rad/s over 2 s is 20 rad, or 3.18 turns: a coordinate that dropped its whole
             // turns would end at 1.15 instead.
             body->setAngularVelocity(kvo::Vec3(0, 0, 10));
             return kvo::ref_ptr<kvo::Constraint1DOF>(
                 new kvo::Hinge(body, frameAt(kvo::Vec3()), nullptr, frameAt(kvo::Vec3())));
         },
         turnedAbout(2), [](const kvo::RigidBody& body) { return body.getAngularVelocity().z; },
         2.0, 20.0},
        {"a wheel its motor turns backwards",
         [](Scene& scene, kvo::RigidBody*& body) {
             body = scene.body("wheel", nullptr, kvo::Vec3());
             kvo::ref_ptr<kvo::Hinge> hinge(
                 new kvo::Hinge(body, frameAt(kvo::Vec3()), nullptr, frameAt(kvo::Vec3())));
             drive(*hinge->getMotor1D(), -3.0);
             return kvo::ref_ptr<kvo::Constraint1DOF>(hinge);
         },
         turnedAbout(2), [](const kvo::RigidBody& body) { return body.getAngularVelocity().z; },
         1.0, -3.0},
        {"a slider its motor drives along the world's x axis",
         [](Scene& scene, kvo::RigidBody*& body) {
             body = scene.body("slider", nullptr, kvo::Vec3(0, 0, 0));
             // Gravity still acts here, but across the free axis, so the joint's other rows carry
             // it and the motor has just the speed to keep.
             kvo::ref_ptr<kvo::Prismatic> prismatic(new kvo::Prismatic(
                 body, frameAt(kvo::Vec3(), zOntoX), nullptr, frameAt(kvo::Vec3(), zOntoX)));
             drive(*prismatic->getMotor1D(), 0.4);
             return kvo::ref_ptr<kvo::Constraint1DOF>(prismatic);
         },
         [](const kvo::RigidBody& body, double) { return position(&body).x; },
         [](const kvo::RigidBody& body) { return body.getVelocity().x; }, 1.0, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        kvo::RigidBody* body = nullptr;
        const kvo::ref_ptr<kvo::Constraint1DOF> joint = c.build(scene, body);
        scene.assembly->add(joint.get());
        // Joint speed is written by a step: it reads 0 here even for the wheel whose body already
        // turns at 10 rad/s.
        EXPECT_EQ(joint->getCurrentSpeed(), 0.0);
        double expected = 0.0;
        // Rounded, since the quotient may fall just short of a whole number and truncating it
        // would lose a step.
        const long steps = std::lround(c.seconds / scene.simulation->getTimeStep());
        for (long i = 0; i < steps; ++i) {
            scene.simulation->stepForward();
            // Has to run after each step, as the angle is built up from the one before.
            expected = c.angle(*body, expected);
            ASSERT_NEAR(joint->getAngle(), expected, 1e-6) << "step " << i;
            ASSERT_NEAR(joint->getCurrentSpeed(), c.speed(*body), 1e-6) << "step " << i;
        }
        if (!std::isnan(c.finalAngle)) {
            // The tolerance takes the absolute value because the motor turning backwards ends at
            // -3 rad, and a negative tolerance could not be met.
            EXPECT_NEAR(joint->getAngle(), c.finalAngle, 0.01 * std::abs(c.finalAngle));
        }
    }
}

TEST(JointStateTest, ControllersReportTheForceTheyHoldALoadWith)
{
    // Held still, a controller carries the whole load along its axis: a bob of mass 2 sticking
    // out 1 m sideways from a hinge about the world's y axis, which gravity turns the positive
    // way (so it is held with -2 g N m), or a slider of mass 3 on a vertical prismatic joint
    // (held up with +3 g N). Controllers that do not act read 0.
    struct Case {
        const char* name;
        bool prismatic;
        // Sets the controllers up before the joint joins the assembly.
        std::function<void(kvo::Constraint1DOF&)> control;
        // The controller holding the load, and one that does not act.
        std::function<kvo::ElementaryConstraint*(kvo::Constraint1DOF&)> holding;
        std::function<kvo::ElementaryConstraint*(kvo::Constraint1DOF&)> idle;
        double expected;
    };
    // These pick a controller from the joint when it is checked; no joint exists yet while the
    // table is built.
    const auto motor = [](kvo::Constraint1DOF& joint) { return joint.getMotor1D(); };
    const auto lock = [](kvo::Constraint1DOF& joint) { return joint.getLock1D(); };
    const auto secondary = [](kvo::Constraint1DOF& joint) {
        // Index 0 is the controller that the secondary motor's case adds, the one secondary
        // constraint added here.
        return joint.getSecondaryConstraint(0);
    };
    const Case cases[] = {
        {"a hinge motor at speed 0", false,
         [](kvo::Constraint1DOF& joint) {
             drive(*joint.getMotor1D(), 0.0);
             joint.getLock1D()->setPosition(0.0);
         },
         motor, lock, -2 * g},
        {"a hinge lock", false,
         [](kvo::Constraint1DOF& joint) {
             joint.getLock1D()->setEnable(true);
             joint.getLock1D()->setPosition(0.0);
             // The motor gets a speed but is not enabled: if it acted, it would work against the
             // lock and read a torque other than 0.
             joint.getMotor1D()->setSpeed(1.0);
         },
         lock, motor, -2 * g},
        {"a secondary motor beside a disabled own one", false,
         [](kvo::Constraint1DOF& joint) {
             kvo::AttachmentPair* pair = joint.getAttachmentPair();
             // Built on the joint's own attachment pair and its first angle, so it acts about the
             // same axis as the joint's own motor.
             kvo::ref_ptr<kvo::TargetSpeedController> extra(new kvo::TargetSpeedController(
                 kvo::ConstraintAngleBasedData(pair, pair->getAngles().front().get())));
             joint.addSecondaryConstraint("hold", &drive(*extra, 0.0));
             joint.getMotor1D()->setSpeed(5.0);
         },
         secondary, motor, -2 * g},
        {"a prismatic motor at speed 0", true,
         [](kvo::Constraint1DOF& joint) { drive(*joint.getMotor1D(), 0.0); }, motor, lock, 3 * g},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        kvo::ref_ptr<kvo::Constraint1DOF> joint;
        kvo::RigidBody* body = nullptr;
        if (c.prismatic) {
            body = scene.body("slider", nullptr, kvo::Vec3());
            body->getMassProperties()->setMass(3.0);
            // Unturned frames leave the free axis along the world's z, so the controller alone
            // carries the weight, and a force upwards counts as positive.
            joint = new kvo::Prismatic(body, frameAt(kvo::Vec3()), nullptr, frameAt(kvo::Vec3()));
        } else {
            body = scene.body("bob", nullptr, kvo::Vec3(1, 0, 0));
            body->getMassProperties()->setMass(2.0);
            joint = new kvo::Hinge(body, frameAt(kvo::Vec3(-1, 0, 0), zToY), nullptr,
                                   frameAt(kvo::Vec3(), zToY));
        }
        c.control(*joint);
        scene.assembly->add(joint.get());
        EXPECT_EQ(c.holding(*joint)->getCurrentForce(), 0.0) << "before the first step";
        // The bob has to stay near level for the expected torque to apply: gravity's moment goes
        // with the cosine of its angle, and a sag of 0.14 rad would already use up the 1% allowed
        // below.
        scene.run(1.0);
        EXPECT_NEAR(joint->getCurrentSpeed(), 0.0, 1e-3);
        EXPECT_NEAR(c.holding(*joint)->getCurrentForce(), c.expected, 0.01 * std::abs(c.expected));
        EXPECT_EQ(c.idle(*joint)->getCurrentForce(), 0.0);

        // Not solved, the joint holds nothing.
        joint->setEnable(false);
        // The step is needed before reading: it is what replaces the force left from the last
        // solved step with 0.
        scene.simulation->stepForward();
        EXPECT_EQ(c.holding(*joint)->getCurrentForce(), 0.0);
    }
}

} // namespace
} // namespace kvoBullet::test
