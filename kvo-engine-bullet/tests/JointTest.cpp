// Joints on the solver: a hinged pendulum's period, a hinge holding a light bob whatever its mass
// ratio, a ball-jointed body circling as a conical pendulum, a lock holding two falling bodies
// together, solve types, joined bodies (and bodies of one system that start overlapping, not
// those made touching) not colliding, a chain whipping faster than the step stepped in parts,
// and disabled joints doing nothing; a light link whipping round a heavy one keeps its joints
// and energy, or its step is refused.

#include "Scene.h"
#include "kvo/BallJoint.h"
#include "kvo/Hinge.h"
#include "kvo/LockController.h"
#include "kvo/LockJoint.h"
#include "kvo/Prismatic.h"
#include "kvo/RangeController.h"
#include "kvo/TargetSpeedController.h"
#include "kvoCollide/Sphere.h"
#include "kvoSDK/PhysicsBackend.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace kvoBullet::test {
namespace {

TEST(JointTest, AHingedPendulumSwingsWithItsClosedFormPeriod)
{
    // T = 2π √(I / (m g d)), I about the hinge axis; small amplitude.
    struct Case {
        double mass;
        double inertia; // about the centre of mass, every axis
        double d;       // from the hinge axis to the centre of mass
    };
    for (const Case& c : {Case{1.0, 0.01, 1.0}, Case{3.0, 0.5, 0.4}}) {
        SCOPED_TRACE(c.d);
        Scene scene;
        scene.simulation->setTimeStep(1.0 / 240.0);
        const double start = 0.05;
        kvo::RigidBody* bob =
            scene.body("bob", nullptr, kvo::Vec3(c.d * std::sin(start), 0, -c.d * std::cos(start)));
        bob->getMassProperties()->setMass(c.mass);
        bob->getMassProperties()->setInertiaTensor(
            kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(c.inertia, c.inertia, c.inertia)));
        scene.assembly->add(new kvo::Hinge(bob, frameAt(kvo::Vec3() - position(bob), zToY), nullptr,
                                           frameAt(kvo::Vec3(), zToY)));
        // Times the swing crosses the vertical going the same way.
        std::vector<double> crossings;
        double previous = start;
        while (crossings.size() < 4) {
            scene.simulation->stepForward();
            const double angle = std::atan2(position(bob).x, -position(bob).z);
            if (previous > 0.0 && angle <= 0.0) {
                const double h = scene.simulation->getTimeStep();
                crossings.push_back(scene.simulation->getTimeStamp() -
                                    h * angle / (angle - previous));
            }
            previous = angle;
            ASSERT_LT(scene.simulation->getTimeStamp(), 60.0);
        }
        const double period = (crossings.back() - crossings.front()) / 3.0;
        const double closedForm = 2.0 * std::numbers::pi *
                                  std::sqrt((c.inertia + c.mass * c.d * c.d) / (c.mass * g * c.d));
        EXPECT_NEAR(period, closedForm, 0.01 * closedForm);
        // The hinge keeps the bob at its distance from the axis.
        EXPECT_NEAR(position(bob).length(), c.d, 1e-3);
    }
}

// Where a 1 kg bob hung 1 m below a hinge about the world's y axis stands swung out by 1 rad.
const kvo::Vec3 swungOut(std::sin(1.0), 0, -std::cos(1.0));

// That bob, its own moment of inertia m L² / ratio, on its hinge (not yet in the scene).
kvo::ref_ptr<kvo::Hinge> swungBob(Scene& scene, double ratio, kvo::RigidBody*& bob)
{
    bob = scene.body("bob", nullptr, swungOut);
    const double moment = 1.0 / ratio;
    bob->getMassProperties()->setInertiaTensor(
        kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(moment, moment, moment)));
    return new kvo::Hinge(bob, frameAt(kvo::Vec3() - swungOut, zToY), nullptr,
                          frameAt(kvo::Vec3(), zToY));
}

TEST(JointTest, AHingeHoldsALightBobFarFromItWhateverTheMassRatio)
{
    // A 1 m pendulum of a 1 kg bob whose own moment of inertia is m L² / ratio, hung from a hinge
    // to the world and swung from 1 rad at 60 Hz for 10 s: the hinge's locked rows stay closed
    // within 1e-4 m and 1e-4 rad, and the energy stays within 1% of the swing energy
    // m g L (1 - cos 1) of where it started.
    for (const double ratio : {1.0, 10.0, 100.0, 1e3, 1e4}) {
        SCOPED_TRACE(ratio);
        Scene scene;
        kvo::RigidBody* bob = nullptr;
        scene.assembly->add(swungBob(scene, ratio, bob).get());
        const double moment = 1.0 / ratio;
        const auto energy = [&] {
            const kvo::Vec3 v = bob->getVelocity();
            const kvo::Vec3 w = bob->getAngularVelocity();
            return 0.5 * (v.x * v.x + v.y * v.y + v.z * v.z) +
                   0.5 * moment * (w.x * w.x + w.y * w.y + w.z * w.z) + g * position(bob).z;
        };
        const double swing = g * (1.0 - std::cos(1.0));
        const double first = energy();
        double apart = 0.0;
        double tilted = 0.0;
        double drift = 0.0;
        for (int step = 0; step < 600; ++step) {
            scene.simulation->stepForward();
            // The bob's point on the hinge axis, and the axis, the bob's y axis.
            const kvo::AffineMatrix4x4 frame = bob->getFrame()->getMatrix();
            apart = std::max(apart, frame.transformPoint(kvo::Vec3() - swungOut).length());
            const kvo::Vec3 axis = frame.transformPoint(kvo::Vec3(0, 1, 0)) - position(bob);
            tilted = std::max(tilted, std::acos(std::min(1.0, axis.y / axis.length())));
            drift = std::max(drift, std::abs(energy() - first));
        }
        EXPECT_LT(apart, 1e-4);
        EXPECT_LT(tilted, 1e-4);
        EXPECT_LT(drift, 0.01 * swing);
    }
}

TEST(JointTest, AnIterativeHingeHoldsALightBobOnItsCircle)
{
    // The 1 m pendulum of a 1 kg bob whose own moment of inertia is m L² / ratio, its hinge
    // solved iteratively, swung from 1 rad at 60 Hz for 10 s: the bob stays within 1 mm of its
    // circle.
    for (const double ratio : {1.0, 100.0, 6250.0, 1e4}) {
        SCOPED_TRACE(ratio);
        Scene scene;
        kvo::RigidBody* bob = nullptr;
        const kvo::ref_ptr<kvo::Hinge> hinge = swungBob(scene, ratio, bob);
        hinge->setSolveType(kvo::Constraint::ITERATIVE);
        scene.assembly->add(hinge.get());
        double off = 0.0;
        for (int step = 0; step < 600; ++step) {
            scene.simulation->stepForward();
            const kvo::Vec3 p = position(bob);
            off = std::max({off, std::abs(p.length() - 1.0), std::abs(p.y)});
        }
        EXPECT_LT(off, 1e-3);
    }
}

TEST(JointTest, ABallJointedBodyCirclesAtTheConicalPendulumsRate)
{
    // A body of isotropic inertia 1 m from a ball joint, 0.5 rad off the vertical, turning as a
    // whole about the vertical through the joint at Ω² = g / (L cos θ): gravity's moment about
    // the joint is what turns its angular momentum, whatever its own inertia, so it circles at
    // its height, a turn every 2π / Ω. Its own moments are a tenth, then a hundredth, of m L².
    const double length = 1.0;
    const double angle = 0.5;
    const double rate = std::sqrt(g / (length * std::cos(angle)));
    for (const double moment : {0.1, 0.01}) {
        SCOPED_TRACE(moment);
        Scene scene;
        const kvo::Vec3 start(length * std::sin(angle), 0, -length * std::cos(angle));
        kvo::RigidBody* bob = scene.body("bob", nullptr, start);
        bob->getMassProperties()->setInertiaTensor(
            kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(moment, moment, moment)));
        bob->setAngularVelocity(kvo::Vec3(0, 0, rate));
        bob->setVelocity(kvo::Vec3(0, rate * start.x, 0));
        scene.assembly->add(
            new kvo::BallJoint(bob, frameAt(kvo::Vec3() - start), nullptr, frameAt(kvo::Vec3())));
        double height = 0.0;
        double behind = 0.0;
        const double h = scene.simulation->getTimeStep();
        for (int step = 1; step <= 300; ++step) {
            scene.simulation->stepForward();
            const kvo::Vec3 p = position(bob);
            height = std::max(height, std::abs(p.z - start.z));
            const double turned = std::atan2(p.y, p.x);
            behind = std::max(
                behind, std::abs(std::remainder(turned - rate * h * step, 2.0 * std::numbers::pi)));
        }
        EXPECT_LT(height, 1e-9);
        EXPECT_LT(behind, 1e-9);
    }
}

TEST(JointTest, ALockHoldsTwoFallingBodiesTogetherAndTheyDoNotCollide)
{
    Scene scene;
    // Two overlapping boxes: joined, they must not push each other apart.
    kvo::RigidBody* a =
        scene.body("a", new kvoCollide::Box(kvo::Vec3(0.5, 0.5, 0.5)), kvo::Vec3(0, 0, 0));
    kvo::RigidBody* b =
        scene.body("b", new kvoCollide::Box(kvo::Vec3(0.5, 0.5, 0.5)), kvo::Vec3(0.6, 0, 0.1));
    a->setAngularVelocity(kvo::Vec3(0, 0, 1));
    scene.assembly->add(new kvo::LockJoint(a, frameAt(kvo::Vec3(0.3, 0, 0.05)), b,
                                           frameAt(kvo::Vec3(-0.3, 0, -0.05))));
    const auto offset = [&] {
        return a->getFrame()->getMatrix().inverse().transformPoint(position(b));
    };
    const kvo::Vec3 before = offset();
    scene.run(1.0);
    EXPECT_LT((offset() - before).length(), 1e-4);
    EXPECT_LT(position(a).z, -4.0);
}

TEST(JointTest, ACompliantRowDeflectsByLoadTimesCompliance)
{
    // A body hung from the world on a prismatic joint whose free axis is horizontal: the
    // vertical row carries m g and, at rest, stretches by m g c.
    struct Case {
        double mass;
        double compliance;
    };
    // Soft rows are springs, stiff ones stops (c m below h² = 2.8e-4): both deflect alike.
    for (const Case& c : {Case{1.0, 1e-3}, Case{10.0, 1e-4}, Case{2.0, 1e-5}, Case{50.0, 1e-6}}) {
        SCOPED_TRACE(c.compliance);
        Scene scene;
        kvo::RigidBody* body = scene.body("hung", nullptr, kvo::Vec3());
        body->getMassProperties()->setMass(c.mass);
        // Main axis along the world's x.
        const kvo::Quat zToX = kvo::Quat::fromAxisAngle(kvo::Vec3(0, 1, 0), std::numbers::pi / 2);
        kvo::ref_ptr<kvo::Prismatic> slider(new kvo::Prismatic(
            body, frameAt(kvo::Vec3(), zToX), nullptr, frameAt(kvo::Vec3(), zToX)));
        // Rows: rotations 0 to 2, then translations along the normal (the world's -z here) and
        // the cross axis.
        for (std::size_t row = 0; row < slider->getNumRows(); ++row) {
            slider->setCompliance(c.compliance, row);
        }
        scene.assembly->add(slider.get());
        scene.run(3.0);
        const double expected = c.mass * g * c.compliance;
        EXPECT_NEAR(-position(body).z, expected, 0.05 * expected);
        EXPECT_NEAR(position(body).x, 0.0, 1e-9);
    }
}

TEST(JointTest, ARowStiffEnoughToBeRigidGivesOnlyWhenSolvedIteratively)
{
    // A 1000 kg body hung from the world on a prismatic joint with a horizontal free axis, its
    // rows of compliance 1e-8: solved directly, in reduced coordinates, the rows hold exactly;
    // solved iteratively they give by m g c = 9.8e-5 m.
    const double mass = 1000.0;
    const double compliance = 1e-8;
    struct Case {
        int solveType;
        double sag;
    };
    for (const Case& c :
         {Case{kvo::Constraint::DIRECT, 0.0}, Case{kvo::Constraint::DIRECT_AND_ITERATIVE, 0.0},
          Case{kvo::Constraint::ITERATIVE, mass * g * compliance}}) {
        SCOPED_TRACE(c.solveType);
        Scene scene;
        kvo::RigidBody* body = scene.body("hung", nullptr, kvo::Vec3());
        body->getMassProperties()->setMass(mass);
        body->getMassProperties()->setInertiaTensor(
            kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(100.0, 100.0, 100.0)));
        const kvo::Quat zToX = kvo::Quat::fromAxisAngle(kvo::Vec3(0, 1, 0), std::numbers::pi / 2);
        kvo::ref_ptr<kvo::Prismatic> slider(new kvo::Prismatic(
            body, frameAt(kvo::Vec3(), zToX), nullptr, frameAt(kvo::Vec3(), zToX)));
        for (std::size_t row = 0; row < slider->getNumRows(); ++row) {
            slider->setCompliance(compliance, row);
        }
        slider->setSolveType(c.solveType);
        scene.assembly->add(slider.get());
        scene.run(2.0);
        EXPECT_NEAR(-position(body).z, c.sag, 0.05 * mass * g * compliance);
    }
}

TEST(JointTest, AHingeMotorReachesItsSpeedOrTheSpeedItsTorqueAllows)
{
    // A wheel of unit moment on a vertical hinge to the world: with torque to spare it turns
    // at the target speed; with 1 N m it can reach 1 rad/s in one second.
    struct Case {
        double maxTorque;
        double expected;
        double tolerance;
    };
    for (const Case& c : {Case{1000.0, 2.0, 0.005 * 2.0}, Case{1.0, 1.0, 0.01}}) {
        SCOPED_TRACE(c.maxTorque);
        Scene scene;
        kvo::RigidBody* wheel = scene.body("wheel", nullptr, kvo::Vec3());
        kvo::ref_ptr<kvo::Hinge> hinge(
            new kvo::Hinge(wheel, frameAt(kvo::Vec3()), nullptr, frameAt(kvo::Vec3())));
        hinge->getMotor1D()->setEnable(true);
        hinge->getMotor1D()->setSpeed(2.0);
        hinge->getMotor1D()->setForceRange(kvo::RangeReal(-c.maxTorque, c.maxTorque));
        scene.assembly->add(hinge.get());
        scene.run(1.0);
        EXPECT_NEAR(wheel->getAngularVelocity().z, c.expected, c.tolerance);
        EXPECT_LE(wheel->getAngularVelocity().z, c.expected + 1e-9);
    }
}

TEST(JointTest, AHingeRangeHoldsAPendulumUnderGravity)
{
    // At angle 0 the bob sticks out sideways; gravity turns it the positive way about the hinge
    // axis (the world's y) until the range's upper end stops it. Were the solver's angle the
    // other way round, the lower end would stop it at 0.2 instead.
    Scene scene;
    kvo::RigidBody* bob = scene.body("bob", nullptr, kvo::Vec3(1, 0, 0));
    kvo::ref_ptr<kvo::Hinge> hinge(new kvo::Hinge(bob, frameAt(kvo::Vec3(-1, 0, 0), zToY), nullptr,
                                                  frameAt(kvo::Vec3(), zToY)));
    hinge->getRange1D()->setEnable(true);
    hinge->getRange1D()->setRange(-0.2, 0.5);
    scene.assembly->add(hinge.get());
    const auto angle = [bob] { return std::atan2(-position(bob).z, position(bob).x); };
    double highest = 0.0;
    for (int i = 0; i < 120; ++i) {
        scene.simulation->stepForward();
        highest = std::max(highest, angle());
    }
    EXPECT_LT(highest, 0.5 + 0.01);
    EXPECT_NEAR(angle(), 0.5, 0.01);
}

TEST(JointTest, AHingeRangeStopsAWheelWhereItSaysBeyondAHalfTurnToo)
{
    // A wheel of unit moment on a vertical hinge to the world, spun towards a bound, turns as
    // far as the bound, however many half turns away it lies; without bounds it turns on.
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double speed;
        kvo::RangeReal range;
        double stop; // where it comes to rest, NaN: it turns on
    };
    const Case cases[] = {{10.0, {-0.5, 0.5}, 0.5},
                          {10.0, {-3.3161, 3.3161}, 3.3161},
                          {-10.0, {-4.76, 1.24}, -4.76},
                          {10.0, {-6.2483, 6.2483}, 6.2483},
                          {10.0, {-inf, inf}, std::nan("")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range.upper);
        Scene scene;
        scene.simulation->setUniformGravity(kvo::Vec3());
        kvo::RigidBody* wheel = scene.body("wheel", nullptr, kvo::Vec3());
        wheel->setAngularVelocity(kvo::Vec3(0, 0, c.speed));
        kvo::ref_ptr<kvo::Hinge> hinge(
            new kvo::Hinge(wheel, frameAt(kvo::Vec3()), nullptr, frameAt(kvo::Vec3())));
        hinge->getRange1D()->setEnable(true);
        hinge->getRange1D()->setRange(c.range.lower, c.range.upper);
        scene.assembly->add(hinge.get());
        // The wheel's angle with its whole turns, followed step by step.
        double angle = 0.0;
        double farthest = 0.0;
        for (int i = 0; i < 120; ++i) {
            scene.simulation->stepForward();
            const kvo::Quat q = wheel->getFrame()->getRotate();
            angle += std::remainder(2.0 * std::atan2(q.z, q.w) - angle, 2.0 * std::numbers::pi);
            farthest = std::max(farthest, std::abs(angle));
        }
        if (std::isnan(c.stop)) {
            EXPECT_NEAR(angle, c.speed * scene.simulation->getTimeStamp(), 1e-6);
        } else {
            EXPECT_NEAR(angle, c.stop, 0.01);
            EXPECT_LT(farthest, std::abs(c.stop) + 0.01);
        }
    }
}

TEST(JointTest, AHingeLockHoldsItsPositionStifflyOrAsASpring)
{
    // The sideways pendulum of the range test, locked at 0.3 rad: a stiff lock holds it there; a
    // compliant one of c = 0.01 rad/(N m) gives way until c m g d cos θ = θ - 0.3.
    struct Case {
        double compliance;
        double expected;
    };
    for (const Case& c : {Case{1e-10, 0.3}, Case{0.01, 0.3 + 0.01 * g * std::cos(0.3897)}}) {
        SCOPED_TRACE(c.compliance);
        Scene scene;
        kvo::RigidBody* bob = scene.body("bob", nullptr, kvo::Vec3(1, 0, 0));
        kvo::ref_ptr<kvo::Hinge> hinge(new kvo::Hinge(bob, frameAt(kvo::Vec3(-1, 0, 0), zToY),
                                                      nullptr, frameAt(kvo::Vec3(), zToY)));
        kvo::LockController& lock = *hinge->getLock1D();
        lock.setEnable(true);
        lock.setPosition(0.3);
        lock.setCompliance(c.compliance);
        lock.setDamping(0.1);
        scene.assembly->add(hinge.get());
        scene.run(4.0);
        EXPECT_NEAR(std::atan2(-position(bob).z, position(bob).x), c.expected, 0.005);
        if (c.compliance == 1e-10) {
            // Held still, the bob neither creeps nor reads a speed.
            const double held = std::atan2(-position(bob).z, position(bob).x);
            scene.run(1.0);
            EXPECT_NEAR(std::atan2(-position(bob).z, position(bob).x), held, 1e-9);
            EXPECT_LT(bob->getAngularVelocity().length(), 1e-6);
        }
    }
}

TEST(JointTest, AHingeMotorAtSpeedZeroHoldsALoadWithoutCreeping)
{
    // The sideways pendulum of the range test, its hinge's motor at speed 0 with torque to
    // spare: once stopped, the bob stays where it stopped, whether the motor holds a speed or
    // its position.
    for (const bool lockedAtZeroSpeed : {false, true}) {
        SCOPED_TRACE(lockedAtZeroSpeed);
        Scene scene;
        kvo::RigidBody* bob = scene.body("bob", nullptr, kvo::Vec3(1, 0, 0));
        kvo::ref_ptr<kvo::Hinge> hinge(new kvo::Hinge(bob, frameAt(kvo::Vec3(-1, 0, 0), zToY),
                                                      nullptr, frameAt(kvo::Vec3(), zToY)));
        kvo::TargetSpeedController& motor = *hinge->getMotor1D();
        motor.setEnable(true);
        motor.setSpeed(0.0);
        motor.setLockedAtZeroSpeed(lockedAtZeroSpeed);
        motor.setForceRange(kvo::RangeReal(-1e4, 1e4));
        scene.assembly->add(hinge.get());
        scene.run(0.5);
        const double held = hinge->getAngle();
        scene.run(1.0);
        EXPECT_NEAR(hinge->getAngle(), held, 1e-6);
        EXPECT_NEAR(std::atan2(-position(bob).z, position(bob).x), held, 1e-6);
    }
}

TEST(JointTest, BodiesOfOneSystemThatOverlapWhereTheyStartDoNotCollide)
{
    // Three boxes hinged in a row, without gravity, the third folded back onto the first: those
    // two overlap where they start, and are named on one info line; they do not push each
    // other apart. A fourth box joined to the third starts apart from the first and moves into
    // it: those two collide.
    Scene scene;
    scene.simulation->setUniformGravity(kvo::Vec3());
    const kvo::Vec3 half(0.25, 0.1, 0.1);
    kvo::RigidBody* a = scene.body("a", new kvoCollide::Box(half), kvo::Vec3(0.25, 0, 0));
    kvo::RigidBody* b = scene.body("b", new kvoCollide::Box(half), kvo::Vec3(0.75, 0, 0));
    kvo::RigidBody* c = scene.body("c", new kvoCollide::Box(half), kvo::Vec3(0.35, 0, 0.15));
    kvo::RigidBody* d = scene.body("d", new kvoCollide::Box(half), kvo::Vec3(0.25, 0, 0.5));
    scene.assembly->add(
        new kvo::Hinge(a, frameAt(kvo::Vec3(-0.25, 0, 0)), nullptr, frameAt(kvo::Vec3())));
    scene.assembly->add(
        new kvo::Hinge(b, frameAt(kvo::Vec3(-0.25, 0, 0)), a, frameAt(kvo::Vec3(0.25, 0, 0))));
    scene.assembly->add(
        new kvo::LockJoint(c, frameAt(kvo::Vec3()), b, frameAt(kvo::Vec3(-0.4, 0, 0.15))));
    scene.assembly->add(
        new kvo::Prismatic(d, frameAt(kvo::Vec3()), c, frameAt(kvo::Vec3(-0.1, 0, 0.35))));
    d->setVelocity(kvo::Vec3(0, 0, -1));
    velmora::log::LogCapture capture(spdlog::level::info);
    scene.run(1.0);
    const auto lines = capture.texts(spdlog::level::info);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("overlap where they start") != std::string::npos;
                            }),
              1);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("'a' and 'c'") != std::string::npos;
    }));
    EXPECT_LT(a->getAngularVelocity().length(), 1e-12);
    EXPECT_LT((position(a) - kvo::Vec3(0.25, 0, 0)).length(), 1e-12);
    // The fourth box stops on the first instead of passing into it.
    EXPECT_GT(position(d).z, 0.1 + 0.1 - 1e-3);
}

TEST(JointTest, BodiesOfOneSystemMadeTouchingCollide)
{
    // Two balls, and two cubes, hung side by side from one static beam as in a Newton's cradle,
    // made touching (their axles 2 r apart, where a rounding puts them 1e-17 m into each other).
    // Touching is not overlapping: the first, swung out and let go, passes its momentum on to
    // the second instead of passing into it.
    struct Case {
        const char* name;
        bool ball;
    };
    const double r = 0.0206883236;
    const double length = 0.2403592455;
    const double xs[] = {0.0827532944, 0.1241299416, 0.1655065888};
    for (const Case& c : {Case{"balls", true}, Case{"cubes", false}}) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.simulation->setTimeStep(1.0 / 240.0);
        kvo::RigidBody* beam = scene.body("beam", nullptr, kvo::Vec3(), kvo::RigidBody::STATIC);
        // The first hangs swung out by 0.3 rad, the others straight down.
        std::vector<kvo::RigidBody*> bobs;
        for (const double swing : {0.3, 0.0, 0.0}) {
            const double x = xs[bobs.size()];
            kvoCollide::Shape* shape =
                c.ball ? static_cast<kvoCollide::Shape*>(new kvoCollide::Sphere(r))
                       : new kvoCollide::Box(kvo::Vec3(r, r, r));
            bobs.push_back(scene.body(
                "bob", shape, kvo::Vec3(x - length * std::sin(swing), 0, -length * std::cos(swing)),
                kvo::RigidBody::DYNAMICS, kvo::Quat::fromAxisAngle(kvo::Vec3(0, 1, 0), swing)));
            const double moment = 2.0 / 5.0 * r * r;
            bobs.back()->getMassProperties()->setInertiaTensor(
                kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(moment, moment, moment)));
            scene.assembly->add(new kvo::Hinge(bobs.back(), frameAt(kvo::Vec3(0, 0, length), zToY),
                                               beam, frameAt(kvo::Vec3(x, 0, 0), zToY)));
        }
        double deepest = 0.0;
        double fastest = 0.0;
        for (int step = 0; step < 120; ++step) {
            scene.simulation->stepForward();
            deepest = std::max(deepest, 2.0 * r - (position(bobs[2]) - position(bobs[1])).x);
            fastest = std::max(fastest, bobs[2]->getVelocity().x);
        }
        EXPECT_LT(deepest, 1e-3);
        EXPECT_GT(fastest, 0.2);
    }
}

TEST(JointTest, AChainWhippingFasterThanTheStepCanFollowIsSteppedInParts)
{
    // A chain of 100 hinged links of 1 kg, 0.5 m long, falls from the horizontal. After about
    // 2.8 s its free end whips faster than the step of 1/60 s can follow: the explicit
    // integration would run away within a few steps. The chain's motion is stepped in parts
    // instead, with a warning for each doubling: its hinges hold exactly all along, and no link
    // leaves the chain's reach.
    Scene scene;
    const int count = 100;
    const double half = 0.25;
    std::vector<kvo::RigidBody*> links;
    for (int i = 0; i < count; ++i) {
        kvo::RigidBody* link = scene.body("link", nullptr, kvo::Vec3((2 * i + 1) * half, 0, 0));
        link->getMassProperties()->setInertiaTensor(kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(
            0.005 / 3, (half * half + 0.0025) / 3, (half * half + 0.0025) / 3)));
        scene.assembly->add(new kvo::Hinge(
            link, frameAt(kvo::Vec3(-half, 0, 0), zToY), links.empty() ? nullptr : links.back(),
            frameAt(links.empty() ? kvo::Vec3() : kvo::Vec3(half, 0, 0), zToY)));
        links.push_back(link);
    }
    velmora::log::LogCapture capture(spdlog::level::warn);
    double apart = 0.0;
    double farthest = 0.0;
    bool finite = true;
    for (int step = 0; step < 300; ++step) {
        scene.simulation->stepForward();
        for (int i = 0; i < count; ++i) {
            const kvo::Vec3 p = position(links[i]);
            finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
            farthest = std::max(farthest, p.length());
            if (i > 0) {
                const kvo::Vec3 end =
                    links[i - 1]->getFrame()->getMatrix().transformPoint(kvo::Vec3(half, 0, 0));
                const kvo::Vec3 start =
                    links[i]->getFrame()->getMatrix().transformPoint(kvo::Vec3(-half, 0, 0));
                apart = std::max(apart, (end - start).length());
            }
        }
    }
    const auto lines = capture.texts(spdlog::level::warn);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_NE(
            line.find(
                "faster than a step of its free motion can follow: that motion is stepped in"),
            std::string::npos)
            << line;
    }
    EXPECT_TRUE(finite);
    EXPECT_LT(apart, 1e-9);
    EXPECT_LT(farthest, (2 * count - 1) * half + 1e-9);
}

// A double pendulum hung from the world by a hinge about y: two bobs (spheres of 2 cm) on arms
// of 1 m, the inner of the given mass, the outer of 1 kg, both arms straight at `start` rad
// from hanging down.
struct DoublePendulum {
    kvo::RigidBody* inner;
    kvo::RigidBody* outer;
    double innerMass;

    DoublePendulum(Scene& scene, double mass, double start)
        : innerMass(mass)
    {
        const kvo::Vec3 arm(std::sin(start), 0, -std::cos(start));
        inner = bob(scene, "inner", arm, mass);
        outer = bob(scene, "outer", arm * 2.0, 1.0);
        scene.assembly->add(new kvo::Hinge(inner, frameAt(kvo::Vec3() - arm, zToY), nullptr,
                                           frameAt(kvo::Vec3(), zToY)));
        scene.assembly->add(new kvo::Hinge(outer, frameAt(kvo::Vec3() - arm, zToY), inner,
                                           frameAt(kvo::Vec3(), zToY)));
    }

    static kvo::RigidBody* bob(Scene& scene, const char* name, const kvo::Vec3& at, double mass)
    {
        kvo::RigidBody* body = scene.body(name, nullptr, at);
        body->getMassProperties()->setMass(mass);
        const double moment = 0.4 * mass * 0.02 * 0.02;
        body->getMassProperties()->setInertiaTensor(
            kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(moment, moment, moment)));
        return body;
    }

    double energy() const
    {
        double sum = 0.0;
        for (const auto& [body, mass] : {std::pair{inner, innerMass}, std::pair{outer, 1.0}}) {
            const kvo::Vec3 v = body->getVelocity();
            const kvo::Vec3 w = body->getAngularVelocity();
            sum += 0.5 * mass * (v.x * v.x + v.y * v.y + v.z * v.z) +
                   0.2 * mass * 0.02 * 0.02 * (w.x * w.x + w.y * w.y + w.z * w.z) +
                   mass * g * position(body).z;
        }
        return sum;
    }

    // How far the two hinges are apart.
    double apart() const
    {
        return std::max(std::abs(position(inner).length() - 1.0),
                        std::abs((position(outer) - position(inner)).length() - 1.0));
    }
};

TEST(JointTest, ALightLinkWhippingRoundAHeavyOneKeepsItsJointsAndItsEnergy)
{
    // The double pendulum of a 0.1 g inner bob released from 2 rad: each time its arms snap
    // straight the light bob whips round at hundreds of radians a second, which a step of its
    // free motion does not follow; stepped in the parts it needs, at 60 Hz and at 500 Hz, its
    // hinges hold within 1 mm and its energy within 1% over 10 s.
    for (const double h : {1.0 / 60.0, 2e-3}) {
        SCOPED_TRACE(h);
        Scene scene;
        scene.simulation->setTimeStep(h);
        const DoublePendulum pendulum(scene, 1e-4, 2.0);
        const double first = pendulum.energy();
        double apart = 0.0;
        double drift = 0.0;
        const long steps = std::lround(10.0 / h);
        for (long step = 0; step < steps; ++step) {
            scene.simulation->stepForward();
            apart = std::max(apart, pendulum.apart());
            drift = std::max(drift, std::abs(pendulum.energy() - first));
        }
        EXPECT_LT(apart, 1e-3);
        EXPECT_LT(drift, 0.01 * std::abs(first));
    }
}

TEST(JointTest, AStepWhoseFreeMotionCannotBeFollowedIsRefused)
{
    // The double pendulum of a 0.01 mg inner bob stepped by a tenth of a second: even the most
    // parts of a step do not follow its whip. That step is refused naming the articulation, and
    // the bodies and the time stay as they were.
    Scene scene;
    scene.simulation->setTimeStep(0.1);
    const DoublePendulum pendulum(scene, 1e-8, 2.0);
    for (int step = 0; step < 20; ++step) {
        const kvo::Vec3 inner = position(pendulum.inner);
        const kvo::Vec3 outer = position(pendulum.outer);
        const double time = scene.simulation->getTimeStamp();
        try {
            scene.simulation->stepForward();
        } catch (const kvoSDK::StepError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "the step is refused: the articulation of 2 bodies holding Rigid body "
                      "'inner' moves faster than its free motion can follow in 8192 parts of a "
                      "step");
            EXPECT_EQ(position(pendulum.inner), inner);
            EXPECT_EQ(position(pendulum.outer), outer);
            EXPECT_EQ(scene.simulation->getTimeStamp(), time);
            return;
        }
        EXPECT_LT(pendulum.apart(), 1e-3);
    }
    ADD_FAILURE() << "no step was refused";
}

TEST(JointTest, ADisabledJointHasNoEffect)
{
    Scene scene;
    kvo::RigidBody* bob = scene.body("bob", new kvoCollide::Sphere(0.1), kvo::Vec3(1, 0, 0));
    kvo::ref_ptr<kvo::Hinge> hinge(
        new kvo::Hinge(bob, frameAt(kvo::Vec3(-1, 0, 0)), nullptr, frameAt(kvo::Vec3())));
    hinge->setEnable(false);
    scene.assembly->add(hinge.get());
    scene.run(1.0);
    EXPECT_NEAR(position(bob).x, 1.0, 1e-12);
    EXPECT_NEAR(bob->getVelocity().z, -g, 1e-9);
}

TEST(JointTest, AJointHoldsThroughItsBodysRebuildAndStopsWhenDisabled)
{
    Scene scene;
    kvo::RigidBody* bob = scene.body("bob", new kvoCollide::Sphere(0.1), kvo::Vec3(1, 0, 0));
    kvo::ref_ptr<kvo::Hinge> hinge(
        new kvo::Hinge(bob, frameAt(kvo::Vec3(-1, 0, 0)), nullptr, frameAt(kvo::Vec3())));
    scene.assembly->add(hinge.get());
    scene.run(0.5);
    // A new mass rebuilds the solver body; the joint is made again on it.
    bob->getMassProperties()->setMass(2.0);
    scene.run(0.5);
    EXPECT_NEAR(position(bob).length(), 1.0, 1e-3);

    hinge->setEnable(false);
    const kvo::Vec3 before = bob->getVelocity();
    scene.simulation->stepForward();
    EXPECT_NEAR(bob->getVelocity().z - before.z, -g * scene.simulation->getTimeStep(), 1e-9);

    hinge->setEnable(true);
    scene.run(0.5);
    EXPECT_NEAR(position(bob).length(), 1.0, 1e-2);
}

} // namespace
} // namespace kvoBullet::test
