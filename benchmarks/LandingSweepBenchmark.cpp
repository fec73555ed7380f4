// Random drops of hexagonal prisms and boxes onto every kind of floor at every time step, any
// number of seeds: each drop whose body goes faster than its fall and start can make it, or
// whose solve the step's guard caught, is printed, then the counts of both by floor and step.
//
//     kvo_landing_sweep [DROPS [FIRST_SEED [--guard-off]]]   (DROPS: per floor and step, 1000)

#include "LandingDrops.h"
#include "QuietLog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace kvoBullet::drops;

int main(int argc, char** argv)
{
    const velmora::benchmarks::QuietLog quiet;
    const long drops = argc > 1 ? std::atol(argv[1]) : 1000;
    const unsigned long long first = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const bool guard = !(argc > 3 && std::strcmp(argv[3], "--guard-off") == 0);
    long failed = 0;
    for (const double step : dropSteps) {
        for (const Floor floor : floors) {
            const auto began = std::chrono::steady_clock::now();
            long flung = 0;
            long guarded = 0;
            for (long k = 0; k < drops; ++k) {
                const Drop drop = drawDrop(first + k);
                const Landing landing = land(drop, floor, step, guard);
                flung += landing.fastest > landing.bound ? 1 : 0;
                guarded += landing.guarded > 0 ? 1 : 0;
                if (landing.fastest > landing.bound || landing.guarded > 0) {
                    std::printf("  seed %llu %s on %s, step 1/%.0f: %.3g m/s at %.3f s (bound "
                                "%.3g), %llu solves guarded\n",
                                static_cast<unsigned long long>(drop.seed),
                                drop.prism ? "prism" : "box", floorName(floor), 1.0 / step,
                                landing.fastest, landing.when, landing.bound,
                                static_cast<unsigned long long>(landing.guarded));
                }
            }
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            std::printf("%-13s 1/%-5.0f %ld drops: %ld too fast, %ld guarded (%.1f s)\n",
                        floorName(floor), 1.0 / step, drops, flung, guarded, seconds);
            std::fflush(stdout);
            failed += flung + guarded;
        }
    }
    std::printf("\n%ld drops too fast or guarded (guard %s)\n", failed, guard ? "on" : "off");
    return failed > 0 ? 1 : 0;
}
