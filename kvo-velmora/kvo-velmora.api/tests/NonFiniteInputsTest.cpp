// Values that are not finite, sent step after step: the listener refuses each, and says so once
// for an input until a finite value for that input comes, so that a controller sending NaN at
// 60 Hz leaves one line in the log, not sixty a second.

#include "SignalSupport.h"

#include "kvo/RigidBody.h"
#include "kvo/TargetSpeedController.h"
#include "velmora/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using test::HandBuiltEngine;
using test::real;
using test::vec3;

std::string refusedValue(const std::string& input)
{
    return "Non-finite value in input signal for Rig." + input;
}

struct NonFiniteCase {
    const char* title;
    // The signals sent before each step.
    std::vector<std::vector<InputSignalPtr>> steps;
    // The lines each step logs.
    std::vector<std::vector<std::string>> logs;
};

TEST(NonFiniteInputsTest, ARefusedValueIsSaidOnceForAnInputUntilAFiniteOneComes)
{
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    const double endless = std::numeric_limits<double>::infinity();
    const std::vector<NonFiniteCase> cases{
        {"NaN at every step",
         {{real("force_in", notANumber)},
          {real("force_in", notANumber)},
          {real("force_in", notANumber)}},
         {{refusedValue("force_in")}, {}, {}}},
        {"a finite value between",
         {{real("force_in", notANumber)},
          {real("force_in", 1.0)},
          {real("force_in", notANumber)},
          {real("force_in", notANumber)}},
         {{refusedValue("force_in")}, {}, {refusedValue("force_in")}, {}}},
        {"steps without a signal between",
         {{real("force_in", notANumber)}, {}, {real("force_in", notANumber)}},
         {{refusedValue("force_in")}, {}, {}}},
        {"twice in one step",
         {{real("force_in", notANumber), real("force_in", notANumber)}},
         {{refusedValue("force_in")}}},
        {"each input once",
         {{real("force_in", notANumber), real("rotary_in", endless)},
          {real("rotary_in", endless), real("force_in", notANumber)}},
         {{refusedValue("force_in"), refusedValue("rotary_in")}, {}}},
        {"a finite value for another input",
         {{real("force_in", notANumber)}, {real("rotary_in", 1.0)}, {real("force_in", notANumber)}},
         {{refusedValue("force_in")}, {}, {}}},
        {"an infinity held at the force's bound is finite",
         {{real("force_in", notANumber)},
          {real("force_in", -endless)},
          {real("force_in", notANumber)}},
         {{refusedValue("force_in")}, {}, {refusedValue("force_in")}}},
        {"a vector with one component not finite",
         {{vec3("velocity_in", 1, notANumber, 3)},
          {vec3("velocity_in", 1, 2, endless)},
          {vec3("velocity_in", 1, 2, 3)},
          {vec3("velocity_in", notANumber, 2, 3)}},
         {{refusedValue("velocity_in")}, {}, {}, {refusedValue("velocity_in")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        HandBuiltEngine engine("Rig");
        auto* force = engine.controller<kvo::TargetSpeedController>("force");
        engine.controller<kvo::TargetSpeedController>("rotary");
        engine.member<kvo::RigidBody>("body");
        test::ListenedEngine listened(engine.assembly.get());
        ASSERT_EQ(c.steps.size(), c.logs.size());
        for (std::size_t step = 0; step < c.steps.size(); ++step) {
            SCOPED_TRACE(step);
            velmora::log::LogCapture capture(spdlog::level::warn);
            for (const auto& signal : c.steps[step]) {
                listened.queue->send(signal);
            }
            listened.simulation->stepForward();
            EXPECT_EQ(capture.texts(), c.logs[step]);
        }
        // A refused value is never written.
        EXPECT_FALSE(std::isnan(force->getForceRange(0).lower));
    }
}

} // namespace
} // namespace kvovelmora
