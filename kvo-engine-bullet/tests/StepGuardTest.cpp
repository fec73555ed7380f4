// The guard in every step (BulletBackend::getGuardedSolves): a solve that leaves a body faster
// than anything in the scene can make it is caught within the step, counted, warned of once per
// body naming it, and the step solved again; nothing flung or not finite is written back. Every
// scene of these tests (Scene.h) fails the test it ends in where the guard caught a solve it was
// not built to have caught.

#include "Scene.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace kvoBullet::test {
namespace {

const bool guardChecked = [] {
    Scene::onGuarded = [](std::uint64_t solves) {
        ADD_FAILURE() << "the step's guard caught " << solves
                      << " solves of the scene: each would have flung a body";
    };
    return true;
}();

TEST(StepGuardTest, ACaughtSolveIsCountedNamedOnceAndWritesNothingFlung)
{
    // Its margin lowered to a tenth, the guard takes every solve of a box sliding on the floor at
    // 1 m/s for a fling: the solve leaves it nearly as fast, ten times faster than a tenth of
    // that. Each step is solved again plainly, caught again, taken again in 4, 16 and 64 parts,
    // each caught in its first part, and taken once more whole, where the box keeps the
    // velocities it had before the solve (gravity and friction act within it): every step is
    // counted once, the box is named once, and nothing faster than it started is written back.
    ASSERT_TRUE(guardChecked);
    for (const double h : {1.0 / 60.0, 1e-3}) {
        SCOPED_TRACE(testing::Message() << "step " << h);
        Scene scene;
        scene.guardExpected = true;
        scene.backend->setGuardMargin(0.1);
        scene.simulation->setTimeStep(h);
        scene.ground();
        kvo::RigidBody* box =
            scene.body("box", new kvoCollide::Box(kvo::Vec3(0.1, 0.1, 0.1)), {0, 0, 0.1});
        box->setVelocity(kvo::Vec3(1, 0, 0));
        velmora::log::LogCapture capture(spdlog::level::warn);
        const long steps = std::lround(0.5 / h);
        double fastest = 0.0;
        for (long i = 0; i < steps; ++i) {
            scene.simulation->stepForward();
            const double speed = box->getVelocity().length() + box->getAngularVelocity().length();
            fastest = std::isfinite(speed) ? std::max(fastest, speed)
                                           : std::numeric_limits<double>::infinity();
        }
        EXPECT_EQ(scene.backend->getGuardedSolves(), static_cast<std::uint64_t>(steps));
        EXPECT_LE(fastest, 1.0 + 1e-12);
        const auto warnings = capture.texts(spdlog::level::warn);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings.front().find("would have flung Rigid body 'box'"), std::string::npos)
            << warnings.front();
    }
}

TEST(StepGuardTest, TheGuardOffOrAtItsMarginLeavesABounceAlone)
{
    // A box bouncing off the floor (restitution 1) at the guard's own margin, and with the guard
    // off, is left to the solve: nothing is caught and it bounces back up to nearly where it fell
    // from.
    for (const double margin : {1000.0, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(testing::Message() << "margin " << margin);
        Scene scene;
        scene.backend->setGuardMargin(margin);
        kvo::RigidBody* ground = scene.ground();
        kvo::RigidBody* box =
            scene.body("box", new kvoCollide::Box(kvo::Vec3(0.1, 0.1, 0.1)), {0, 0, 0.6});
        scene.contact(box, ground)->setRestitution(1.0);
        double highest = 0.0;
        for (long i = 0; i < 60; ++i) {
            scene.simulation->stepForward();
            if (i > 20) {
                highest = std::max(highest, position(box).z);
            }
        }
        EXPECT_EQ(scene.backend->getGuardedSolves(), 0u);
        EXPECT_GT(highest, 0.5);
    }
}

} // namespace
} // namespace kvoBullet::test
