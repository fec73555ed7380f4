// Positions follow the velocities a step reports: a joint's coordinate moves in each step by what
// its speeds at the step's two ends say, whether a motor drives it against a load or it swings
// or falls freely, and a coordinate resting on a rigid range's bound sits on it reading no speed.

#include "Scene.h"
#include "kvo/Hinge.h"
#include "kvo/LockController.h"
#include "kvo/Prismatic.h"
#include "kvo/RangeController.h"
#include "kvo/TargetSpeedController.h"
#include "kvoCollide/Box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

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

// The controllers of a chain's hinges: a velocity motor at speed 0 (a damper of the gain), a
// torsion spring of the gain's stiffness holding angle 0, one damped over 0.05 s, or a rigid lock
// at the gain's angle (rad).
enum class Holding { motor, spring, dampedSpring, lock };

// A chain of aluminium links 0.5 × 0.05 × 0.05 m (3.375 kg, their mass and inertia generated from
// the box and the density) hung end to end from the world 1 m up on hinges about y, straight and
// horizontal, each hinge held by a soft controller.
struct SoftChain {
    std::vector<kvo::RigidBody*> links;
    std::vector<kvo::ref_ptr<kvo::Hinge>> hinges;
    double stiffness = 0.0; // of the springs, 0 for motors

    SoftChain(Scene& scene, int count, Holding holding, double gain)
    {
        kvo::MaterialRef aluminium(new kvo::Material("aluminium"));
        aluminium->getBulkMaterial()->setDensity(2700.0);
        for (int i = 0; i < count; ++i) {
            kvo::RigidBody* link = scene.body("link", nullptr, kvo::Vec3(0.25 + 0.5 * i, 0, 1),
                                              kvo::RigidBody::DYNAMICS);
            link->getMassProperties()->setAutoGenerateMask(kvo::MassProperties::MASS |
                                                           kvo::MassProperties::CM_OFFSET |
                                                           kvo::MassProperties::INERTIA);
            kvoCollide::GeometryRef bar(
                new kvoCollide::Geometry(new kvoCollide::Box(kvo::Vec3(0.25, 0.025, 0.025))));
            bar->setMaterial(aluminium.get());
            link->add(bar.get());
            kvo::ref_ptr<kvo::Hinge> hinge(
                i == 0 ? new kvo::Hinge(link, frameAt(kvo::Vec3(-0.25, 0, 0), zToY), nullptr,
                                        frameAt(kvo::Vec3(0, 0, 1), zToY))
                       : new kvo::Hinge(link, frameAt(kvo::Vec3(-0.25, 0, 0), zToY), links.back(),
                                        frameAt(kvo::Vec3(0.25, 0, 0), zToY)));
            if (holding == Holding::motor) {
                kvo::TargetSpeedController& motor = *hinge->getMotor1D();
                motor.setEnable(true);
                motor.setSpeed(0.0);
                motor.setCompliance(1.0 / gain);
            } else if (holding == Holding::lock) {
                kvo::LockController& lock = *hinge->getLock1D();
                lock.setEnable(true);
                lock.setPosition(gain);
                lock.setCompliance(0.0);
            } else {
                kvo::LockController& lock = *hinge->getLock1D();
                lock.setEnable(true);
                lock.setPosition(0.0);
                lock.setCompliance(1.0 / gain);
                lock.setDamping(holding == Holding::dampedSpring ? 0.05 : 0.0);
                stiffness = gain;
            }
            scene.assembly->add(hinge.get());
            links.push_back(link);
            hinges.push_back(hinge);
        }
    }

    // The links' kinetic energy and their and the springs' potential energy.
    double energy() const
    {
        double sum = energyTurningAboutY(links);
        for (const auto& hinge : hinges) {
            sum += 0.5 * stiffness * hinge->getAngle() * hinge->getAngle();
        }
        return sum;
    }
};

TEST(FollowingTest, AChainOnSoftControllersMovesAsItsSpeedsSayAndRaisesNothing)
{
    // Chains of 1 to 4 links released straight and horizontal, their hinges held by soft motors
    // at speed 0 of gains 100 to 1e8, by springs or damped springs of stiffness 100 to 1e7 (a
    // link's period from 20 steps at 60 Hz down to a third of a step at 1 kHz, Softness.h), or
    // by rigid locks where they start or 0.3 rad below (there from the first second on), for 5 s
    // at 60 Hz, 240 Hz and 1 kHz: each hinge's angle moves as its reported speeds integrate,
    // within 1% of how far it went and 1e-3 rad (and one step's motion at its first and last
    // speeds, as positions follow the speed at a step's end where a row holds). A chain on motors
    // or locks, which only take energy, never gains any over where it started (within 1e-3 of its
    // links' weight times half its length); one on springs ends no higher than its first second
    // took it: a stepped spring's energy swings, but does not climb. Two soft motors, each
    // straightening the free motion's bend by its share in turn, left most of a step's fall in
    // the other's coordinate: a shoulder turned -0.22 rad while its speed summed to +0.16 rad,
    // and the chain rose. A spring the step resolves moved its coordinate by its free motion's
    // path while its speed took the spring's push whole: a link on a spring of 100 N m/rad turned
    // 0.03 rad in 5 s at 60 Hz while its speed summed to 1.24 rad. Rigid locks stopped one after
    // the other each set the coordinates stopped before moving again: a chain of four held
    // where it started stood still while its shoulder's speed summed to 0.42 rad in 5 s.
    struct Case {
        int links;
        Holding holding;
        double gain;
        double settle = 0.0; // s stepped before the sums start
    };
    std::vector<Case> cases;
    for (const int links : {1, 2, 3, 4}) {
        for (const double gain : {100.0, 1e3, 1e4, 1e8}) {
            cases.push_back({links, Holding::motor, gain});
        }
        for (const double stiffness : {100.0, 1e3, 1e4, 1e5, 1e6, 1e7}) {
            cases.push_back({links, Holding::spring, stiffness});
            cases.push_back({links, Holding::dampedSpring, stiffness});
        }
        cases.push_back({links, Holding::lock, 0.0});
        // Reaching a rigid lock within a step stops the coordinate there, as a rigid range's
        // bound does: its speed before that step is not the one it ends with.
        cases.push_back({links, Holding::lock, -0.3, 1.0});
    }
    for (const Case& c : cases) {
        for (const double h : {1.0 / 60.0, 1.0 / 240.0, 1e-3}) {
            SCOPED_TRACE(testing::Message() << c.links << " links, holding " << int(c.holding)
                                            << ", gain " << c.gain << ", step " << h);
            Scene scene;
            scene.simulation->setTimeStep(h);
            const SoftChain chain(scene, c.links, c.holding, c.gain);
            std::vector<double> start(c.links);
            std::vector<double> first(c.links);
            std::vector<double> summed(c.links, 0.0);
            std::vector<double> travelled(c.links, 0.0);
            std::vector<double> speeds(c.links, 0.0);
            const double scale = 3.375 * c.links * g * 0.5 * c.links;
            scene.run(c.settle);
            scene.simulation->stepForward();
            const double energy = chain.energy();
            double risen = 0.0;
            double highestFirst = energy;
            double highestLast = -std::numeric_limits<double>::infinity();
            for (int i = 0; i < c.links; ++i) {
                start[i] = chain.hinges[i]->getAngle();
                speeds[i] = first[i] = chain.hinges[i]->getCurrentSpeed();
            }
            const long steps = std::lround(5.0 / h);
            for (long step = 0; step < steps; ++step) {
                scene.simulation->stepForward();
                for (int i = 0; i < c.links; ++i) {
                    const double speed = chain.hinges[i]->getCurrentSpeed();
                    summed[i] += 0.5 * h * (speeds[i] + speed);
                    travelled[i] += 0.5 * h * (std::abs(speeds[i]) + std::abs(speed));
                    speeds[i] = speed;
                }
                const double now = chain.energy();
                risen = std::max(risen, now - energy);
                (step * h < 1.0 ? highestFirst : highestLast) =
                    std::max(step * h < 1.0 ? highestFirst : highestLast, now);
            }
            if (c.holding == Holding::motor || c.holding == Holding::lock) {
                EXPECT_LT(risen, 1e-3 * scale);
            } else {
                EXPECT_LT(highestLast, highestFirst + 1e-3 * scale);
            }
            for (int i = 0; i < c.links; ++i) {
                SCOPED_TRACE(i);
                EXPECT_NEAR(chain.hinges[i]->getAngle() - start[i], summed[i],
                            0.01 * travelled[i] + 1e-3 +
                                0.5 * h * (std::abs(first[i]) + std::abs(speeds[i])));
            }
        }
    }
}

} // namespace
} // namespace kvoBullet::test
