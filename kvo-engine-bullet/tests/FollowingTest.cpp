// Positions follow the velocities a step reports: a joint's coordinate moves in each step by what
// its speeds at the step's two ends say, whether a motor drives it against a load or it swings
// or falls freely, and a coordinate resting on a rigid range's bound sits on it reading no speed.

#include "Scene.h"
#include "kvo/Hinge.h"
#include "kvo/Prismatic.h"
#include "kvo/RangeController.h"
#include "kvo/TargetSpeedController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace kvoBullet::test {
namespace {

// A rod of 1.5 kg, 0.6 m long, hung by one end from a hinge about the world's y axis 1.5 m up,
// its centre of mass 0.3 m below the hinge at angle 0.
kvo::ref_ptr<kvo::Hinge> hungRod(Scene& scene, kvo::RigidBody*& rod)
{
    const double mass = 1.5;
    rod = scene.body("rod", nullptr, kvo::Vec3(0, 0, 1.2));
    rod->getMassProperties()->setMass(mass);
    const double across = mass * (0.05 * 0.05 + 0.6 * 0.6) / 12.0;
    rod->getMassProperties()->setInertiaTensor(kvo::SPDMatrix3x3(
        kvo::Matrix3x3::diagonal(across, across, mass * 2.0 * 0.05 * 0.05 / 12.0)));
    return new kvo::Hinge(rod, frameAt(kvo::Vec3(0, 0, 0.3), zToY), nullptr,
                          frameAt(kvo::Vec3(0, 0, 1.5), zToY));
}

// A 1 kg slider on a prismatic joint along the world's z axis, the coordinate its height.
kvo::ref_ptr<kvo::Prismatic> verticalSlider(Scene& scene, kvo::RigidBody*& slider)
{
    slider = scene.body("slider", nullptr, kvo::Vec3());
    return new kvo::Prismatic(slider, frameAt(kvo::Vec3()), nullptr, frameAt(kvo::Vec3()));
}

void drive(kvo::TargetSpeedController& motor, double speed, double compliance, double force)
{
    motor.setEnable(true);
    motor.setSpeed(speed);
    motor.setCompliance(compliance);
    motor.setForceRange(-force, force);
}

TEST(FollowingTest, AJointsCoordinateMovesByTheSpeedsItsStepReports)
{
    // In every step the coordinate's change, over the step, lies between the speeds the joint
    // reports at the step's start and at its end (within 2% of the larger, or 1e-12), whether
    // the joint is solved directly or iteratively, at 60 Hz and at 1 kHz.
    const double none = std::nan("");
    struct Case {
        const char* name;
        bool slider;       // else the rod
        bool loaded;       // by gravity
        double startSpeed; // of the coordinate
        double motorSpeed; // NaN: no motor
        double compliance;
        double force;
    };
    const Case cases[] = {
        {"a rod a motor turns against gravity", false, true, 0.0, 0.5, 1e-3, 1e30},
        {"a rod swinging freely", false, true, 6.0, none, 0.0, 0.0},
        {"a rod a weak motor cannot hold up", false, true, 8.0, 0.5, 0.0, 2.0},
        {"a rod a motor spins up without a load", false, false, 0.0, 4.0, 0.0, 3.0},
        {"a slider a motor lifts", true, true, 0.0, 0.3, 1e-3, 1e30},
        {"a slider falling freely", true, true, 2.0, none, 0.0, 0.0},
    };
    const auto build = [](Scene& scene, const Case& c) {
        kvo::RigidBody* body = nullptr;
        kvo::ref_ptr<kvo::Constraint1DOF> joint;
        if (c.slider) {
            joint = verticalSlider(scene, body);
            body->setVelocity(kvo::Vec3(0, 0, c.startSpeed));
        } else {
            joint = hungRod(scene, body);
            body->setAngularVelocity(kvo::Vec3(0, c.startSpeed, 0));
        }
        if (!c.loaded) {
            scene.simulation->setUniformGravity(kvo::Vec3());
        }
        if (!std::isnan(c.motorSpeed)) {
            drive(*joint->getMotor1D(), c.motorSpeed, c.compliance, c.force);
        }
        return joint;
    };
    for (const Case& c : cases) {
        for (const int solveType : {kvo::Constraint::DIRECT, kvo::Constraint::ITERATIVE}) {
            for (const double h : {1.0 / 60.0, 1e-3}) {
                SCOPED_TRACE(testing::Message()
                             << c.name << ", solve type " << solveType << ", step " << h);
                Scene scene;
                scene.simulation->setTimeStep(h);
                const kvo::ref_ptr<kvo::Constraint1DOF> joint = build(scene, c);
                joint->setSolveType(solveType);
                scene.assembly->add(joint.get());
                scene.simulation->stepForward();
                const long steps = std::lround(2.0 / h);
                for (long step = 0; step < steps; ++step) {
                    const double angle = joint->getAngle();
                    const double speed = joint->getCurrentSpeed();
                    scene.simulation->stepForward();
                    const double moved = joint->getAngle() - angle;
                    const double low = h * std::min(speed, joint->getCurrentSpeed());
                    const double high = h * std::max(speed, joint->getCurrentSpeed());
                    const double slack = 0.02 * std::max(std::abs(low), std::abs(high)) + 1e-12;
                    ASSERT_GE(moved, low - slack) << "step " << step;
                    ASSERT_LE(moved, high + slack) << "step " << step;
                }
            }
        }
    }
}

TEST(FollowingTest, AMotorTurnsAsFastUnderALoadAsItReports)
{
    // The rod driven at 0.5 rad/s by a motor of gain 1000 turns a whole turn in 4π s at 60 Hz
    // as at 1 kHz, within 1%: gravity holds it back on one half of the turn as much as it
    // pushes it on the other.
    for (const double h : {1.0 / 60.0, 1e-3}) {
        SCOPED_TRACE(h);
        Scene scene;
        scene.simulation->setTimeStep(h);
        kvo::RigidBody* rod = nullptr;
        const kvo::ref_ptr<kvo::Hinge> hinge = hungRod(scene, rod);
        drive(*hinge->getMotor1D(), 0.5, 1e-3, 1e30);
        scene.assembly->add(hinge.get());
        scene.run(4.0 * std::numbers::pi);
        EXPECT_NEAR(hinge->getAngle(), 2.0 * std::numbers::pi, 0.01 * 2.0 * std::numbers::pi);
    }
}

TEST(FollowingTest, ACoordinateOnARigidBoundSitsOnItAndReadsNoSpeed)
{
    // Under gravity, a slider whose range starts where it stands, a rod held sideways by its
    // range's upper bound, and a slider falling 0.5 m onto its range's lower bound: each comes
    // to sit on the bound within 1e-6 and reads a speed within 1e-6, step after step.
    struct Case {
        const char* name;
        std::function<kvo::ref_ptr<kvo::Constraint1DOF>(Scene&)> build;
        double bound;
    };
    const Case cases[] = {
        {"a slider starting on its bound",
         [](Scene& scene) {
             kvo::RigidBody* slider = nullptr;
             kvo::ref_ptr<kvo::Prismatic> prismatic = verticalSlider(scene, slider);
             prismatic->getRange1D()->setEnable(true);
             prismatic->getRange1D()->setRange(0.0, 0.5);
             return prismatic;
         },
         0.0},
        {"a rod held up by its bound",
         [](Scene& scene) {
             kvo::RigidBody* rod = nullptr;
             kvo::ref_ptr<kvo::Hinge> hinge = hungRod(scene, rod);
             hinge->getRange1D()->setEnable(true);
             hinge->getRange1D()->setRange(-3.0, -std::numbers::pi / 2);
             rod->getFrame()->setLocalTranslate(kvo::Vec3(0.3, 0, 1.5));
             rod->getFrame()->setLocalRotate(
                 kvo::Quat::fromAxisAngle(kvo::Vec3(0, 1, 0), -std::numbers::pi / 2));
             return hinge;
         },
         -std::numbers::pi / 2},
        {"a slider falling onto its bound",
         [](Scene& scene) {
             kvo::RigidBody* slider = nullptr;
             kvo::ref_ptr<kvo::Prismatic> prismatic = verticalSlider(scene, slider);
             prismatic->getRange1D()->setEnable(true);
             prismatic->getRange1D()->setRange(-0.5, 0.5);
             return prismatic;
         },
         -0.5},
    };
    for (const Case& c : cases) {
        for (const int solveType : {kvo::Constraint::DIRECT, kvo::Constraint::ITERATIVE}) {
            SCOPED_TRACE(testing::Message() << c.name << ", solve type " << solveType);
            Scene scene;
            const kvo::ref_ptr<kvo::Constraint1DOF> joint = c.build(scene);
            joint->setSolveType(solveType);
            scene.assembly->add(joint.get());
            scene.run(1.0);
            for (int step = 0; step < 60; ++step) {
                scene.simulation->stepForward();
                ASSERT_NEAR(joint->getAngle(), c.bound, 1e-6) << "step " << step;
                ASSERT_NEAR(joint->getCurrentSpeed(), 0.0, 1e-6) << "step " << step;
            }
        }
    }
}

} // namespace
} // namespace kvoBullet::test
