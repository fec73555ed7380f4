// The range checks of the solvers: bounds in either order, the slack, the circle, and values
// that are not finite.

#include "SolverFixture.h"

#include <limits>

namespace velmora::Physics3D::Snap::test {
namespace {

// Each row of the table is one test: a small mechanism is built from text, loaded and gathered,
// and the row's proposed turn or slide goes straight to the range check without a solver in
// between. The row's type picks the check: the rotational one gets its normals and axis as plain
// vectors, the linear one reads the connectors through the mate. Both the verdict and the trace
// lines are compared, so a rejection has to print its value and bounds exactly as the row spells
// them. Loading and gathering come first because the range and the mate are looked up in their
// result.
constexpr double unbounded = std::numeric_limits<double>::infinity();

// The arm's tip stands `height` above the ground's target, along the target's main axis (two
// units long); the prismatic joint and the range join the target and the tip.
std::string rangeMechanism(const std::string& height, const std::string& type,
                           const std::string& start, const std::string& end)
{
    // The arm's frame stands at z = 0.125 and the tip's own z is written as the expression `height
    // - 0.125`, so the two add up to `height` in the system; a check that read the tip's local
    // position would be off by 0.125. The tip's x of 0.5 lies across the axis and must not count
    // as slide.
    return R"(Test:
    mech is Physics3D.System:
        ground is Physics3D.Bodies.RigidBody:
            t is Physics3D.Charges.MateConnector:
                main_axis: Math.Vec3.from_xyz(0, 0, 2)
        arm is Physics3D.Bodies.RigidBody:
            kinematics.local_transform.position: Math.Vec3.from_xyz(0, 0, 0.125)
            tip is Physics3D.Charges.MateConnector:
                position: Math.Vec3.from_xyz(0.5, 0, )" +
           height + R"( - 0.125)
        joint is Physics3D.Interactions.Prismatic:
            charges: [mech.ground.t, mech.arm.tip]
)" + rangeText("range", type, "[mech.ground.t, mech.arm.tip]", start, end);
}

struct RangeCase {
    std::string name;
    std::string type;
    // Bounds and height are pasted into the model as text, so a row can give an expression such as
    // Math.Functions.inf().
    std::string start;
    std::string end;
    std::string height;
    // The proposed turn in radians, or the slide added to the offset the connectors already have:
    // height 0.25 and delta 0.375 are checked as 0.625. The target's axis is two units long, so an
    // axis used without normalizing would give another sum.
    double delta;
    // Empty when the check accepts; else its line.
    std::string rejection;
};

void PrintTo(const RangeCase& c, std::ostream* out)
{
    *out << c.name;
}

class RangeChecks : public SolverFixture, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeChecks, AcceptOrSayWhy)
{
    const auto& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(load(rangeMechanism(c.height, c.type, c.start, c.end)));
    ASSERT_NO_FATAL_FAILURE(gather());
    // Started after loading and gathering, so the lines compared below come from the check alone.
    log::LogCapture capture;
    bool accepted = false;
    if (c.type == "RotationalRange") {
        const auto range = at<Interactions::RotationalRange>("mech.range");
        // Equal normals: the resulting angle is the proposed turn, wrapped.
        accepted =
            validateRotationalRange(*range, vec(1, 0, 0), vec(1, 0, 0), vec(0, 0, 1), c.delta);
    } else {
        const auto range = at<Interactions::LinearRange>("mech.range");
        accepted = validateLinearRange(m_snap, *range, *snapMate("mech.joint"), c.delta);
    }
    EXPECT_EQ(accepted, c.rejection.empty());
    // An accepting check must stay silent and a rejecting one must write exactly one line.
    EXPECT_EQ(capture.texts(spdlog::level::trace), c.rejection.empty()
                                                       ? std::vector<std::string>{}
                                                       : std::vector<std::string>{c.rejection});
}

const std::string rotational = "RotationalRange";
const std::string linear = "LinearRange";
const std::string rotationalOf = " radian solution not within range: Test.mech.range  ";
const std::string linearOf = " solution not within range: Test.mech.range  ";
const std::string mateName = " for Test.mech.joint";
const std::string accent = " \xC2\xB4";

INSTANTIATE_TEST_SUITE_P(
    Cases, RangeChecks,
    ::testing::Values(
        RangeCase{"TurnWithinTheSlack", rotational, "-0.5", "0.5", "1", 0.5 + 5e-8, ""},
        RangeCase{"TurnBeyondTheSlack", rotational, "-0.5", "0.5", "1", 0.5 + 2e-7,
                  "0.5000002" + rotationalOf + "[-0.5, 0.5]" + accent},
        RangeCase{"TurnBeyondTheRange", rotational, "-0.5", "0.5", "1", 0.6,
                  "0.6" + rotationalOf + "[-0.5, 0.5]" + accent},
        RangeCase{"TurnWithinReversedBounds", rotational, "0.5", "-0.5", "1", -0.5 - 5e-8, ""},
        RangeCase{"TurnBeyondReversedBounds", rotational, "0.5", "-0.5", "1", 0.6,
                  "0.6" + rotationalOf + "[0.5, -0.5]" + accent},
        RangeCase{"TurnAcrossTheHalfTurn", rotational, "2.5", "3.5", "1", -3.0, ""},
        RangeCase{"TurnAcrossTheHalfTurnBeyond", rotational, "2.5", "3.5", "1", -2.5,
                  "-2.5" + rotationalOf + "[2.5, 3.5]" + accent},
        RangeCase{"TurnWrappedFirst", rotational, "-0.5", "0.5", "1", 0.25 + 4 * 3.141592653589793,
                  ""},
        RangeCase{"HugeTurnInAWideRange", rotational, "-4", "4", "1", 1e300, ""},
        RangeCase{"InfiniteTurn", rotational, "-4", "4", "1", unbounded,
                  "nan" + rotationalOf + "[-4, 4]" + accent},
        RangeCase{"NotANumberTurn", rotational, "-4", "4", "1",
                  std::numeric_limits<double>::quiet_NaN(),
                  "nan" + rotationalOf + "[-4, 4]" + accent},
        RangeCase{"UnboundedTurn", rotational, "Math.Functions.neg_inf()", "Math.Functions.inf()",
                  "1", 3.0, ""},
        RangeCase{"OneInfiniteBound", rotational, "Math.Functions.neg_inf()", "0.5", "1", 3.0, ""},
        RangeCase{"BothBoundsAtTheSameInfinity", rotational, "Math.Functions.inf()",
                  "Math.Functions.inf()", "1", 0.0, "0" + rotationalOf + "[inf, inf]" + accent},
        RangeCase{"SlideWithinTheUpperSlack", linear, "0.5", "1", "0", 1.0 + 1e-7, ""},
        RangeCase{"SlideBeyondTheUpperSlack", linear, "0.5", "1", "0", 1.0 + 2e-7,
                  "1.0000002" + linearOf + "[0.5, 1]" + mateName},
        RangeCase{"SlideWithinTheLowerSlack", linear, "0.5", "1", "0", 0.5 - 1e-7, ""},
        RangeCase{"SlideBeyondTheLowerSlack", linear, "0.5", "1", "0", 0.5 - 2e-7,
                  "0.4999998" + linearOf + "[0.5, 1]" + mateName},
        RangeCase{"SlideWithinReversedBounds", linear, "1", "0.5", "0", 0.75, ""},
        RangeCase{"SlideBeyondReversedBounds", linear, "1", "0.5", "0", 0.25,
                  "0.25" + linearOf + "[1, 0.5]" + mateName},
        RangeCase{"OffsetAlongTheFirstAxis", linear, "0", "0.5", "0.25", 0.25, ""},
        RangeCase{"OffsetAlongTheFirstAxisBeyond", linear, "0", "0.5", "0.25", 0.375,
                  "0.625" + linearOf + "[0, 0.5]" + mateName},
        RangeCase{"OffsetBehindTheFirst", linear, "0", "0.5", "-0.25", 0.0,
                  "-0.25" + linearOf + "[0, 0.5]" + mateName},
        RangeCase{"UnboundedSlide", linear, "0", "Math.Functions.inf()", "0", 1e300, ""}),
    [](const auto& testInfo) { return testInfo.param.name; });

} // namespace
} // namespace velmora::Physics3D::Snap::test
