// The measure of how a step follows its speeds: a motion that moves by the speeds it reports
// holds, whether it steps by its new velocity or by the integral of a speed that bends within
// the step, while a motion that creeps beyond what its speeds say misses.

#include "SpeedTrack.h"
#include "InvariantSweep.h"
#include "Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kvoBullet::sweep {
namespace {

constexpr double h = 1.0 / 60.0;
using test::g;

// A ball falling from rest that meets the floor at time `meets` and leaves it at half the speed
// it met it with, on its parabolas; its speed, the bounce's from `meets` on.
double bounced(double t, double meets)
{
    const double met = -0.5 * g * meets * meets;
    if (t < meets) {
        return -0.5 * g * t * t;
    }
    const double after = t - meets;
    return met + 0.5 * g * meets * after - 0.5 * g * after * after;
}

double bouncedSpeed(double t, double meets)
{
    return t < meets ? -g * t : 0.5 * g * meets - g * (t - meets);
}

TEST(SpeedTrackTest, AMotionHoldsWhereItMovesByTheSpeedsItReports)
{
    // A swing of three steps a turn, a whip a step long peaking amid a step, and a creep of
    // 0.37 rad in 10 s.
    constexpr double fast = 2.0 / h;
    constexpr double whip = 5.0 + 0.5 * h;
    constexpr double creep = 0.037;
    struct Case {
        const char* name;
        double (*position)(double t);
        double (*speed)(double t);
        bool holds;
    };
    const Case cases[] = {
        {"a fall stepped by its new velocity",
         [](double t) { return 5.0 * t - 0.5 * g * t * (t + h); },
         [](double t) { return 5.0 - g * t; }, true},
        {"a fall on its parabola", [](double t) { return 5.0 * t - 0.5 * g * t * t; },
         [](double t) { return 5.0 - g * t; }, true},
        {"a swing of three steps a turn", [](double t) { return -std::cos(fast * t) / fast; },
         [](double t) { return std::sin(fast * t); }, true},
        {"a whip a step long peaking amid a step",
         [](double t) { return std::atan((t - whip) / h) * h; },
         [](double t) { return 1.0 / (1.0 + (t - whip) * (t - whip) / (h * h)); }, true},
        {"a creep reading no speed", [](double t) { return creep * t; }, [](double) { return 0.0; },
         false},
        {"a swing creeping besides", [](double t) { return std::sin(t) + creep * t; },
         [](double t) { return std::cos(t); }, false},
        {"a motor turning 8 % short of its speed", [](double t) { return 0.46 * t; },
         [](double) { return 0.5; }, false},
        // Falling from rest, it meets the floor at `bounce` and leaves at half its speed there.
        {"a ball bouncing as a step ends", [](double t) { return bounced(t, 30 * h); },
         [](double t) { return bouncedSpeed(t, 30 * h); }, true},
        {"a ball bouncing amid a step", [](double t) { return bounced(t, 30.4 * h); },
         [](double t) { return bouncedSpeed(t, 30.4 * h); }, true},
        {"a ball bouncing as a step starts", [](double t) { return bounced(t, 30 * h + 1e-12); },
         [](double t) { return bouncedSpeed(t, 30 * h + 1e-12); }, true},
        {"a ball moving twice its fall in the step it bounces",
         [](double t) { return bounced(t, 30 * h) - (t >= 30 * h ? 0.5 * g * h * h : 0.0); },
         [](double t) { return bouncedSpeed(t, 30 * h); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpeedTrack track(h, kvo::Vec3(c.speed(0.0), 0, 0));
        double worst = 0.0;
        for (int i = 0; i < 600; ++i) {
            const double t = i * h;
            worst = std::max(worst, track.step(kvo::Vec3(c.position(t + h) - c.position(t), 0, 0),
                                               kvo::Vec3(c.speed(t + h), 0, 0)));
        }
        EXPECT_EQ(worst <= tolerance(Invariant::Follow), c.holds) << worst;
    }
}

} // namespace
} // namespace kvoBullet::sweep
