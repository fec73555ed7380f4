// Random drops of hexagonal prisms and boxes onto every kind of floor at every time step, any
// number of seeds: each drop whose body goes faster than its fall and start can make it is
// printed, then the count of them by floor and step.
//
//     kvo_landing_sweep [DROPS [FIRST SEED]]    (DROPS: per floor and step, default 1000)

#include "LandingDrops.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace kvoBullet::drops;

int main(int argc, char** argv)
{
    const long drops = argc > 1 ? std::atol(argv[1]) : 1000;
    const unsigned long long first = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    int failed = 0;
    for (const double step : dropSteps) {
        for (const Floor floor : floors) {
            const auto began = std::chrono::steady_clock::now();
            int flung = 0;
            for (long k = 0; k < drops; ++k) {
                const Drop drop = drawDrop(first + k);
                const Landing landing = land(drop, floor, step);
                if (landing.fastest > landing.bound) {
                    ++flung;
                    std::printf("  seed %llu %s on %s, step 1/%.0f: %.3g m/s at %.3f s (bound "
                                "%.3g)\n",
                                static_cast<unsigned long long>(drop.seed),
                                drop.prism ? "prism" : "box", floorName(floor), 1.0 / step,
                                landing.fastest, landing.when, landing.bound);
                }
            }
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            std::printf("%-8s 1/%-5.0f %ld drops: %d too fast (%.1f s)\n", floorName(floor),
                        1.0 / step, drops, flung, seconds);
            std::fflush(stdout);
            failed += flung;
        }
    }
    std::printf("\n%d drops too fast\n", failed);
    return failed > 0 ? 1 : 0;
}
