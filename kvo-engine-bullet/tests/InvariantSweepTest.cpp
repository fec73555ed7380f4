// The invariant sweep over two seconds at each time step: every scene keeps the invariants that
// hold in it, but for the known faults listed here, which must still fail: a mend that makes
// one pass removes its line.

#include "InvariantSweep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvoBullet::sweep {
namespace {

struct KnownFault {
    const char* scene;
    double step;
    Invariant invariant;
};

// None at present: each line names a scene, a step and an invariant that still fails there.
const std::vector<KnownFault> knownFaults{};

// The row's line among the known faults, the list's size for none.
std::size_t knownFault(const char* scene, double step, Invariant invariant)
{
    std::size_t f = 0;
    while (f < std::size(knownFaults) &&
           !(std::string(knownFaults[f].scene) == scene && knownFaults[f].step == step &&
             knownFaults[f].invariant == invariant)) {
        ++f;
    }
    return f;
}

TEST(InvariantSweepTest, EveryInvariantHoldsButTheKnownFaults)
{
    std::vector<bool> listed(std::size(knownFaults), false);
    for (const SweepScene& scene : sweepScenes()) {
        for (const double step : sweepSteps) {
            SCOPED_TRACE(std::string(scene.name) + " at " + std::to_string(step) + " s");
            const Figures figures = runSweep(scene, step, 2.0);
            EXPECT_FALSE(figures.refused) << figures.refusal;
            for (std::size_t k = 0; k < invariantCount; ++k) {
                const auto invariant = static_cast<Invariant>(k);
                if (!(scene.invariants & bit(invariant))) {
                    continue;
                }
                const std::size_t f = knownFault(scene.name, step, invariant);
                const bool known = f < listed.size();
                if (known) {
                    listed[f] = true;
                }
                EXPECT_EQ(holds(figures, invariant), !known)
                    << invariantName(invariant) << ": " << figures.worst[k] << " against "
                    << tolerance(invariant)
                    << (known ? " (a known fault that now holds: remove its line)" : "");
            }
        }
    }
    for (std::size_t f = 0; f < std::size(knownFaults); ++f) {
        EXPECT_TRUE(listed[f]) << "a known fault names no row of the sweep: "
                               << knownFaults[f].scene;
    }
}

} // namespace
} // namespace kvoBullet::sweep
