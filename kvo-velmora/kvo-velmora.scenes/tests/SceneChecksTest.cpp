// The checks of a generated scene catch what they are for: scenes made wrong on purpose, each by
// one edit of a generated model's text, fail the invariant the edit breaks. And a scene repeats:
// the same family and seed give the same text and the same figures, and a failure's report
// carries what repeats it.

#include "kvovelmora/scenes/SceneRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kvovelmora::scenes {
namespace {

// The text with the first `from` replaced by `to`.
std::string edited(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(SceneChecksTest, ScenesMadeWrongFailTheInvariantTheyBreak)
{
    const struct {
        const char* what;
        Family family;
        std::uint64_t seed;
        const char* from;
        const char* to;
        Invariant broken;
    } cases[] = {
        {"a floor that nothing meets", Family::RestBoxOnBox, 1, "            material: Ground\n",
         "            material: Ground\n            enable_collisions: false\n", Invariant::Floor},
        {"a body placed 5 cm above the floor", Family::RestSphereOnBox, 1,
         "kinematics.local_transform.position: Math.Vec3.from_xyz(",
         "kinematics.local_transform.position: Math.Vec3.from_xyz(0, 0, 0.05) + "
         "Math.Vec3.from_xyz(",
         Invariant::RestMove},
        {"a ramp of four times the friction's angle", Family::RampOnBox, 1,
         "coefficient: ", "coefficient: 0.25 * ", Invariant::Hold},
        {"two bodies that pass through each other", Family::Impact, 2,
         "            material: First\n",
         "            material: First\n            enable_collisions: false\n", Invariant::Overlap},
        {"a column whose second box (of 0.13 m) stands 0.12 m aside", Family::Column, 3,
         "    box1 is Physics3D.Bodies.RigidBody:\n"
         "        kinematics.local_transform.position: Math.Vec3.from_xyz(0",
         "    box1 is Physics3D.Bodies.RigidBody:\n"
         "        kinematics.local_transform.position: Math.Vec3.from_xyz(0.12, 0, 0) + "
         "Math.Vec3.from_xyz(0",
         Invariant::Tilt},
        {"a bowl that nothing meets", Family::Bowl, 1, "            material: Ground\n",
         "            material: Ground\n            enable_collisions: false\n", Invariant::Floor},
        {"jagged bumps that nothing meets", Family::DropOnBumps, 1,
         "            material: Ground\n",
         "            material: Ground\n            enable_collisions: false\n", Invariant::Floor},
        {"a grasp closing from a gap with one finger at a twentieth of its force",
         Family::GapGraspForce, 1, "default_force: ", "default_force: 0.05 * ", Invariant::Hold},
        {"a chain's torque motor 30 times as strong as the scene allows for",
         Family::ChainTorqueMotor, 1, "default_torque: ", "default_torque: 30 * ",
         Invariant::Fling},
        {"a pile whose light bodies bounce off the floor at over four times the speed they land at",
         Family::Pile, 1, "material_2: Ground\n        normal_restitution: ",
         "material_2: Ground\n        normal_restitution: 4 + ", Invariant::Squeeze},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GeneratedScene scene = generateScene(c.family, c.seed);
        const Figures sound = runScene(scene, 1e-3);
        ASSERT_TRUE(holds(scene, sound, c.broken)) << failureReport(scene, 1e-3, sound);
        scene.text = edited(scene.text, c.from, c.to);
        const Figures figures = runScene(scene, 1e-3);
        EXPECT_FALSE(figures.broken) << figures.why;
        EXPECT_FALSE(holds(scene, figures, c.broken)) << scene.text;
        EXPECT_FALSE(passes(scene, runScene(scene, 1e-3, RunTo::FirstFailure)));
    }
}

// A failure a user sees is told apart from a correction below that, and either prints its size.
TEST(SceneChecksTest, AFailureIsSeenOrACorrectionByItsSize)
{
    const struct {
        const char* what;
        const char* lift;
        Outcome outcome;
        const char* report;
    } cases[] = {
        {"a ball placed where it rests", "", Outcome::Passed, ""},
        {"a ball placed 0.5 mm above the floor", "Math.Vec3.from_xyz(0, 0, 0.0005) + ",
         Outcome::Corrected, "mm (a correction below what a user sees)\n"},
        {"a ball placed 5 cm above the floor", "Math.Vec3.from_xyz(0, 0, 0.05) + ", Outcome::Seen,
         "rest move 0.05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GeneratedScene scene = generateScene(Family::RestSphereOnBox, 1);
        const std::string at = "kinematics.local_transform.position: ";
        scene.text = edited(scene.text, at, at + c.lift);
        const Figures figures = runScene(scene, 1e-3);
        EXPECT_EQ(outcomeOf(scene, figures), c.outcome) << failureReport(scene, 1e-3, figures);
        EXPECT_NE(failureReport(scene, 1e-3, figures).find(c.report), std::string::npos)
            << failureReport(scene, 1e-3, figures);
    }
}

// The floor check looks only over the floor: a body placed past the 20 m floor's edge falls
// below the floor's plane without being in the floor, flung or squeezed out, on a box, a ramp, a
// terrain and a mesh of bumps, and from a pile, whose fastest fall it outruns as it falls on.
TEST(SceneChecksTest, ABodyPastTheFloorsEdgeIsNotInTheFloor)
{
    for (const Family family : {Family::RestSphereOnBox, Family::RampOnBox,
                                Family::RestSphereOnField, Family::DropOnBumps, Family::Pile}) {
        SCOPED_TRACE(familyInfo(family).name);
        GeneratedScene scene = generateScene(family, 1);
        const std::string at = "kinematics.local_transform.position: ";
        scene.text = edited(scene.text, at, at + "Math.Vec3.from_xyz(0, 13, 0) + ");
        const Figures figures = runScene(scene, 1e-3);
        for (const Invariant invariant : {Invariant::Floor, Invariant::Fling, Invariant::Squeeze}) {
            EXPECT_TRUE(holds(scene, figures, invariant)) << failureReport(scene, 1e-3, figures);
        }
    }
}

// A body dropped onto a floor of bumps starts above them. Drawn from the plane below them, it
// began inside them: seeds 124 and 808 fell through the bumps, at 27 m/s at the end, and seed 272
// was thrown out of them at 7.6 m/s in its tenth step.
TEST(SceneChecksTest, ABodyDroppedOntoBumpsStartsAboveThem)
{
    for (const std::uint64_t seed : {124, 272, 808}) {
        SCOPED_TRACE(seed);
        const GeneratedScene scene = generateScene(Family::RandomDropOnBumps, seed);
        const Figures figures = runScene(scene, 1e-3);
        for (const Invariant invariant : {Invariant::Floor, Invariant::Fling}) {
            EXPECT_TRUE(holds(scene, figures, invariant)) << failureReport(scene, 1e-3, figures);
        }
    }
}

// A hull whose points are written from an origin off it is placed with its lowest point on the
// floor, wherever the origin lies: seed 11 writes them from a point 81 mm below the hull, which
// left it 81 mm above the floor when the generator took the origin for a point of the hull.
TEST(SceneChecksTest, AnOffCentreHullIsPlacedOnTheFloor)
{
    const GeneratedScene scene = generateScene(Family::OffCentreRestOnBox, 11);
    const Figures figures = runScene(scene, 1e-3);
    EXPECT_TRUE(holds(scene, figures, Invariant::RestMove)) << failureReport(scene, 1e-3, figures);
}

TEST(SceneChecksTest, TheSameSeedGivesTheSameSceneAndFigures)
{
    for (const Family family : {Family::Pile, Family::ChainRange, Family::DropHullOnField}) {
        SCOPED_TRACE(familyInfo(family).name);
        const GeneratedScene first = generateScene(family, 7);
        const GeneratedScene again = generateScene(family, 7);
        EXPECT_EQ(first.text, again.text);
        EXPECT_NE(first.text, generateScene(family, 8).text);
        const Figures a = runScene(first, 1.0 / 60.0);
        const Figures b = runScene(again, 1.0 / 60.0);
        for (std::size_t k = 0; k < invariantCount; ++k) {
            EXPECT_EQ(a.worst[k], b.worst[k]) << invariantName(static_cast<Invariant>(k));
            EXPECT_EQ(a.when[k], b.when[k]) << invariantName(static_cast<Invariant>(k));
        }
    }
}

TEST(SceneChecksTest, AFailureReportsWhatRepeatsIt)
{
    GeneratedScene scene = generateScene(Family::RestBoxOnBox, 5);
    scene.text = edited(scene.text, "            material: Ground\n",
                        "            material: Ground\n            enable_collisions: false\n");
    const Figures figures = runScene(scene, 1.0 / 60.0);
    const std::string report = failureReport(scene, 1.0 / 60.0, figures);
    EXPECT_NE(report.find("rest box on box, seed 5, step 1/60 s: floor "), std::string::npos)
        << report;
    EXPECT_NE(report.find("velmora --simulate 2 --time-step 0.016666666666666666 MODEL"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find(scene.text), std::string::npos) << report;
}

TEST(SceneChecksTest, AModelThatDoesNotMapFailsEveryInvariantItChecks)
{
    GeneratedScene scene = generateScene(Family::ChainFree, 1);
    scene.text = edited(scene.text, "charges: [support.axle", "charges: [support.nothing");
    const Figures figures = runScene(scene, 1.0 / 60.0);
    EXPECT_TRUE(figures.broken);
    EXPECT_NE(figures.why.find("the model does not map cleanly"), std::string::npos) << figures.why;
    EXPECT_FALSE(holds(scene, figures, Invariant::Energy));
    EXPECT_FALSE(holds(scene, figures, Invariant::FollowMove));
    EXPECT_TRUE(holds(scene, figures, Invariant::Hold));
}

// A number is written as the model reads it: a body of a pile of masses a million apart, 3.5 cm
// across and of 870 t, has a density written with an exponent (1.17e10), which written with a
// plus sign (1.17e+10) did not map.
TEST(SceneChecksTest, ADensityOverTenDigitsIsWrittenAsTheModelReadsIt)
{
    const GeneratedScene scene = generateScene(Family::MassPile, 56);
    EXPECT_NE(scene.text.find("density: 1.172475844e10\n"), std::string::npos) << scene.text;
    const Figures figures = runScene(scene, 1.0 / 60.0, RunTo::FirstFailure);
    EXPECT_FALSE(figures.broken) << figures.why;
}

} // namespace
} // namespace kvovelmora::scenes
