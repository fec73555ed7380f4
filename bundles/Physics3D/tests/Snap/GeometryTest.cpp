// The direction and line tests at their tolerances, and angle wrapping.

#include "SnapFixture.h"

#include <limits>

namespace velmora::Physics3D::Snap::test {
namespace {

// Checks three geometric helpers with tables of cases: whether two vectors point the same way,
// whether a second line continues the first, and how an angle is brought into [-pi, pi]. Each
// table feeds one parameterised test, and its cases sit on both sides of a tolerance or at an edge
// such as zero, NaN or infinity. The vectors are given as plain arrays and turned into model
// vectors inside the test.
constexpr double pi = 3.141592653589793;

struct DirectionCase {
    std::string name;
    std::array<double, 3> a;
    std::array<double, 3> b;
    bool same;
};

class SameDirection : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(SameDirection, ComparesUnitVectors)
{
    const auto& c = GetParam();
    // The lengths do not count: (0, 0, 2) and (0, 0, 5) are the same direction. A zero vector has
    // none, so it matches nothing, not even another zero vector.
    EXPECT_EQ(isSameDirection(vec(c.a[0], c.a[1], c.a[2]), vec(c.b[0], c.b[1], c.b[2])), c.same);
}

// cos(0.0141) = 0.99990059... and cos(0.0142) = 0.99989918...
INSTANTIATE_TEST_SUITE_P(
    Cases, SameDirection,
    ::testing::Values(
        DirectionCase{"Equal", {0, 0, 2}, {0, 0, 5}, true},
        DirectionCase{"Negated", {1, 2, 3}, {-1, -2, -3}, false},
        DirectionCase{"TinyAngle", {1, 0, 0}, {std::cos(0.0141), std::sin(0.0141), 0}, true},
        DirectionCase{"JustTooFar", {1, 0, 0}, {std::cos(0.0142), std::sin(0.0142), 0}, false},
        DirectionCase{"ZeroFirst", {0, 0, 0}, {1, 0, 0}, false},
        DirectionCase{"ZeroBoth", {0, 0, 0}, {0, 0, 0}, false},
        DirectionCase{"NotANumber", {std::nan(""), 0, 0}, {1, 0, 0}, false}),
    [](const auto& testInfo) { return testInfo.param.name; });

struct LineCase {
    std::string name;
    std::array<double, 3> axisA;
    std::array<double, 3> pointA;
    std::array<double, 3> axisB;
    std::array<double, 3> pointB;
    bool same;
};

class SameLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(SameLine, NeedsTheDirectionAndAPointAhead)
{
    const auto& c = GetParam();
    const auto v = [](const std::array<double, 3>& a) { return vec(a[0], a[1], a[2]); };
    // The order of the lines matters. From (1, 1, 1) with axis z, a second point at z = 4 lies
    // ahead and matches, while one at z = -4 lies on the same infinite line but behind, and does
    // not. Points 0.00009 apart pass as close; 0.0001 apart sideways no longer does.
    EXPECT_EQ(isSameLine(v(c.axisA), v(c.pointA), v(c.axisB), v(c.pointB)), c.same);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SameLine,
    ::testing::Values(
        LineCase{
            "ClosePointsSameDirection", {0, 0, 1}, {1, 1, 1}, {0, 0, 3}, {1, 1, 1.00009}, true},
        LineCase{"ClosePointsOtherDirection", {0, 0, 1}, {1, 1, 1}, {0, 1, 0}, {1, 1, 1}, false},
        LineCase{"SecondAhead", {0, 0, 1}, {1, 1, 1}, {0, 0, 1}, {1, 1, 4}, true},
        LineCase{"SecondBehind", {0, 0, 1}, {1, 1, 1}, {0, 0, 1}, {1, 1, -4}, false},
        LineCase{"ParallelLineBeside", {0, 0, 1}, {1, 1, 1}, {0, 0, 1}, {2, 1, 1}, false},
        LineCase{"JustApartAcross", {0, 0, 1}, {0, 0, 0}, {0, 0, 1}, {1e-4, 0, 0}, false}),
    [](const auto& testInfo) { return testInfo.param.name; });

struct WrapCase {
    std::string name;
    double angle;
    double expected; // NaN: the result is NaN
    // Zero demands the exact double; the larger values allow for rounding in the multiples of pi.
    double tolerance;
};

class WrapToPi : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapToPi, MovesByWholeTurns)
{
    const auto& c = GetParam();
    const double wrapped = wrapToPi(c.angle);
    // NaN has to be handled first, because it fails every ordered comparison, including the range
    // checks below.
    if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(wrapped)) << wrapped;
        return;
    }
    // Both ends belong to the range: -pi and pi come back unchanged, and 3 * pi gives pi, not -pi.
    EXPECT_GE(wrapped, -pi);
    EXPECT_LE(wrapped, pi);
    EXPECT_NEAR(wrapped, c.expected, c.tolerance);
}

constexpr double infinity = std::numeric_limits<double>::infinity();
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// 1e300 less whole turns: the remainder of a turn, moved into [-pi, pi].
double hugeWrapped()
{
    // std::fmod is exact even for so large a dividend and keeps its sign, so the remainder lies in
    // [0, 2 pi) and at most one turn has to be taken off.
    const double remainder = std::fmod(1e300, 6.283185307179586);
    return remainder > pi ? remainder - 6.283185307179586 : remainder;
}

// Seven loses one turn and becomes about 0.717. 20.5 * pi is ten turns and a quarter, which leaves
// 0.5 * pi. An infinite angle has no remainder, so NaN is expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapToPi,
    ::testing::Values(WrapCase{"ThreePi", 3 * pi, pi, 0.0}, WrapCase{"MinusPi", -pi, -pi, 0.0},
                      WrapCase{"Pi", pi, pi, 0.0}, WrapCase{"FourPi", 4 * pi, 0.0, 1e-14},
                      WrapCase{"Seven", 7.0, 7.0 - 6.283185307179586, 0.0},
                      WrapCase{"MinusSeven", -7.0, -7.0 + 6.283185307179586, 0.0},
                      WrapCase{"TenTurnsAndAQuarter", 20.5 * pi, 0.5 * pi, 1e-13},
                      WrapCase{"HundredTurnsAndAQuarter", -200.5 * pi, -0.5 * pi, 1e-12},
                      WrapCase{"Huge", 1e300, hugeWrapped(), 0.0},
                      WrapCase{"Infinity", infinity, notANumber, 0.0},
                      WrapCase{"MinusInfinity", -infinity, notANumber, 0.0},
                      WrapCase{"NotANumber", notANumber, notANumber, 0.0}),
    [](const auto& testInfo) { return testInfo.param.name; });

} // namespace
} // namespace velmora::Physics3D::Snap::test
