// Joints held by rigid rows and joints with weak rows, in articulations: what swings beyond a
// held joint keeps its energy, as do loops closed by a joint's rows, a held motor does not
// creep under a spinning load, and a weak motor, a spring or a damper acts on a pendulum as the
// force it is.

#include "Scene.h"
#include "kvo/FrictionController.h"
#include "kvo/Hinge.h"
#include "kvo/LockController.h"
#include "kvo/Prismatic.h"
#include "kvo/RangeController.h"
#include "kvo/TargetSpeedController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace kvoBullet::test {
namespace {

// A body of the given mass and the same moment of inertia about every axis.
kvo::RigidBody* massive(Scene& scene, const char* name, const kvo::Vec3& at, double mass,
                        double moment, int control = kvo::RigidBody::DYNAMICS)
{
    kvo::RigidBody* body = scene.body(name, nullptr, at, control);
    body->getMassProperties()->setMass(mass);
    body->getMassProperties()->setInertiaTensor(
        kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(moment, moment, moment)));
    return body;
}

// The kinetic and potential energy of bodies made by `massive`.
struct Energy {
    std::vector<std::pair<const kvo::RigidBody*, std::pair<double, double>>> bodies;

    void add(const kvo::RigidBody* body, double mass, double moment)
    {
        bodies.push_back({body, {mass, moment}});
    }

    double kinetic() const
    {
        double sum = 0.0;
        for (const auto& [body, inertia] : bodies) {
            const kvo::Vec3 v = body->getVelocity();
            const kvo::Vec3 w = body->getAngularVelocity();
            sum += 0.5 * inertia.first * (v.x * v.x + v.y * v.y + v.z * v.z) +
                   0.5 * inertia.second * (w.x * w.x + w.y * w.y + w.z * w.z);
        }
        return sum;
    }

    double operator()() const
    {
        double sum = kinetic();
        for (const auto& [body, inertia] : bodies) {
            sum += inertia.first * g * position(body).z;
        }
        return sum;
    }
};

// A rigid motor at speed 0 with force to spare.
void holdStill(kvo::TargetSpeedController& motor)
{
    motor.setEnable(true);
    motor.setSpeed(0.0);
    motor.setCompliance(1e-8);
    motor.setForceRange(kvo::RangeReal(-1e6, 1e6));
}

enum class Holder { Range, Motor, Friction, SliderStop, Static };

TEST(HeldJointTest, ABobSwingingBeyondAHeldJointKeepsItsEnergy)
{
    // A 5 kg arm of 1 m along x, hinged about y at the origin and pressed by gravity onto the
    // upper bound of its range, or held by a rigid motor at speed 0 or by static friction of
    // 1000 N m, or a 5 kg cart resting on the stop of a vertical slider; a 0.2 kg bob hangs
    // 0.5 m from a hinge about y at the arm's tip and swings from 1.5 rad (0.91 J). Over 20 s its
    // energy rises by less than 1% of that, at 60 Hz and at 1 kHz, as beyond a static arm.
    const double swing = 0.2 * g * 0.5 * (1.0 - std::cos(1.5));
    for (const Holder holder :
         {Holder::Range, Holder::Motor, Holder::Friction, Holder::SliderStop, Holder::Static}) {
        for (const double h : {1.0 / 60.0, 1e-3}) {
            SCOPED_TRACE(testing::Message()
                         << "holder " << static_cast<int>(holder) << ", step " << h);
            Scene scene;
            scene.simulation->setTimeStep(h);
            Energy energy;
            kvo::RigidBody* arm = massive(scene, "arm", kvo::Vec3(0.5, 0, 0), 5.0, 0.42,
                                          holder == Holder::Static ? kvo::RigidBody::STATIC
                                                                   : kvo::RigidBody::DYNAMICS);
            if (holder == Holder::SliderStop) {
                kvo::ref_ptr<kvo::Prismatic> slider(new kvo::Prismatic(
                    arm, frameAt(kvo::Vec3()), nullptr, frameAt(kvo::Vec3(0.5, 0, 0))));
                slider->getRange1D()->setEnable(true);
                slider->getRange1D()->setRange(0.0, 0.5);
                scene.assembly->add(slider.get());
            } else if (holder != Holder::Static) {
                kvo::ref_ptr<kvo::Hinge> hinge(new kvo::Hinge(arm,
                                                              frameAt(kvo::Vec3(-0.5, 0, 0), zToY),
                                                              nullptr, frameAt(kvo::Vec3(), zToY)));
                if (holder == Holder::Range) {
                    hinge->getRange1D()->setEnable(true);
                    hinge->getRange1D()->setRange(-0.5, 0.0);
                } else if (holder == Holder::Friction) {
                    hinge->getFrictionController()->setEnable(true);
                    hinge->getFrictionController()->setMinimumStaticFrictionForceRange(-1e3, 1e3);
                } else {
                    holdStill(*hinge->getMotor1D());
                }
                scene.assembly->add(hinge.get());
            }
            if (holder != Holder::Static) {
                energy.add(arm, 5.0, 0.42);
            }
            const kvo::Vec3 hang(0.5 * std::sin(1.5), 0, -0.5 * std::cos(1.5));
            kvo::RigidBody* bob = massive(scene, "bob", kvo::Vec3(1, 0, 0) + hang, 0.2, 1e-5);
            energy.add(bob, 0.2, 1e-5);
            scene.assembly->add(new kvo::Hinge(bob, frameAt(kvo::Vec3() - hang, zToY), arm,
                                               frameAt(kvo::Vec3(0.5, 0, 0), zToY)));
            const double first = energy();
            double rise = 0.0;
            const long steps = std::lround(20.0 / h);
            for (long step = 0; step < steps; ++step) {
                scene.simulation->stepForward();
                rise = std::max(rise, energy() - first);
            }
            EXPECT_LT(rise, 0.01 * swing);
            EXPECT_NEAR(position(arm).z, 0.0, 1e-6);
        }
    }
}

// A loop of rods hung about y from the world, one of its joints closing it (or holding it to the
// world) with rows of its own, and the hinges' attachment points: for each, the point on a body
// that is to stay at a point on another (the world: null).
struct Loop {
    struct Pin {
        kvo::RigidBody* body;
        kvo::Vec3 point;
        kvo::RigidBody* other;
        kvo::Vec3 at;
    };
    Energy energy;
    std::vector<Pin> pins;

    // How far the hinges stand open.
    double gap() const
    {
        double gap = 0.0;
        for (const Pin& pin : pins) {
            const kvo::Vec3 there =
                pin.other ? pin.other->getFrame()->getMatrix().transformPoint(pin.at) : pin.at;
            gap = std::max(
                gap,
                (pin.body->getFrame()->getMatrix().transformPoint(pin.point) - there).length());
        }
        return gap;
    }

    // A rod of 1 kg between two points in the plane y = 0, its moment that of a thin rod about
    // its middle.
    kvo::RigidBody* rod(Scene& scene, const char* name, const kvo::Vec3& from, const kvo::Vec3& to)
    {
        const double length = (to - from).length();
        kvo::RigidBody* body = massive(scene, name, (from + to) * 0.5, 1.0, length * length / 12.0);
        energy.add(body, 1.0, length * length / 12.0);
        return body;
    }

    // A hinge about y through the point between two unturned bodies (null: the world).
    kvo::Hinge* hinge(Scene& scene, kvo::RigidBody* a, kvo::RigidBody* b, const kvo::Vec3& at)
    {
        const kvo::Vec3 inA = at - position(a);
        const kvo::Vec3 inB = b ? at - position(b) : at;
        auto* hinge = new kvo::Hinge(a, frameAt(inA, zToY), b, frameAt(inB, zToY));
        scene.assembly->add(hinge);
        pins.push_back({a, inA, b, inB});
        return hinge;
    }
};

// A four-bar hung from pivots at the origin and 2 m along x: its crank swung out by 1 rad, the
// rocker's tip below the line between the crank's tip and the second pivot.
Loop fourBar(Scene& scene, double crank, double coupler, double rocker)
{
    const kvo::Vec3 pivot(2, 0, 0);
    const kvo::Vec3 a(crank * std::sin(1.0), 0, -crank * std::cos(1.0));
    const kvo::Vec3 b = fourBarMeeting(a, pivot, coupler, rocker);
    Loop loop;
    kvo::RigidBody* crankRod = loop.rod(scene, "crank", kvo::Vec3(), a);
    kvo::RigidBody* couplerRod = loop.rod(scene, "coupler", a, b);
    kvo::RigidBody* rockerRod = loop.rod(scene, "rocker", pivot, b);
    loop.hinge(scene, crankRod, nullptr, kvo::Vec3());
    loop.hinge(scene, couplerRod, crankRod, a);
    loop.hinge(scene, rockerRod, nullptr, pivot);
    loop.hinge(scene, couplerRod, rockerRod, b);
    return loop;
}

Loop parallelogram(Scene& scene)
{
    return fourBar(scene, 1.0, 2.0, 1.0);
}

// A four-bar that is no parallelogram: its crank turns through the positions where it lines up
// with the coupler.
Loop togglingFourBar(Scene& scene)
{
    return fourBar(scene, 1.0, 2.2, 1.4);
}

// Two rods of 1 m lying along x from a hinge to the world, the second hinged to the first's tip;
// the first hinge is iterative, so that the rods make an articulation on a floating base held to
// the world by that hinge's rows.
Loop iterativelyHungDoublePendulum(Scene& scene)
{
    Loop loop;
    kvo::RigidBody* upper = loop.rod(scene, "upper", kvo::Vec3(), kvo::Vec3(1, 0, 0));
    kvo::RigidBody* lower = loop.rod(scene, "lower", kvo::Vec3(1, 0, 0), kvo::Vec3(2, 0, 0));
    loop.hinge(scene, upper, nullptr, kvo::Vec3())->setSolveType(kvo::Constraint::ITERATIVE);
    loop.hinge(scene, lower, upper, kvo::Vec3(1, 0, 0));
    return loop;
}

TEST(HeldJointTest, ALoopClosedByJointRowsKeepsItsEnergy)
{
    // Released from rest, each loop keeps its energy within 1% of the most kinetic energy it
    // reaches (its swing) and its hinges closed within 1 mm over 60 s at 60 Hz, 240 Hz and
    // 1 kHz: the four-bar parallelogram (crank and rocker of 1 m, coupler of 2 m), one that is
    // no parallelogram (crank 1 m, coupler 2.2 m, rocker 1.4 m) passing through its toggle
    // positions, and a double pendulum held to the world by an iterative hinge.
    struct Case {
        const char* name;
        Loop (*build)(Scene&);
    };
    const Case cases[] = {{"parallelogram", parallelogram},
                          {"four-bar through its toggle positions", togglingFourBar},
                          {"double pendulum on an iterative hinge", iterativelyHungDoublePendulum}};
    for (const Case& c : cases) {
        for (const double h : {1.0 / 60.0, 1.0 / 240.0, 1e-3}) {
            SCOPED_TRACE(testing::Message() << c.name << ", step " << h);
            Scene scene;
            scene.simulation->setTimeStep(h);
            const Loop loop = c.build(scene);
            const double first = loop.energy();
            double drift = 0.0;
            double swing = 0.0;
            double gap = 0.0;
            const long steps = std::lround(60.0 / h);
            for (long step = 0; step < steps; ++step) {
                scene.simulation->stepForward();
                drift = std::max(drift, std::abs(loop.energy() - first));
                swing = std::max(swing, loop.energy.kinetic());
                gap = std::max(gap, loop.gap());
            }
            EXPECT_LT(drift, 0.01 * swing);
            EXPECT_LT(gap, 1e-3);
        }
    }
}

TEST(HeldJointTest, AMotorHoldingAnArmUnderASpinningBobDoesNotCreep)
{
    // A 5 kg arm of 1 m held out along x by a rigid motor at speed 0 on its hinge about y; at
    // its tip a 0.3 kg bob, its centre of mass 0.1 m off the axis, spins at 30 rad/s on a hinge
    // along the arm (a free motion that, were the arm free, needs two parts a step at 60 Hz).
    // Over 10 s at 60, 120 and 240 Hz the arm turns by less than 1e-3 rad and the bob keeps
    // its spin within 1 rad/s.
    for (const double h : {1.0 / 60.0, 1.0 / 120.0, 1.0 / 240.0}) {
        SCOPED_TRACE(h);
        Scene scene;
        scene.simulation->setTimeStep(h);
        kvo::RigidBody* arm = massive(scene, "arm", kvo::Vec3(0.5, 0, 0), 5.0, 0.42);
        kvo::ref_ptr<kvo::Hinge> hinge(new kvo::Hinge(arm, frameAt(kvo::Vec3(-0.5, 0, 0), zToY),
                                                      nullptr, frameAt(kvo::Vec3(), zToY)));
        holdStill(*hinge->getMotor1D());
        scene.assembly->add(hinge.get());
        kvo::RigidBody* bob = scene.body("bob", nullptr, kvo::Vec3(1.0, 0, 0.1));
        bob->getMassProperties()->setMass(0.3);
        bob->getMassProperties()->setInertiaTensor(
            kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(0.0015, 0.00075, 0.00075)));
        bob->setAngularVelocity(kvo::Vec3(30, 0, 0));
        const kvo::Quat zToX = kvo::Quat::fromAxisAngle(kvo::Vec3(0, 1, 0), std::numbers::pi / 2);
        scene.assembly->add(new kvo::Hinge(bob, frameAt(kvo::Vec3(0, 0, -0.1), zToX), arm,
                                           frameAt(kvo::Vec3(0.5, 0, 0), zToX)));
        scene.run(10.0);
        EXPECT_LT(std::abs(hinge->getAngle()), 1e-3);
        EXPECT_NEAR(bob->getAngularVelocity().x, 30.0, 1.0);
    }
}

TEST(HeldJointTest, AWeakRowActsOnAPendulumAsTheForceItIs)
{
    // A 1 m pendulum of 1 kg swung from 0.05 rad, its hinge about y to the world: with a
    // motor at speed 0 of gain 1e-6, or a torsion spring of 0.1 N m/rad, it keeps 99% of its
    // amplitude over 10 s; a damper (a motor at speed 0) of gain c = 0.2 N m s damps it at
    // c / 2I, within 5%; at 60 Hz and at 1 kHz.
    struct Case {
        const char* name;
        bool motor; // else a lock at 0
        double compliance;
        double decay; // 1/s
    };
    const Case cases[] = {
        {"weak motor", true, 1e6, 0.0}, {"spring", false, 10.0, 0.0}, {"damper", true, 5.0, 0.1}};
    for (const Case& c : cases) {
        for (const double h : {1.0 / 60.0, 1e-3}) {
            SCOPED_TRACE(testing::Message() << c.name << ", step " << h);
            Scene scene;
            scene.simulation->setTimeStep(h);
            const double start = 0.05;
            kvo::RigidBody* bob =
                massive(scene, "bob", kvo::Vec3(std::sin(start), 0, -std::cos(start)), 1.0, 1e-5);
            kvo::ref_ptr<kvo::Hinge> hinge(
                new kvo::Hinge(bob, frameAt(kvo::Vec3() - position(bob), zToY), nullptr,
                               frameAt(kvo::Vec3(), zToY)));
            if (c.motor) {
                kvo::TargetSpeedController& motor = *hinge->getMotor1D();
                motor.setEnable(true);
                motor.setSpeed(0.0);
                motor.setCompliance(c.compliance);
                motor.setForceRange(kvo::RangeReal(-1e6, 1e6));
            } else {
                kvo::LockController& lock = *hinge->getLock1D();
                lock.setEnable(true);
                lock.setPosition(0.0);
                lock.setCompliance(c.compliance);
                lock.setDamping(0.0);
            }
            scene.assembly->add(hinge.get());
            // The swing's peaks: when it turns back.
            std::vector<std::pair<double, double>> peaks;
            double before = start;
            double last = start;
            const long steps = std::lround(10.0 / h);
            for (long step = 0; step < steps; ++step) {
                scene.simulation->stepForward();
                const double angle = std::atan2(position(bob).x, -position(bob).z);
                if (std::abs(last) >= std::abs(before) && std::abs(last) > std::abs(angle)) {
                    peaks.push_back({scene.simulation->getTimeStamp() - h, std::abs(last)});
                }
                before = last;
                last = angle;
            }
            ASSERT_GE(peaks.size(), 2u);
            const double rate = std::log(peaks.front().second / peaks.back().second) /
                                (peaks.back().first - peaks.front().first);
            if (c.decay == 0.0) {
                EXPECT_GT(peaks.back().second, 0.99 * start);
            } else {
                EXPECT_NEAR(rate, c.decay, 0.05 * c.decay);
            }
        }
    }
}

} // namespace
} // namespace kvoBullet::test
