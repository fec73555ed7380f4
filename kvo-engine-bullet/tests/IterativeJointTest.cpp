// Iterative joints between solver bodies: a pendulum swinging on them keeps its energy and its
// circle, whatever the step.

#include "Scene.h"
#include "kvo/Hinge.h"
#include "kvo/Prismatic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace kvoBullet::test {
namespace {

// A body of the given mass and the same moment of inertia about every axis, with that inertia.
struct Weighed {
    kvo::RigidBody* body;
    double mass;
    double moment;
};

Weighed weighed(Scene& scene, const char* name, const kvo::Vec3& at, double mass, double moment)
{
    kvo::RigidBody* body = scene.body(name, nullptr, at);
    body->getMassProperties()->setMass(mass);
    body->getMassProperties()->setInertiaTensor(
        kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(moment, moment, moment)));
    return {body, mass, moment};
}

double energy(const std::vector<Weighed>& bodies)
{
    double sum = 0.0;
    for (const Weighed& b : bodies) {
        const kvo::Vec3 v = b.body->getVelocity();
        const kvo::Vec3 w = b.body->getAngularVelocity();
        sum += 0.5 * b.mass * (v.x * v.x + v.y * v.y + v.z * v.z) +
               0.5 * b.moment * (w.x * w.x + w.y * w.y + w.z * w.z) +
               b.mass * g * position(b.body).z;
    }
    return sum;
}

// A bob hung 1 m below an iterative hinge about the world's y axis, swung out by 1 rad. The
// slider: the light bob held by an iterative prismatic joint along the hinge axis to an arm (1 kg,
// moment 0.01, 0.5 m below the hinge) on the hinge.
struct Pendulum {
    const char* scene;
    double mass;
    double moment;
    bool slider;
};

const Pendulum pendulums[] = {
    {"light bob", 1.0, 1.6e-4, false},
    {"heavier bob", 5.0, 0.5, false},
    {"slider", 1.0, 1.6e-4, true},
};

const double timeSteps[] = {1.0 / 60.0, 1.0 / 240.0, 1e-3};

// Hangs the pendulum in the scene: its bodies, the bob first.
std::vector<Weighed> hang(Scene& scene, const Pendulum& pendulum)
{
    const kvo::Vec3 out(std::sin(1.0), 0, -std::cos(1.0));
    std::vector<Weighed> bodies{weighed(scene, "bob", out, pendulum.mass, pendulum.moment)};
    if (pendulum.slider) {
        bodies.push_back(weighed(scene, "arm", out * 0.5, 1.0, 0.01));
        kvo::ref_ptr<kvo::Constraint> slider =
            new kvo::Prismatic(bodies[0].body, frameAt(kvo::Vec3() - out, zToY), bodies[1].body,
                               frameAt(out * -0.5, zToY));
        slider->setSolveType(kvo::Constraint::ITERATIVE);
        scene.assembly->add(slider.get());
    }
    kvo::ref_ptr<kvo::Constraint> hinge = new kvo::Hinge(
        bodies.back().body, frameAt(kvo::Vec3() - position(bodies.back().body), zToY), nullptr,
        frameAt(kvo::Vec3(), zToY));
    hinge->setSolveType(kvo::Constraint::ITERATIVE);
    scene.assembly->add(hinge.get());
    return bodies;
}

// The energy the pendulum gains hanging straight down: each body's height over the bottom of
// its circle.
double swingEnergy(const std::vector<Weighed>& bodies)
{
    double swing = 0.0;
    for (const Weighed& b : bodies) {
        swing += b.mass * g * (position(b.body).z + position(b.body).length());
    }
    return swing;
}

// Hangs each pendulum in a scene of its own at each step and hands it to `swing`.
void swingEach(const std::function<void(Scene&, const std::vector<Weighed>&, double step)>& swing)
{
    for (const Pendulum& pendulum : pendulums) {
        for (const double step : timeSteps) {
            SCOPED_TRACE(std::string(pendulum.scene) + " at " + std::to_string(step) + " s");
            Scene scene;
            scene.simulation->setTimeStep(step);
            swing(scene, hang(scene, pendulum), step);
        }
    }
}

TEST(IterativeJointTest, APendulumOnIterativeJointsKeepsItsEnergyAndItsCircle)
{
    // Swung for 60 s: its energy where it turns (where the step's velocity carries none of
    // gravity's work) rises by less than 1% of the swing energy over where it started, falls by
    // less than 5%, and it stays within 1 mm of its circle.
    swingEach([](Scene& scene, const std::vector<Weighed>& bodies, double step) {
        const double swing = swingEnergy(bodies);
        const double first = energy(bodies);
        // The energy less where it started at each turn.
        std::vector<double> turns;
        double off = 0.0;
        double along = bodies[0].body->getVelocity().x;
        const long count = std::lround(60.0 / step);
        for (long i = 0; i < count; ++i) {
            scene.simulation->stepForward();
            const kvo::Vec3 p = position(bodies[0].body);
            off = std::max({off, std::abs(std::hypot(p.x, p.z) - 1.0), std::abs(p.y)});
            const double v = bodies[0].body->getVelocity().x;
            if ((v > 0.0) != (along > 0.0)) {
                turns.push_back(energy(bodies) - first);
            }
            along = v;
        }
        ASSERT_GT(turns.size(), 50u);
        EXPECT_LT(*std::max_element(turns.begin(), turns.end()), 0.01 * swing);
        EXPECT_GT(*std::min_element(turns.begin(), turns.end()), -0.05 * swing);
        EXPECT_LT(off, 1e-3);
    });
}

TEST(IterativeJointTest, APendulumOnIterativeJointsKeepsItsEnergyWithinEachSwing)
{
    // Swung for 10 s: after every step its energy stands less than 1% of the swing energy above
    // the lowest it reached before, wherever it swings.
    swingEach([](Scene& scene, const std::vector<Weighed>& bodies, double step) {
        const double swing = swingEnergy(bodies);
        double lowest = energy(bodies);
        double rise = 0.0;
        const long count = std::lround(10.0 / step);
        for (long i = 0; i < count; ++i) {
            scene.simulation->stepForward();
            const double now = energy(bodies);
            lowest = std::min(lowest, now);
            rise = std::max(rise, now - lowest);
        }
        EXPECT_LT(rise, 0.01 * swing);
    });
}

TEST(IterativeJointTest, BodiesOnAnIterativeJointRestingOnTheGroundStay)
{
    // Two 0.5 m cubes of 1 kg side by side on the ground, joined by an iterative hinge between
    // their facing sides: the contacts hold them, and the hinge moves neither.
    for (const double step : timeSteps) {
        SCOPED_TRACE(step);
        Scene scene;
        scene.simulation->setTimeStep(step);
        scene.ground();
        const auto cube = [&scene](const char* name, double x) {
            return scene.body(name, new kvoCollide::Box(kvo::Vec3(0.25, 0.25, 0.25)),
                              kvo::Vec3(x, 0, 0.25));
        };
        kvo::RigidBody* a = cube("a", 0.0);
        kvo::RigidBody* b = cube("b", 0.52);
        kvo::ref_ptr<kvo::Hinge> hinge(new kvo::Hinge(a, frameAt(kvo::Vec3(0.26, 0, 0), zToY), b,
                                                      frameAt(kvo::Vec3(-0.26, 0, 0), zToY)));
        hinge->setSolveType(kvo::Constraint::ITERATIVE);
        scene.assembly->add(hinge.get());
        scene.run(1.0);
        const kvo::Vec3 restA = position(a);
        const kvo::Vec3 restB = position(b);
        double moved = 0.0;
        const long count = std::lround(10.0 / step);
        for (long i = 0; i < count; ++i) {
            scene.simulation->stepForward();
            moved =
                std::max({moved, (position(a) - restA).length(), (position(b) - restB).length()});
        }
        EXPECT_LT(moved, 1e-9);
    }
}

} // namespace
} // namespace kvoBullet::test
