// Where two circles in one plane meet, as the two-hinge solver asks.

#include "SolverFixture.h"

#include <limits>

namespace velmora::Physics3D::Snap::test {
namespace {

// The tests give try_solve_for_circle_intersection two radii and a distance between centres, and
// check either the two unit directions it returns or the trace lines it leaves. The loaded
// mechanism supplies a mate to pass along, whose path appears in the failure text; the geometry
// comes from the case table. A case that meets expects a chord height and silence, and a case that
// fails expects no height and its exact lines.
const std::string mateOnly = R"(Test:
    mech is Physics3D.System:
        a is Physics3D.Bodies.RigidBody:
            c is Physics3D.Charges.MateConnector
        b is Physics3D.Bodies.RigidBody:
            c is Physics3D.Charges.MateConnector
        joint is Physics3D.Interactions.Hinge:
            charges: [mech.a.c, mech.b.c]
)";

// Contains the path of the joint in mateOnly, so renaming the joint or its system there breaks
// these expectations.
const std::string circleFailed = "SNAP failed to rotated frames for mate: Test.mech.joint";

struct CircleCase {
    std::string name;
    double r1;
    double r2;
    double d;
    // The height of the chord (distance of u1 |r1| from L), when the circles meet.
    std::optional<double> h;
    std::vector<std::string> lines;
};

// GoogleTest finds this overload by argument lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const CircleCase& c, std::ostream* out)
{
    *out << c.name;
}

class CircleIntersection : public SolverFixture,
                           public ::testing::WithParamInterface<CircleCase> {};

TEST_P(CircleIntersection, MeetsOrSaysWhyNot)
{
    const auto& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(load(mateOnly));
    const auto mate = at<Interactions::Mate>("mech.joint");
    // The centres lie along a slanted line of the x-y plane; the plane's normal is z.
    const auto Lu = vec(0.6, 0.8, 0);
    const auto n = vec(0, 0, 1);
    // (0.6, 0.8, 0) x (0, 0, 1) is (0.8, -0.6, 0), again of unit length, so a dot product with it
    // is a signed height above the line of centres.
    const auto side = Lu->cross(n);
    std::shared_ptr<Math::Vec3> u1;
    std::shared_ptr<Math::Vec3> u2;
    // Starts after loading, so that the exact comparison below sees the solver's lines alone.
    log::LogCapture capture;
    const bool met = try_solve_for_circle_intersection(c.r1, c.r2, Lu * c.d, n, *mate, u1, u2);
    EXPECT_EQ(capture.texts(spdlog::level::trace), c.lines);
    // Has to be fatal: h is dereferenced below and the directions are read on the strength of this
    // match.
    ASSERT_EQ(met, c.h.has_value());
    if (!met) {
        return;
    }
    const double h = *c.h;
    for (const auto& u : {u1, u2}) {
        EXPECT_NEAR(u->length(), 1.0, 1e-15);
        EXPECT_NEAR(u->dot(n), 0.0, 1e-15);
    }
    // Symmetric about L, u1 on the side of L x n.
    EXPECT_NEAR(u1->dot(side) * c.r1, h, 1e-15);
    EXPECT_NEAR(u2->dot(side) * c.r1, -h, 1e-15);
    EXPECT_NEAR(u1->dot(Lu), u2->dot(Lu), 1e-15);
    // Both points lie on the second circle too, within the length limit.
    for (const auto& u : {u1, u2}) {
        // The limit leaves room for the slack cases. At a distance of 2 + 5e-8 both directions
        // point along L, and the point at 1 lies 1 + 5e-8 from the second centre instead of 1.
        EXPECT_NEAR((u * c.r1 - Lu * c.d)->length(), c.r2, 1e-7);
    }
}

// Crossing: the chord cuts L at (1 - 1 + 1) / 2 = 0.5, so h is the root of 0.75. UnequalRadii: (4
// - 2.25 + 6.25) / 5 = 1.6, and the root of 4 - 2.56 is 1.2. Gaps of 5e-8 still count as touching
// with h 0, while 2e-7 does not. In Overflow the square of 1e155 exceeds the range of double. An
// infinite distance and a NaN radius must end in the messages for equal centres and zero radius.
INSTANTIATE_TEST_SUITE_P(
    Cases, CircleIntersection,
    ::testing::Values(
        CircleCase{"Crossing", 1, 1, 1, 0.8660254037844386, {}},
        CircleCase{"UnequalRadii", 2, 1.5, 2.5, 1.2, {}},
        CircleCase{"TouchingOutside", 1, 1, 2, 0.0, {}},
        CircleCase{"TouchingInside", 3, 1, 2, 0.0, {}},
        CircleCase{"SecondAroundTheFirst", 1, 3, 2, 0.0, {}},
        CircleCase{"ApartWithinTheSlack", 1, 1, 2 + 5e-8, 0.0, {}},
        CircleCase{"ApartByRounding", 1, 1, 2 + 1e-12, 0.0, {}},
        CircleCase{"InsideWithinTheSlack", 3, 1, 2 - 5e-8, 0.0, {}},
        CircleCase{
            "TooFarApart", 1, 1, 3, std::nullopt, {"Rotate frames did not reach, too far apart"}},
        CircleCase{"ApartBeyondTheSlack",
                   1,
                   1,
                   2 + 2e-7,
                   std::nullopt,
                   {"Rotate frames did not reach, too far apart"}},
        CircleCase{"TooClose",
                   3,
                   1,
                   1,
                   std::nullopt,
                   {circleFailed, "Rotate frames did not reach, too close to each other"}},
        CircleCase{"ZeroRadius",
                   1,
                   1e-8,
                   1,
                   std::nullopt,
                   {circleFailed, "Zero radius rotation is not possible"}},
        CircleCase{"SameCentre",
                   1,
                   1,
                   1e-8,
                   std::nullopt,
                   {circleFailed, "Rotate frames failed since both rotation centers are the same"}},
        CircleCase{"UnmeasurableDistance",
                   1,
                   1,
                   std::numeric_limits<double>::infinity(),
                   std::nullopt,
                   {circleFailed, "Rotate frames failed since both rotation centers are the same"}},
        CircleCase{"NotANumberRadius",
                   std::numeric_limits<double>::quiet_NaN(),
                   1,
                   1,
                   std::nullopt,
                   {circleFailed, "Zero radius rotation is not possible"}},
        CircleCase{"Overflow",
                   1e155,
                   1e155,
                   1e150,
                   std::nullopt,
                   {circleFailed, "Unsolvable second degree equation"}}),
    [](const auto& testInfo) { return testInfo.param.name; });

} // namespace
} // namespace velmora::Physics3D::Snap::test
