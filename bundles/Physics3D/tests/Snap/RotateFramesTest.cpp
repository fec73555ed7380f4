// Satisfying a mate by turning two frames, one on each side, about parallel hinge axes.

#include "SolverFixture.h"

namespace velmora::Physics3D::Snap::test {
namespace {

// The crank a turns about the ground's pivot pa at the origin, the rocker b about pb; the joint
// joins the crank's end and the rocker's end. Positions are in the bodies' own frames; b's
// frame stands at pb.
struct TwoFrameCase {
    std::string name;
    // The defaults make the plain case of two circles of radius 1 whose centres are 1 apart, so a
    // row sets just the fields in which it differs.
    std::string joint = "Hinge";
    std::string pb = "1, 0, 0";
    std::string bAxis = "0, 0, 1";
    std::string aEnd = "0.6, 0.8, 0";
    std::string aEndAxis = "0, 0, 1";
    std::string bEnd = "-0.8, 0.6, 0";
    std::string bEndAxis = "0, 0, 1";
    // Model text appended after the joint; it has to bring its own indentation, as rangeText's
    // result does.
    std::string ranges;
    // Where the ends meet, in the system's space, when the solver turns the frames.
    std::shared_ptr<Math::Vec3> meeting;
    // The trace lines of a failure, in order.
    std::vector<std::string> failure;
    // The ends' axes after the turn, when they are not the pivots' axis.
    std::shared_ptr<Math::Vec3> endAxis = nullptr;
};

void PrintTo(const TwoFrameCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string twoFrameMechanism(const TwoFrameCase& c)
{
    // In `from_xyz()"` the bracket before the quote ends the raw string, and the one after the
    // next `R"(` closes the call in the model. `pb` is used twice, for the ground's connector and
    // for the rocker's frame, so both pivot hinges are already met when the solver starts and only
    // the joint is open.
    return R"(Test:
    mech is Physics3D.System:
        ground is Physics3D.Bodies.RigidBody:
            pa is Physics3D.Charges.MateConnector
            pb is Physics3D.Charges.MateConnector:
                position: Math.Vec3.from_xyz()" +
           c.pb + R"()
        a is Physics3D.Bodies.RigidBody:
            p is Physics3D.Charges.MateConnector
            end is Physics3D.Charges.MateConnector:
                position: Math.Vec3.from_xyz()" +
           c.aEnd + R"()
                main_axis: Math.Vec3.from_xyz()" +
           c.aEndAxis + R"()
        b is Physics3D.Bodies.RigidBody:
            kinematics.local_transform.position: Math.Vec3.from_xyz()" +
           c.pb + R"()
            p is Physics3D.Charges.MateConnector:
                main_axis: Math.Vec3.from_xyz()" +
           c.bAxis + R"()
            end is Physics3D.Charges.MateConnector:
                position: Math.Vec3.from_xyz()" +
           c.bEnd + R"()
                main_axis: Math.Vec3.from_xyz()" +
           c.bEndAxis + R"()
        pivotA is Physics3D.Interactions.Hinge:
            charges: [mech.ground.pa, mech.a.p]
        pivotB is Physics3D.Interactions.Hinge:
            charges: [mech.ground.pb, mech.b.p]
        joint is Physics3D.Interactions.)" +
           c.joint + ":\n            charges: [mech.a.end, mech.b.end]\n" + c.ranges;
}

// The connectors whose placement must be unchanged, bit for bit, after a failed solve.
const std::vector<std::string> twoFrameConnectors{"mech.ground.pa", "mech.ground.pb", "mech.a.p",
                                                  "mech.a.end",     "mech.b.p",       "mech.b.end"};
// The first line of most failures, followed by a line with the reason. Range limits have their own
// line below instead, and circles that are too far apart are reported without either.
const std::string rotateFailed = "SNAP failed to rotated frames for mate: Test.mech.joint";
const std::string rotateRangeLimits =
    "SNAP failed to rotate frames for mate: Test.mech.joint, due to range limits";
// A range on these charges limits the crank's turn about its pivot; one on the joint's charges
// below limits the joint itself.
const std::string pivotA = "[mech.ground.pa, mech.a.p]";
const std::string twoFrameJointCharges = "[mech.a.end, mech.b.end]";
// The circles of radius 1 about the origin and about (1, 0, 0) meet at (0.5, -h, 0), on the side
// of L x z, and at (0.5, h, 0).
constexpr double h = 0.8660254037844386;

class RotateFrames : public SolverFixture, public ::testing::WithParamInterface<TwoFrameCase> {
protected:
    // Sets up the state in which the two pivot hinges have each left a turn free, the crank's
    // first, and asks the solver to meet the joint with both. The mechanism must be loaded and
    // gathered before. With `looseSecond` the rocker's turn belongs to a frame outside the
    // system's tree.
    bool solve(bool looseSecond = false)
    {
        const auto first = dof(SnapDOF::Rotational, "mech.a.p", "mech.a", "mech.pivotA");
        const auto second = dof(SnapDOF::Rotational, "mech.b.p", "mech.b", "mech.pivotB");
        if (looseSecond) {
            // The copy has the same placement as the rocker's frame, so the missing common
            // ancestor is the one thing that can make the solve fail.
            second->frame = SnapFrame::create(copyOf(*frame("mech.b")->transform), "loose", false);
        }
        return rotateFrames(m_snap, first, second, snapMate("mech.joint"));
    }
};

TEST_P(RotateFrames, TurnBothOrLeaveEverything)
{
    const auto& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(load(twoFrameMechanism(c)));
    ASSERT_NO_FATAL_FAILURE(gather());
    const auto before = bits(twoFrameConnectors);
    log::LogCapture capture;
    const bool turned = solve();
    // Compared on success too: when the first solution leaves a range and the second is taken, the
    // rejection of the first is still logged.
    EXPECT_EQ(solverLines(capture), c.failure);
    // A row without a meeting point expects failure. This has to be fatal, since the checks below
    // read the meeting point.
    ASSERT_EQ(turned, c.meeting != nullptr);
    if (!turned) {
        EXPECT_EQ(bits(twoFrameConnectors), before);
        return;
    }
    EXPECT_TRUE(near(pointOf("mech.a.end"), c.meeting, 1e-9));
    const auto endAxis = c.endAxis ? c.endAxis : vec(0, 0, 1);
    EXPECT_TRUE(near(axisOf("mech.a.end")->normal(), endAxis, 1e-12));
    // Ends that share a point are compared with the same meeting point. Sliding ends share only a
    // line, so there `meeting` is the place of the crank's end alone.
    if (!c.endAxis) {
        EXPECT_TRUE(near(pointOf("mech.b.end"), c.meeting, 1e-9));
        EXPECT_TRUE(near(axisOf("mech.b.end")->normal(), endAxis, 1e-12));
    } else {
        // Both ends on the line of the centres, their axes along it.
        const auto bEnd = pointOf("mech.b.end");
        // In the sliding rows the rocker's end comes to (1.5, 0, 0), half a unit beyond its pivot,
        // not to the crank's end at (0.5, 0, 0).
        EXPECT_NEAR(bEnd->y(), 0.0, 1e-9);
        EXPECT_TRUE(near(axisOf("mech.b.end")->normal(), endAxis, 1e-12));
    }
    // The pivots stay where they are.
    EXPECT_TRUE(near(pointOf("mech.a.p"), vec(0, 0, 0), 1e-12));
    // Written out for the default `pb`; a succeeding row with another pivot would need this to
    // follow it.
    EXPECT_TRUE(near(pointOf("mech.b.p"), vec(1, 0, 0), 1e-12));
    // A quaternion and its negative are the same rotation; the solver is held to the form whose w
    // is not negative.
    EXPECT_GE(frame("mech.a")->transform->rotation()->w(), 0.0);
    EXPECT_GE(frame("mech.b")->transform->rotation()->w(), 0.0);
}

// Leaves `meeting` null, which is what makes the test expect a failure.
TwoFrameCase failing(std::string name, std::vector<std::string> lines)
{
    TwoFrameCase c;
    c.name = std::move(name);
    c.failure = std::move(lines);
    return c;
}

std::vector<TwoFrameCase> twoFrameCases()
{
    std::vector<TwoFrameCase> cases;
    // The crank's end starts at 0.9273 radians, and the preferred meeting point lies at -1.0472,
    // so the crank turns by -1.9745. The other point, at 1.0472, needs a turn of 0.1199. The rows
    // with ranges below rest on these two values.
    TwoFrameCase crossing;
    crossing.name = "FirstSolutionPreferred";
    crossing.meeting = vec(0.5, -h, 0);
    cases.push_back(crossing);

    auto second = crossing;
    second.name = "SecondSolutionWhenTheFirstLeavesTheRange";
    // Holds 0.1199 but not -1.9745, so the solver has to go on to its second solution.
    second.ranges = rangeText("range", "RotationalRange", pivotA, "0", "1");
    second.meeting = vec(0.5, h, 0);
    second.failure = {"-1.97449276919821 radian solution not within range: Test.mech.range  "
                      "[0, 1] \xC2\xB4"};
    cases.push_back(second);

    auto both = failing("BothSolutionsRejected", {});
    // Reversed bounds, meaning 2 to 3: neither turn fits, and both are logged before the summary.
    both.ranges = rangeText("range", "RotationalRange", pivotA, "3", "2");
    both.failure = {
        "-1.97449276919821 radian solution not within range: Test.mech.range  [3, 2] \xC2\xB4",
        "0.11990233319498543 radian solution not within range: Test.mech.range  [3, 2] \xC2\xB4",
        rotateRangeLimits};
    cases.push_back(both);

    auto touching = crossing;
    touching.name = "TouchingCircles";
    // Both radii are now 0.5 and add up to the distance of the centres, so the two meeting points
    // fall together.
    touching.aEnd = "0.3, 0.4, 0";
    touching.bEnd = "0, -0.5, 0";
    touching.meeting = vec(0.5, 0, 0);
    cases.push_back(touching);

    auto apart = failing("CirclesTooFarApart", {"Rotate frames did not reach, too far apart"});
    apart.aEnd = "0.3, 0.4, 0";
    // The radii 0.5 and 0.4 add up to 0.9, short of the distance 1.
    apart.bEnd = "0, -0.4, 0";
    cases.push_back(apart);

    auto same =
        failing("SameCentre",
                {rotateFailed, "Rotate frames failed since both rotation centers are the same"});
    // Both circles have radius 1 and now coincide, so they have no separate crossing points to
    // choose from.
    same.pb = "0, 0, 0";
    cases.push_back(same);

    auto tilted =
        failing("PivotAxesNotParallel",
                {rotateFailed, "Rotation axes of the rotational degrees of freedom are not "
                               "parallel."});
    // A tilt of a thousandth of a radian is already too much to count as parallel.
    tilted.bAxis = "0, 0.001, 1";
    cases.push_back(tilted);

    auto across =
        failing("EndAxesNotParallel",
                {rotateFailed, "Rotation axes of the mate connectors does not point in the "
                               "same direction"});
    across.bEndAxis = "0, 0.001, 1";
    cases.push_back(across);

    auto opposite =
        failing("OppositeEndAxesOfAHinge",
                {rotateFailed, "The mate type can't be solved for this current situation"});
    // Exactly opposite axes pass the test for parallel ones and fail later, with another reason
    // than the tilted row above.
    opposite.bEndAxis = "0, 0, -1";
    cases.push_back(opposite);

    // Cylindrical ends with radial axes: both axes turn onto the line of the centres.
    TwoFrameCase slide;
    // The crank turns by minus a quarter turn and the rocker by plus one, which brings both axes
    // to +x and the ends to x = 0.5 and x = 1.5: a slide of 1.
    slide.name = "CylindricalTurnedOntoTheLine";
    slide.joint = "Cylindrical";
    slide.aEnd = "0, 0.5, 0";
    slide.aEndAxis = "0, 1, 0";
    slide.bEnd = "0, -0.5, 0";
    slide.bEndAxis = "0, -1, 0";
    slide.meeting = vec(0.5, 0, 0);
    slide.endAxis = vec(1, 0, 0);
    cases.push_back(slide);

    auto slideRange = slide;
    slideRange.name = "CylindricalWithinItsLinearRange";
    // The bounds are reversed and hold the slide of 1.
    slideRange.ranges = rangeText("range", "LinearRange", twoFrameJointCharges, "1.5", "0.5");
    cases.push_back(slideRange);

    auto slideOut = slide;
    slideOut.name = "CylindricalBeyondItsLinearRange";
    slideOut.ranges = rangeText("range", "LinearRange", twoFrameJointCharges, "0", "0.5");
    // The copied row expects success, so the meeting point must be cleared for the slide of 1 to
    // count as rejected by [0, 0.5].
    slideOut.meeting = nullptr;
    slideOut.failure = {rotateRangeLimits};
    cases.push_back(slideOut);

    auto opposedPrismatic = slide;
    opposedPrismatic.name = "PrismaticEndsOpposite";
    // The end axes are opposite only before the turn; afterwards both point along +x, as in the
    // cylindrical row.
    opposedPrismatic.joint = "Prismatic";
    cases.push_back(opposedPrismatic);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, RotateFrames, ::testing::ValuesIn(twoFrameCases()),
                         [](const auto& testInfo) { return testInfo.param.name; });

TEST_F(RotateFrames, FramesWithoutCommonAncestorFail)
{
    // The default case is the one that solves with the real frames, so the failure comes from the
    // loose frame.
    ASSERT_NO_FATAL_FAILURE(load(twoFrameMechanism(TwoFrameCase{})));
    ASSERT_NO_FATAL_FAILURE(gather());
    const auto before = bits(twoFrameConnectors);
    log::LogCapture capture;
    EXPECT_FALSE(solve(true));
    EXPECT_EQ(
        solverLines(capture),
        (std::vector<std::string>{rotateFailed, "Test.mech.a.end, Test.mech.b.end, Test.mech.a.p "
                                                "and Test.mech.b.p does not have a common "
                                                "ancestor"}));
    EXPECT_EQ(bits(twoFrameConnectors), before);
}

} // namespace
} // namespace velmora::Physics3D::Snap::test
