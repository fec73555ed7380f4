// Scalar functions: clamps, the absolute tolerance, and the statistics over lists with their
// empty-list, positional and NaN rules.

#include "MathTestSupport.h"

#include "velmora/Math/Functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace velmora::Math {
namespace {

using test::nan;

// Equal, or both NaN.
::testing::AssertionResult same(double actual, double expected)
{
    // NaN compares unequal to itself, so an expected NaN is tested with isnan. Other values need
    // exact equality, under which 0.0 and -0.0 match.
    if (std::isnan(expected) ? std::isnan(actual) : actual == expected) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual << ", expected " << expected;
}

TEST(FunctionsKernels, ScalarFunctions)
{
    // Both 1.5 and -2 lie outside [-1, 1], where the standard functions return NaN. The expected
    // acos(1) and asin(-1) require the argument to be clamped first.
    EXPECT_EQ(Functions::arccos(1.5), 0.0);
    EXPECT_EQ(Functions::arcsin(-2), -1.5707963267948966);
    EXPECT_TRUE(same(Functions::arcsin(nan), nan));
    // The arguments are y, then x: the point x = 0, y = 1 lies at pi/2.
    EXPECT_EQ(Functions::arctan2(1, 0), 1.5707963267948966);
    EXPECT_TRUE(std::isnan(Functions::sqrt(-1)));
    EXPECT_EQ(Functions::pow(2, 10), 1024.0);
    EXPECT_EQ(Functions::sin(0.5), std::sin(0.5));
    EXPECT_EQ(Functions::cos(0.5), std::cos(0.5));
    EXPECT_EQ(Functions::tan(0.5), std::tan(0.5));
    EXPECT_EQ(Functions::arctan(0.5), std::atan(0.5));
    EXPECT_EQ(Functions::inf(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(Functions::neg_inf(), -std::numeric_limits<double>::infinity());
}

TEST(FunctionsKernels, EqualsApproxUsesAnAbsoluteStrictTolerance)
{
    // The tolerance is about 1.49e-8, so a difference of 1e-8 passes and one of 2e-8 does not.
    EXPECT_TRUE(Functions::equals_approx(1, 1.00000001));
    EXPECT_FALSE(Functions::equals_approx(1, 1.00000002));
    // Neighbouring doubles near 1e20 are 16384 apart, so a relative tolerance would accept this
    // pair; an absolute one must not.
    EXPECT_FALSE(Functions::equals_approx(1e20, 1e20 + 16384));
    EXPECT_FALSE(Functions::equals_approx(0, 1.4901161193847656e-08)); // exactly the tolerance
    EXPECT_FALSE(Functions::equals_approx(nan, nan));
}

TEST(FunctionsKernels, Statistics)
{
    using List = std::vector<double>;
    struct Case {
        const char* name;
        double (*function)(List);
        List values;
        double expected;
    };
    // An even-length median averages the two middle positions: {4, 1, 3, 2} gives (1 + 3) / 2 = 2,
    // where sorting would give 2.5. The harmonic mean of {1, 2, 4} is 3 / 1.75, and an element as
    // small as 1e-9 counts as zero and makes the result 0. For min and max, a NaN in first place
    // is the result, while a later one is passed over.
    const Case cases[] = {
        {"mean", &Functions::mean, {}, 0},
        {"median", &Functions::median, {}, 0},
        {"min", &Functions::min, {}, 0},
        {"max", &Functions::max, {}, 0},
        {"sum", &Functions::sum, {}, 0},
        {"harmonic_mean", &Functions::harmonic_mean, {}, nan},
        {"mean", &Functions::mean, {1, 2, 4}, 7.0 / 3},
        {"sum", &Functions::sum, {1, 1e16, -1e16}, 0}, // in list order
        {"median", &Functions::median, {3, 1, 2}, 1},  // by position, not by rank
        {"median", &Functions::median, {4, 1, 3, 2}, 2},
        {"median", &Functions::median, {5, 7}, 6},
        {"median", &Functions::median, {9}, 9},
        {"harmonic_mean", &Functions::harmonic_mean, {1, 2, 4}, 1.7142857142857142},
        {"harmonic_mean", &Functions::harmonic_mean, {2, 0, 4}, 0},
        {"harmonic_mean", &Functions::harmonic_mean, {5, 1e-9}, 0},
        {"min", &Functions::min, {3, -1, 2}, -1},
        {"max", &Functions::max, {1, nan, 3}, 3},
        {"max", &Functions::max, {nan, 1}, nan},
        {"min", &Functions::min, {2, nan, 1}, 1},
        {"min", &Functions::min, {nan, 1}, nan},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(same(c.function(c.values), c.expected)) << c.name << " of " << c.values.size();
    }
}

} // namespace
} // namespace velmora::Math
