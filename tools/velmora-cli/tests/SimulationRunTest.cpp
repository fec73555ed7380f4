// The simulation's lines: the steps that reach the seconds asked for, and a frame's JSON with
// its keys and numbers written as the object tree writes them.

#include "SimulationRun.h"

#include "kvo/RigidBody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

TEST(SimulationRunTest, AFrameWritesKeysAndNumbersAsTheTreeDoes)
{
    kvo::RigidBodyRef body = new kvo::RigidBody(kvo::Name("b"));
    body->getFrame()->setLocalTranslate({1.5, 0, -2});
    body->setVelocity({std::numeric_limits<double>::infinity(), 0, 0});
    body->setAngularVelocity({0, std::nan(""), -std::numeric_limits<double>::infinity()});
    const std::string line = frameLine(0.8999999999999999, {{"arm\n\xff.b", body.get()}}, {});
    EXPECT_EQ(line, "{\"time\": 0.8999999999999999, \"bodies\": {\"arm\\n\xef\xbf\xbd.b\": "
                    "{\"position\": [1.5, 0, -2], \"rotation\": [0, 0, 0, 1], \"velocity\": "
                    "[\"inf\", 0, 0], \"angular_velocity\": [0, \"nan\", \"-inf\"]}}, "
                    "\"joints\": {}}\n");
}

} // namespace
} // namespace velmora::cli
