// The invariant sweep run long: every scene of the invariant test's table at every time step for
// its long run (20 s, 60 s for the iterative pendulum), printed as a table of each invariant's
// worst figure, whether it held and when the worst came ("-": the invariant does not hold in the
// scene).
//
//     kvo_invariant_sweep [SECONDS]    (SECONDS: the same run length for every scene)

#include "InvariantSweep.h"

#include <cstdio>
#include <cstdlib>

using namespace kvoBullet::sweep;

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0.0;
    std::printf("%-38s %-8s %5s", "scene", "step", "run");
    for (std::size_t k = 0; k < invariantCount; ++k) {
        std::printf(" | %-22s", invariantName(static_cast<Invariant>(k)));
    }
    std::printf("\n");
    int failed = 0;
    for (const SweepScene& scene : sweepScenes()) {
        for (const double step : sweepSteps) {
            const double run = seconds > 0.0 ? seconds : scene.longRun;
            const Figures figures = runSweep(scene, step, run);
            std::printf("%-38s 1/%-6.0f %4.0fs", scene.name, 1.0 / step, run);
            for (std::size_t k = 0; k < invariantCount; ++k) {
                const auto invariant = static_cast<Invariant>(k);
                if (!(scene.invariants & bit(invariant))) {
                    std::printf(" | %-22s", "-");
                } else if (figures.refused) {
                    ++failed;
                    std::printf(" | %-22s", "refused FAIL");
                } else {
                    const bool held = holds(figures, invariant);
                    failed += held ? 0 : 1;
                    std::printf(" | %8.2e %-4s @%6.2fs", figures.worst[k], held ? "ok" : "FAIL",
                                figures.when[k]);
                }
            }
            std::printf("\n");
            if (figures.refused) {
                std::printf("    refused: %s\n", figures.refusal.c_str());
            }
        }
    }
    std::printf("\n%d invariants failed\n", failed);
    return 0;
}
