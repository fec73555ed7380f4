// The simulation's lines: the steps that reach the seconds asked for.

#include "SimulationRun.h"

#include <gtest/gtest.h>

namespace velmora::cli {
namespace {

TEST(SimulationRunTest, StepsLandOnTheSecondsAsked)
{
    const struct {
        double seconds;
        double step;
        std::uint64_t whole;
        double last;
    } cases[] = {
        {0.0, 1.0 / 60.0, 0, 0.0},
        {3.0, 1.0 / 60.0, 180, 0.0},
        // 0.7 / 0.1 is 6.999999999999999: within a billionth of a step of 7 steps.
        {0.7, 0.1, 7, 0.0},
        {1.0, 0.3, 3, 1.0 - 3 * 0.3},
        {0.01, 1.0 / 60.0, 0, 0.01},
    };
    for (const auto& c : cases) {
        const StepPlan plan = planSteps(c.seconds, c.step);
        EXPECT_EQ(plan.whole, c.whole) << c.seconds << " by " << c.step;
        EXPECT_EQ(plan.last, c.last) << c.seconds << " by " << c.step;
    }
}

} // namespace
} // namespace velmora::cli
