// Generated scenes that once flung a body, each stepped through: no body leaves faster than the
// scene's energy allows (the fling check) and the step's guard never acts, whatever else of them
// still fails (the known faults of SceneSampleTest).

#include "kvovelmora/scenes/SceneRun.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kvovelmora::scenes {
namespace {

TEST(SceneFlingTest, ScenesThatFlungABodyNoLongerDo)
{
    const struct {
        Family family;
        std::uint64_t seed;
        double step;
        const char* what;
    } cases[] = {
        // Rods 4.5 cm long and 1 cm thick, folded onto each other on the floor, their steps
        // divided in 64 parts: links two and three hinges apart, 3 mm inside each other, were
        // pushed apart at the speed that takes that depth out over a part, in every part, with
        // impulses of up to 6 N s through the hinges between them. The chain's energy rose from
        // 0.1 J to 22 J in one step, and a rod left at 41 m/s where the scene's energy allows 15.
        {Family::ChainOnMesh, 8, 1.0 / 60.0, "eighteen rods folding onto a mesh"},
        // Alike: links two and three hinges apart, up to 1 mm inside each other, pushed apart in
        // each of 64 parts with impulses of up to 1.7 N s; the chain's energy rose from 0.03 J to
        // 2 J in one step, and a rod left at 12.2 m/s where the scene's energy allows 11.5.
        {Family::ChainOnBox, 9, 1.0 / 60.0, "seventeen rods folding onto a box"},
        // Five rods of 4.5 cm whirled by a torque motor of 0.52 N m at their top: its torque,
        // pushed in once after the free motion of each step, gave them more than its work, from
        // 4 J to 40,000 J in 2.15 s (the motor's work 25 J), until their free motion could not
        // be followed in 8,192 parts of a step and the step was refused.
        {Family::ChainTorqueMotor, 7, 1.0 / 60.0, "five rods whirled by a torque motor"},
        // Alike, five rods of 16 g on a motor of 0.048 N m: from 0.5 J to 3,900 J in 1.93 s (the
        // motor's work 28 J).
        {Family::ChainTorqueMotor, 16, 1.0 / 60.0, "five light rods whirled by a torque motor"},
        // A pile of masses a million apart with a body of 870 t and 3.5 cm, its density written
        // 1.172475844e+10: the model did not map, and the scene failed every check it makes, the
        // fling and the guard among them (12 of the 15 flings and all 12 guards of 200 seeds).
        {Family::MassPile, 56, 1.0 / 60.0, "a pile with a density over ten digits"},
        // A capsule or a ball shot at a box or hull floor at 5 to 9.7 km/s bounces off it rolling
        // (a capsule 5.5 cm across at 134,000 rad/s, its contact points still on the floor). The
        // guard took its reach from its bounds in the broad phase, which cover its path over the
        // step (161 m): the solve was caught as leaving it at 2.2e7 m/s, and so was the plain
        // one, and the step was taken in parts.
        {Family::ShotAtBox, 49, 1.0 / 60.0, "a capsule shot at a box at 9.7 km/s"},
        {Family::ShotAtBox, 53, 1.0 / 60.0, "a short capsule shot at a box at 8.1 km/s"},
        {Family::ShotAtBox, 59, 1.0 / 60.0, "a ball shot at a box at 5 km/s"},
        {Family::ShotAtHull, 49, 1.0 / 60.0, "a capsule shot at a hull at 9.7 km/s"},
        {Family::ShotAtHull, 53, 1.0 / 60.0, "a short capsule shot at a hull at 8.1 km/s"},
        {Family::ShotAtHull, 59, 1.0 / 60.0, "a ball shot at a hull at 5 km/s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const GeneratedScene scene = generateScene(c.family, c.seed);
        const Figures figures = runScene(scene, c.step);
        EXPECT_TRUE(holds(scene, figures, Invariant::Fling))
            << failureReport(scene, c.step, figures);
        EXPECT_TRUE(holds(scene, figures, Invariant::Guard));
    }
}

// A solve that gives the bodies many times the energy they had, at speeds under the guard's margin,
// is caught by its energy: counted (the guard check fails), solved again, and nothing flung is
// written out. A box of 0.39 × 0.58 × 0.42 m spinning at 4,600 rad/s on a terrain, its corners at
// 1,850 m/s, was thrown at 4,200 m/s by its second step at 240 Hz, with 92 times its energy.
TEST(SceneFlingTest, ASolveGivingEnergyIsCaughtAndFlingsNothing)
{
    const GeneratedScene scene = generateScene(Family::SpinOnField, 186);
    const double step = 1.0 / 240.0;
    const Figures figures = runScene(scene, step);
    EXPECT_TRUE(holds(scene, figures, Invariant::Fling)) << failureReport(scene, step, figures);
    EXPECT_FALSE(holds(scene, figures, Invariant::Guard));
}

} // namespace
} // namespace kvovelmora::scenes
