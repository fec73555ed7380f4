// Satisfying a mate by turning one frame about a degree of freedom an earlier hinge left.

#include "SolverFixture.h"

namespace velmora::Physics3D::Snap::test {
namespace {

// The arm turns about the z axis through the origin (the pivot hinge, its degree of freedom on
// the arm's frame through h); the joint brings the arm's tip to the ground's target t.
struct OneFrameCase {
    std::string name;
    std::string joint;
    // Given in the ground's frame, which stands 0.25 up the z axis; the tip is given in the arm's
    // frame, which starts out turned.
    std::string target;
    std::string targetAxis;
    std::string tip;
    // Model text appended after the joint, empty for no range.
    std::string ranges;
    // Empty: the solver turns the arm; else its trace lines, in order.
    std::vector<std::string> failure;
};

void PrintTo(const OneFrameCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string oneFrameMechanism(const OneFrameCase& c)
{
    // The ground's frame is raised by 0.25 and its pivot connector lowered by as much, so the
    // pivot sits at the system's origin, where the arm's `h` already is. The arm starts turned by
    // 0.5676 radians: its quaternion gives the cosine 0.96² - 0.28² = 0.8432 and the sine 2 * 0.28
    // * 0.96 = 0.5376. The axis of `h` is three units long, so the solver cannot take it for a
    // unit vector.
    return R"(Test:
    mech is Physics3D.System:
        ground is Physics3D.Bodies.RigidBody:
            kinematics.local_transform.position: Math.Vec3.from_xyz(0, 0, 0.25)
            p is Physics3D.Charges.MateConnector:
                position: Math.Vec3.from_xyz(0, 0, -0.25)
            t is Physics3D.Charges.MateConnector:
                position: Math.Vec3.from_xyz()" +
           c.target + R"()
                main_axis: Math.Vec3.from_xyz()" +
           c.targetAxis + R"()
                normal: Math.Vec3.from_xyz(1, 0, 0)
        arm is Physics3D.Bodies.RigidBody:
            kinematics.local_transform.rotation: Math.Quat.from_xyzw(0, 0, 0.28, 0.96)
            h is Physics3D.Charges.MateConnector:
                main_axis: Math.Vec3.from_xyz(0, 0, 3)
            tip is Physics3D.Charges.MateConnector:
                position: Math.Vec3.from_xyz()" +
           c.tip + R"()
                normal: Math.Vec3.from_xyz(1, 0, 0)
        pivot is Physics3D.Interactions.Hinge:
            charges: [mech.ground.p, mech.arm.h]
        joint is Physics3D.Interactions.)" +
           c.joint + ":\n            charges: [mech.ground.t, mech.arm.tip]\n" + c.ranges;
}

// Both sets of charges matter: the arm's turn changes the angle of the joint and that of the
// pivot, and a range on either can reject it.
const std::string oneFrameJointCharges = "[mech.ground.t, mech.arm.tip]";
const std::string pivotCharges = "[mech.ground.p, mech.arm.h]";
const std::vector<std::string> oneFrameConnectors{"mech.ground.p", "mech.ground.t", "mech.arm.h",
                                                  "mech.arm.tip"};

class RotateOneFrame : public SolverFixture, public ::testing::WithParamInterface<OneFrameCase> {};

// Runs one row on the turn the pivot left to the arm. A failure must give the expected lines and
// leave each connector's bits alone; a success must log nothing and point the tip the way of the
// target.
TEST_P(RotateOneFrame, TurnsOrLeavesEverything)
{
    const auto& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(load(oneFrameMechanism(c)));
    ASSERT_NO_FATAL_FAILURE(gather());
    // Stands for what solving the pivot hinge would have left, so the joint is tested without
    // running that step.
    const auto turn = dof(SnapDOF::Rotational, "mech.arm.h", "mech.arm", "mech.pivot");
    const auto before = bits(oneFrameConnectors);
    log::LogCapture capture;
    const bool turned = rotateOneFrame(m_snap, turn, snapMate("mech.joint"));
    EXPECT_EQ(turned, c.failure.empty());
    if (!turned) {
        EXPECT_EQ(solverLines(capture), c.failure);
        EXPECT_EQ(bits(oneFrameConnectors), before);
        return;
    }
    EXPECT_TRUE(solverLines(capture).empty());
    // The tip's offset from the axis now points where the target's does; only the directions
    // are compared, as the offsets may differ within the length limit.
    const auto z = vec(0, 0, 1);
    // Drops the part along z and normalizes the rest. It needs a point off the axis; the row with
    // both connectors on the axis expects a failure and has returned by now.
    const auto across = [&](const std::string& path) {
        const auto point = pointOf(path);
        return (point - z * point->dot(z))->normal();
    };
    EXPECT_TRUE(near(across("mech.arm.tip"), across("mech.ground.t"), 1e-12));
    // Of the two quaternions for one rotation, the solver must store the one whose w is not
    // negative.
    EXPECT_GE(frame("mech.arm")->transform->rotation()->w(), 0.0);
}

// In the quarter turn row the tip starts at (0.8432, 0.5376) and goes to (0, 1), so the arm turns
// by 1.0032. The ranges are checked against the resulting angle, 0.5676 + 1.0032 = 1.5708, and not
// against the turn itself: [1.5, 1.6] accepts it though 1.0032 lies outside. Distances from the
// axis may differ by 5e-8 but not by 2e-7. Heights along the axis are not compared: the Lock row
// succeeds with the target at 2.25 and the tip at -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, RotateOneFrame,
    ::testing::Values(
        OneFrameCase{"QuarterTurn", "Hinge", "0, 1, 0", "0, 0, 1", "1, 0, 0", "", {}},
        // The turn is next to nothing: measured in full precision, not as an arc cosine.
        OneFrameCase{"AlreadyInPlace", "Hinge", "0.8432, 0.5376, 0", "0, 0, 1", "1, 0, 0", "", {}},
        OneFrameCase{"OffsetsAlongTheAxisAreNotCompared",
                     "Lock",
                     "-0.6, 0.8, 2",
                     "0, 0, 5",
                     "1, 0, -1",
                     "",
                     {}},
        OneFrameCase{"OffsetsWithinTheLengthLimit",
                     "Hinge",
                     "0, 1.00000005, 0",
                     "0, 0, 1",
                     "1, 0, 0",
                     "",
                     {}},
        OneFrameCase{"OffsetsBeyondTheLengthLimit",
                     "Hinge",
                     "0, 1.0000002, 0",
                     "0, 0, 1",
                     "1, 0, 0",
                     "",
                     {"Rotational dof can't satisfy mate: Test.mech.joint since the rotated "
                      "position would not align."}},
        OneFrameCase{"FixedConnectorOnTheAxis",
                     "Hinge",
                     "0, 0, 0.5",
                     "0, 0, 1",
                     "0, 0, 0",
                     "",
                     {"Rotational dof can't satisfy mate: Test.mech.joint. Can't rotate a zero "
                      "length vector."}},
        OneFrameCase{"OppositeConnectorAxes",
                     "Hinge",
                     "0, 1, 0",
                     "0, 0, -1",
                     "1, 0, 0",
                     "",
                     {"SNAP failed to rotated frames for mate: Test.mech.joint",
                      "Rotation axes of the mate connectors does not point in the same "
                      "direction"}},
        OneFrameCase{"MateRangeHoldsTheTurn",
                     "Hinge",
                     "0, 1, 0",
                     "0, 0, 1",
                     "1, 0, 0",
                     rangeText("range", "RotationalRange", oneFrameJointCharges, "1.5", "1.6"),
                     {}},
        OneFrameCase{"ReversedMateRangeHoldsTheTurn",
                     "Hinge",
                     "0, 1, 0",
                     "0, 0, 1",
                     "1, 0, 0",
                     rangeText("range", "RotationalRange", oneFrameJointCharges, "1.6", "1.5"),
                     {}},
        OneFrameCase{"MateRangeRejects",
                     "Hinge",
                     "0, 1, 0",
                     "0, 0, 1",
                     "1, 0, 0",
                     rangeText("range", "RotationalRange", oneFrameJointCharges, "0", "0.5"),
                     {"1.5707963267948966 radian solution not within range: Test.mech.range  "
                      "[0, 0.5] \xC2\xB4"}},
        OneFrameCase{"PivotRangeHoldsTheTurn",
                     "Hinge",
                     "0, 1, 0",
                     "0, 0, 1",
                     "1, 0, 0",
                     rangeText("range", "RotationalRange", pivotCharges, "1.5", "1.6"),
                     {}},
        OneFrameCase{"PivotRangeRejects",
                     "Hinge",
                     "0, 1, 0",
                     "0, 0, 1",
                     "1, 0, 0",
                     rangeText("range", "RotationalRange", pivotCharges, "-0.5", "0.5"),
                     {"1.5707963267948966 radian solution not within range: Test.mech.range  "
                      "[-0.5, 0.5] \xC2\xB4"}}),
    [](const auto& testInfo) { return testInfo.param.name; });

// The solver needs one ancestor above both connectors and the turning frame, to bring them into
// one space. Without it, it must give up before moving anything.
TEST_F(RotateOneFrame, FramesWithoutCommonAncestorFail)
{
    // The values of the quarter turn row, which succeeds with the arm's real frame; the name stays
    // empty because no test is named after it.
    const OneFrameCase c{"", "Hinge", "0, 1, 0", "0, 0, 1", "1, 0, 0", "", {}};
    ASSERT_NO_FATAL_FAILURE(load(oneFrameMechanism(c)));
    ASSERT_NO_FATAL_FAILURE(gather());
    auto turn = dof(SnapDOF::Rotational, "mech.arm.h", "mech.arm", "mech.pivot");
    // A frame outside the system's tree.
    turn->frame = SnapFrame::create(copyOf(*frame("mech.arm")->transform), "loose", false);
    // Taken after the frame is swapped, so the comparison at the end covers just what the solver
    // does.
    const auto before = bits(oneFrameConnectors);
    log::LogCapture capture;
    EXPECT_FALSE(rotateOneFrame(m_snap, turn, snapMate("mech.joint")));
    EXPECT_EQ(solverLines(capture),
              (std::vector<std::string>{"SNAP failed to rotated frames for mate: Test.mech.joint",
                                        "Test.mech.ground.t, Test.mech.arm.tip and "
                                        "Test.mech.arm.h does not have a common ancestor"}));
    EXPECT_EQ(bits(oneFrameConnectors), before);
}

} // namespace
} // namespace velmora::Physics3D::Snap::test
