// The boxed solve of a block of rows: the impulses that meet every row's target within its
// bounds, at each size a block has, with rows taken out of order for their pivots, a row held at
// its bound while the others are solved again, and a singular block refused.

#include "kvoBullet/solver/RowBlocks.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvoBullet {
namespace {

struct Case {
    const char* what;
    std::vector<std::vector<double>> m;
    std::vector<double> rhs;
    // The lower bound of every row (the upper ones are far).
    double lower;
    bool solvable;
    std::vector<double> x;
};

TEST(RowBlocksTest, TheBoxedSolveMeetsEachRowWithinItsBounds)
{
    const std::vector<Case> cases = {
        {"two rows, pivots swapped", {{0, 1}, {1, 0}}, {2, 3}, -100, true, {3, 2}},
        {"three rows", {{4, 1, 0}, {1, 3, 1}, {0, 1, 2}}, {6, 10, 8}, -100, true, {1, 2, 3}},
        {"four rows, the first held at its bound",
         {{2, 1, 0, 0}, {1, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 2}},
         {-1, 4, 2, 2},
         0,
         true,
         {0, 2, 1, 1}},
        {"five rows, each pivot from the far end",
         {{0, 0, 0, 0, 1}, {0, 0, 0, 1, 0}, {0, 0, 1, 0, 0}, {0, 1, 0, 0, 0}, {1, 0, 0, 0, 0}},
         {1, 2, 3, 4, 5},
         -100,
         true,
         {5, 4, 3, 2, 1}},
        {"two equal rows", {{1, 1}, {1, 1}}, {1, 1}, -100, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = static_cast<int>(c.rhs.size());
        double m[maxBlockRows][maxBlockRows] = {};
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                m[i][j] = c.m[i][j];
            }
        }
        const std::vector<double> lower(n, c.lower);
        const std::vector<double> upper(n, 100.0);
        std::vector<double> x(n);
        ASSERT_EQ(solveBoxed(m, c.rhs.data(), lower.data(), upper.data(), n, x.data()), c.solvable);
        for (int i = 0; c.solvable && i < n; ++i) {
            EXPECT_NEAR(x[i], c.x[i], 1e-12) << "row " << i;
        }
    }
}

} // namespace
} // namespace kvoBullet
