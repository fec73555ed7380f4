// Satisfying a mate by turning a frame and sliding one it carries.

#include "SolverFixture.h"

namespace velmora::Physics3D::Snap::test {
namespace {

// The sub-system arm turns about the z axis through the origin (pivot); the slider it holds
// slides along the arm's x axis (rail). The joint brings the slider's tip to the ground's
// target t.
struct TurnSlideCase {
    std::string name;
    // With the default tip and target the target lies 2 from the pivot axis, and the tip slides
    // along y = 1.
    std::string tip = "1, 1, 0";
    std::string target = "0, 2, 0";
    std::string slideAxis = "1, 0, 0";
    // Model text appended to the mechanism, such as a range on the rail; empty means the slide is
    // unlimited.
    std::string ranges;
    // Sets the order of the joint's charges and also the flag given to the solver, so the two
    // agree.
    bool tipFirst = true;
    // The slide the solver chose, when it moves the frames.
    std::optional<double> slide;
    // Trace lines expected from the solver, in order; empty when the first slide tried is
    // accepted.
    std::vector<std::string> lines;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the type
// it prints.
void PrintTo(const TurnSlideCase& c, std::ostream* out)
{
    *out << c.name;
}

// Splices the case into the model text. The slide axis goes into both rail connectors, so they are
// aligned before solving, and the ranges come last, indented as members of mech. The connector
// mech.arm.rail and the mate mech.rail are different objects.
std::string turnSlideMechanism(const TurnSlideCase& c)
{
    return R"(Test:
    mech is Physics3D.System:
        ground is Physics3D.Bodies.RigidBody:
            p is Physics3D.Charges.MateConnector
            t is Physics3D.Charges.MateConnector:
                position: Math.Vec3.from_xyz()" +
           c.target + R"()
        arm is Physics3D.System:
            h is Physics3D.Charges.MateConnector
            rail is Physics3D.Charges.MateConnector:
                main_axis: Math.Vec3.from_xyz()" +
           c.slideAxis + R"()
            slider is Physics3D.Bodies.RigidBody:
                s is Physics3D.Charges.MateConnector:
                    main_axis: Math.Vec3.from_xyz()" +
           c.slideAxis + R"()
                tip is Physics3D.Charges.MateConnector:
                    position: Math.Vec3.from_xyz()" +
           c.tip + R"()
        pivot is Physics3D.Interactions.Hinge:
            charges: [mech.ground.p, mech.arm.h]
        rail is Physics3D.Interactions.Prismatic:
            charges: [mech.arm.rail, mech.arm.slider.s]
        joint is Physics3D.Interactions.Lock:
            charges: )" +
           (c.tipFirst ? "[mech.arm.slider.tip, mech.ground.t]"
                       : "[mech.ground.t, mech.arm.slider.tip]") +
           "\n" + c.ranges;
}

// Connectors whose fields bits() records next to the frame transforms, to show that a failed solve
// changed neither.
const std::vector<std::string> turnSlideConnectors{"mech.ground.p",     "mech.ground.t",
                                                   "mech.arm.h",        "mech.arm.rail",
                                                   "mech.arm.slider.s", "mech.arm.slider.tip"};
const std::string turnSlideFailed =
    "SNAP failed to rotate and translate frames for mate: Test.mech.joint";
// Range failures extend the message on the same line; the other failures give their reason as a
// second line.
const std::string turnSlideRangeLimits = turnSlideFailed + ", due to range limits";
// A range over the same two connectors as the prismatic mate is what limits that mate's slide.
const std::string railCharges = "[mech.arm.rail, mech.arm.slider.s]";

class RotateTranslateFrames : public SolverFixture,
                              public ::testing::WithParamInterface<TurnSlideCase> {
protected:
    // Needs load() and gather() first, since the records for the pivot, the rail and the joint are
    // looked up in m_snap.
    bool solve(bool tipFirst, bool looseSlider = false)
    {
        const auto turn = dof(SnapDOF::Rotational, "mech.arm.h", "mech.arm", "mech.pivot");
        const auto slide =
            dof(SnapDOF::Translational, "mech.arm.slider.s", "mech.arm.slider", "mech.rail");
        if (looseSlider) {
            // Only the record's frame is replaced, by a copy of the transform that is not part of
            // the gathered hierarchy; the slider's own frame in m_snap stays as it was.
            slide->frame =
                SnapFrame::create(copyOf(*frame("mech.arm.slider")->transform), "loose", false);
        }
        return rotateTranslateFrames(m_snap, turn, slide, snapMate("mech.joint"), tipFirst);
    }
};

TEST_P(RotateTranslateFrames, TurnAndSlideOrLeaveEverything)
{
    const auto& c = GetParam();
    // A fatal assertion in a helper only leaves the helper, so the wrapper is needed to stop the
    // test here.
    ASSERT_NO_FATAL_FAILURE(load(turnSlideMechanism(c)));
    ASSERT_NO_FATAL_FAILURE(gather());
    // Taken after gathering, which itself fixes frames, so that a difference can only come from
    // the solver.
    const auto before = bits(turnSlideConnectors);
    log::LogCapture capture;
    const bool moved = solve(c.tipFirst);
    EXPECT_EQ(solverLines(capture), c.lines);
    // Fatal, because the checks after a move dereference the expected slide.
    ASSERT_EQ(moved, c.slide.has_value());
    if (!moved) {
        // Compares bit patterns, so even a rounding change or a flipped zero sign in a refused
        // solve shows up.
        EXPECT_EQ(bits(turnSlideConnectors), before);
        return;
    }
    // Only the position is compared: the turn and the slide are used up by placing the tip,
    // although the joint is a Lock.
    EXPECT_TRUE(near(pointOf("mech.arm.slider.tip"), pointOf("mech.ground.t"), 1e-9));
    // The slider moved along the rail by the chosen slide, in the arm's space.
    EXPECT_TRUE(near(frame("mech.arm.slider")->transform->position(), vec(*c.slide, 0, 0), 1e-12));
    // The arm may turn but not travel: its hinge connector sits at its origin and must stay on the
    // pivot.
    EXPECT_TRUE(near(pointOf("mech.arm.h"), vec(0, 0, 0), 1e-12));
    // A quaternion and its negative are the same turn; the solver must hand back the one whose w
    // is not negative.
    EXPECT_GE(frame("mech.arm")->transform->rotation()->w(), 0.0);
}

std::vector<TurnSlideCase> turnSlideCases()
{
    const double root3 = 1.7320508075688772;
    std::vector<TurnSlideCase> cases;
    // Sliding by s puts the tip at (1 + s, 1), which must be 2 from the axis: (1 + s)² + 1 = 4, so
    // s = √3 - 1 or s = -1 - √3. The first is tried first and needs a turn of 60 degrees.
    TurnSlideCase first;
    first.name = "FirstSolutionPreferred";
    first.slide = root3 - 1;
    cases.push_back(first);

    // The slide axis two units long: the frame slides half as far.
    auto longAxis = first;
    // The expected slide, copied from the first case, is still √3 - 1: it is a distance, which the
    // length of the axis must not scale.
    longAxis.name = "LongSlideAxis";
    longAxis.slideAxis = "2, 0, 0";
    cases.push_back(longAxis);

    auto otherSide = first;
    otherSide.name = "TipIsTheSecondConnector";
    // Swaps the charges and the flag together; the frames must end up the same.
    otherSide.tipFirst = false;
    cases.push_back(otherSide);

    auto second = first;
    second.name = "SecondSolutionWithinTheRailRange";
    // The start is above the end here, and -2.732 still counts as inside while 0.732 is refused
    // and traced.
    second.ranges = rangeText("railRange", "LinearRange", railCharges, "-2", "-3");
    second.slide = -1 - root3;
    second.lines = {"0.7320508075688772 solution not within range: Test.mech.railRange  [-2, -3] "
                    "for Test.mech.rail"};
    cases.push_back(second);

    auto both = first;
    both.name = "BothSolutionsOutOfTheRailRange";
    both.ranges = rangeText("railRange", "LinearRange", railCharges, "4", "5");
    // Copied from a case that moves, so the slide has to be cleared to expect a failure.
    both.slide = std::nullopt;
    both.lines = {"0.7320508075688772 solution not within range: Test.mech.railRange  [4, 5] for "
                  "Test.mech.rail",
                  "-2.732050807568877 solution not within range: Test.mech.railRange  [4, 5] for "
                  "Test.mech.rail",
                  turnSlideRangeLimits};
    cases.push_back(both);

    // The first test turns the tip's whole offset, which here ends up facing away from the
    // target: only the second solution is taken.
    TurnSlideCase ineligible;
    ineligible.name = "FirstSolutionFacesAway";
    ineligible.tip = "-1, 0.1, 0";
    // (s - 1)² + 0.01 = 4 gives 1 + √3.99 ≈ 2.997 and 1 - √3.99 ≈ -0.997. The first is dropped
    // without a trace line.
    ineligible.slide = 1 - std::sqrt(3.99);
    cases.push_back(ineligible);

    TurnSlideCase touching;
    touching.name = "SlideTouchesTheCircle";
    touching.tip = "1, 2, 0";
    touching.target = "-2, 0, 0";
    // The tip slides along y = 2, a tangent of the circle of radius 2: (1 + s)² + 4 = 4 has the
    // double root s = -1.
    touching.slide = -1;
    cases.push_back(touching);

    auto touchingRange = touching;
    touchingRange.name = "SlideTouchesTheCircleOutOfRange";
    touchingRange.ranges = rangeText("railRange", "LinearRange", railCharges, "0", "0.5");
    touchingRange.slide = std::nullopt;
    // The double root is still tried as two solutions, so the same refusal is traced twice.
    touchingRange.lines = {
        "-1 solution not within range: Test.mech.railRange  [0, 0.5] for Test.mech.rail",
        "-1 solution not within range: Test.mech.railRange  [0, 0.5] for Test.mech.rail",
        turnSlideRangeLimits};
    cases.push_back(touchingRange);

    TurnSlideCase misses;
    misses.name = "SlideMissesTheCircle";
    // The tip slides along y = 3 and never comes nearer to the axis than 3, while the target is at
    // 2.
    misses.tip = "0, 3, 0";
    misses.lines = {turnSlideFailed, " Translational dof does not cut circle of rotational dof."};
    cases.push_back(misses);

    TurnSlideCase alongAxis;
    alongAxis.name = "SlideAlongTheRotationAxis";
    // A slide along z has no component in the plane of the turn, so it cannot change the tip's
    // distance from the axis.
    alongAxis.slideAxis = "0, 0, 1";
    alongAxis.lines = {turnSlideFailed, "There is no vector to move along in the circle plane."};
    cases.push_back(alongAxis);

    TurnSlideCase onAxis;
    onAxis.name = "TargetOnTheRotationAxis";
    // The target's distance from the z axis is 0, which leaves no circle to turn on.
    onAxis.target = "0, 0, 1";
    onAxis.lines = {turnSlideFailed, "Vector to rotate has zero radius."};
    cases.push_back(onAxis);
    return cases;
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RotateTranslateFrames, ::testing::ValuesIn(turnSlideCases()),
                         [](const auto& testInfo) { return testInfo.param.name; });

TEST_F(RotateTranslateFrames, FramesWithoutCommonAncestorFail)
{
    ASSERT_NO_FATAL_FAILURE(load(turnSlideMechanism(TurnSlideCase{})));
    ASSERT_NO_FATAL_FAILURE(gather());
    const auto before = bits(turnSlideConnectors);
    log::LogCapture capture;
    // With the slider's frame detached, the solver must give up before it moves anything, even
    // though the default case is solvable.
    EXPECT_FALSE(solve(true, true));
    EXPECT_EQ(solverLines(capture),
              (std::vector<std::string>{turnSlideFailed,
                                        "Test.mech.arm.slider.tip, Test.mech.ground.t, "
                                        "Test.mech.arm.h and Test.mech.arm.slider.s does "
                                        "not have a common ancestor"}));
    EXPECT_EQ(bits(turnSlideConnectors), before);
}

// The slide carries the turned frame: the carriage slides along the ground's x axis and holds
// the arm, which turns about the carriage's z axis through its origin.
struct CarriedTurnCase {
    std::string name;
    std::string ranges;
    // The carriage's expected x position, or empty when no move is expected.
    std::optional<double> slide;
    std::vector<std::string> lines;
};

void PrintTo(const CarriedTurnCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string carriedTurnMechanism(const CarriedTurnCase& c)
{
    return R"(Test:
    mech is Physics3D.System:
        ground is Physics3D.Bodies.RigidBody:
            r is Physics3D.Charges.MateConnector:
                main_axis: Math.Vec3.from_xyz(1, 0, 0)
            t is Physics3D.Charges.MateConnector:
                position: Math.Vec3.from_xyz(2, 1, 0)
        carriage is Physics3D.System:
            s is Physics3D.Charges.MateConnector:
                main_axis: Math.Vec3.from_xyz(1, 0, 0)
            p is Physics3D.Charges.MateConnector
            arm is Physics3D.Bodies.RigidBody:
                h is Physics3D.Charges.MateConnector
                tip is Physics3D.Charges.MateConnector:
                    position: Math.Vec3.from_xyz(1, 1, 0)
        rail is Physics3D.Interactions.Prismatic:
            charges: [mech.ground.r, mech.carriage.s]
        pivot is Physics3D.Interactions.Hinge:
            charges: [mech.carriage.p, mech.carriage.arm.h]
        joint is Physics3D.Interactions.Lock:
            charges: [mech.carriage.arm.tip, mech.ground.t]
)" + c.ranges;
}

class CarriedTurn : public SolverFixture, public ::testing::WithParamInterface<CarriedTurnCase> {};

// The tip circles the carriage's origin at radius √2, so a slide s must satisfy (2 - s)² + 1 = 2,
// which gives s = 3 or s = 1. At 3 the arm makes a quarter turn; at 1 it need not turn.
TEST_P(CarriedTurn, TheSlideMovesTheCentreOfTheTurn)
{
    const auto& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(load(carriedTurnMechanism(c)));
    ASSERT_NO_FATAL_FAILURE(gather());
    // The arm is a child of the carriage, so the turning frame moves with the slide, the reverse
    // of the mechanism above.
    const auto turn =
        dof(SnapDOF::Rotational, "mech.carriage.arm.h", "mech.carriage.arm", "mech.pivot");
    const auto slide = dof(SnapDOF::Translational, "mech.carriage.s", "mech.carriage", "mech.rail");
    log::LogCapture capture;
    const bool moved = rotateTranslateFrames(m_snap, turn, slide, snapMate("mech.joint"), true);
    EXPECT_EQ(solverLines(capture), c.lines);
    ASSERT_EQ(moved, c.slide.has_value());
    if (moved) {
        EXPECT_TRUE(near(pointOf("mech.carriage.arm.tip"), pointOf("mech.ground.t"), 1e-9));
        EXPECT_TRUE(
            near(frame("mech.carriage")->transform->position(), vec(*c.slide, 0, 0), 1e-12));
    }
}

// The range from 0 to 2 refuses the slide of 3, which is tried first, and leaves 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, CarriedTurn,
    ::testing::Values(CarriedTurnCase{"FirstSolution", "", 3.0, {}},
                      CarriedTurnCase{
                          "SecondSolutionWithinTheRailRange",
                          rangeText("railRange", "LinearRange", "[mech.ground.r, mech.carriage.s]",
                                    "0", "2"),
                          1.0,
                          {"3 solution not within range: Test.mech.railRange  [0, 2] for "
                           "Test.mech.rail"}}),
    [](const auto& testInfo) { return testInfo.param.name; });

} // namespace
} // namespace velmora::Physics3D::Snap::test
