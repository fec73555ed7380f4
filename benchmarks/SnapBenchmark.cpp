// Snap over generated mechanisms of N, 4N and 16N bodies: (a) a chain of hinged bodies, the
// first placed by the model, every hinge with an initial angle; (b) rows of closed four-bar
// linkages on one placed ground body, each crank with an initial angle, each loop closed by
// turning two frames; (c) chain (a) without initial angles, where every sweep forces one
// degree of freedom and so grows quadratically; (d) chain (a) with a rotational range on every
// hinge's connectors, as an imported robot's joint limits give, at 600 and 6,000 bodies, where
// each mate finds its ranges among all the system's. `snapping` times the solver alone on a tree
// loaded afresh outside the timed region; `loading` the whole load of the same mechanism as a
// top-level system (bundles, parsing, evaluation, initialisation and the snap) beside it.

#include "Minimum.h"
#include "Snap/Snap.h"
#include "SteadyHeap.h"

#include "velmora/BuiltinBundles.h"
#include "velmora/Mechanisms.h"
#include "velmora/Physics3D/System.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

enum class Mechanism { Chain, FourBars, FreeChain, RangedChain };

// The members of the mechanism with about `bodies` bodies.
std::string members(Mechanism mechanism, std::size_t bodies, const std::string& indent,
                    const std::string& path)
{
    switch (mechanism) {
    case Mechanism::Chain:
        return velmora::Testing::hingedChain(bodies, true, "b", indent, path);
    case Mechanism::FreeChain:
        return velmora::Testing::hingedChain(bodies, false, "b", indent, path);
    case Mechanism::RangedChain:
        return velmora::Testing::hingedChain(bodies, true, "b", indent, path) +
               velmora::Testing::hingedChainRanges(bodies, "b", indent, path);
    case Mechanism::FourBars:
        break;
    }
    return velmora::Testing::fourBarRows((bodies - 1) / 3, "b", indent, path);
}

struct Loaded {
    std::unique_ptr<velmora::Core::Api::VelmoraContext> context;
    std::shared_ptr<velmora::Core::Object> root;
};

// A fresh context with the built-in bundles loads the text; empty with the benchmark marked
// failed when the load reported errors.
Loaded load(benchmark::State& state, const std::string& text)
{
    Loaded loaded{std::make_unique<velmora::Core::Api::VelmoraContext>(std::vector<std::string>{}),
                  nullptr};
    velmora::registerBuiltinBundles(*loaded.context);
    loaded.root = velmora::Core::Api::loadModelFromString(text, std::nullopt, *loaded.context);
    if (!loaded.root || loaded.context->hasErrors()) {
        state.SkipWithError("the generated mechanism did not load without errors");
        return {};
    }
    return loaded;
}

// The solver alone, made, run and discarded: the mechanism is the member `mech` of a plain
// root, so its load initialises it without snapping it; the load and the release of the tree
// are not timed.
void snapping(benchmark::State& state, Mechanism mechanism)
{
    const auto text =
        "Test:\n    mech is Physics3D.System:\n" +
        members(mechanism, static_cast<std::size_t>(state.range(0)), "        ", "mech.");
    for (auto _ : state) {
        state.PauseTiming();
        auto loaded = load(state, text);
        auto system = loaded.root ? std::dynamic_pointer_cast<velmora::Physics3D::System>(
                                        loaded.root->resolveObjectPath("mech"))
                                  : nullptr;
        if (!system) {
            break;
        }
        state.ResumeTiming();
        {
            velmora::Physics3D::Snap::Snap solver;
            solver.snap(*system);
        }
        state.PauseTiming();
        system.reset();
        loaded = {};
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

// The whole load of the mechanism as a top-level system, which snaps at its initialisation.
void loading(benchmark::State& state, Mechanism mechanism)
{
    const auto text = "Mech is Physics3D.System:\n" +
                      members(mechanism, static_cast<std::size_t>(state.range(0)), "    ", "");
    for (auto _ : state) {
        auto loaded = load(state, text);
        if (!loaded.root) {
            break;
        }
        state.PauseTiming();
        loaded = {};
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

constexpr std::int64_t N = 60;

// Sizes N, 4N and 16N; with repetitions (`--benchmark_repetitions=9`) reported by their
// median and minimum.
void sizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(N)
        ->Arg(4 * N)
        ->Arg(16 * N)
        ->Unit(benchmark::kMillisecond)
        ->ReportAggregatesOnly(true);
    velmora::benchmarks::reportMinimum(benchmark);
}

BENCHMARK_CAPTURE(snapping, chain, Mechanism::Chain)->Apply(sizes)->Arg(1000);
BENCHMARK_CAPTURE(loading, chain, Mechanism::Chain)->Apply(sizes);
BENCHMARK_CAPTURE(snapping, four_bars, Mechanism::FourBars)->Apply(sizes);
BENCHMARK_CAPTURE(loading, four_bars, Mechanism::FourBars)->Apply(sizes);
BENCHMARK_CAPTURE(snapping, free_chain, Mechanism::FreeChain)->Apply(sizes);
BENCHMARK_CAPTURE(loading, free_chain, Mechanism::FreeChain)->Apply(sizes);

// Sizes 600 and 6,000: the instructions per body of the two, by callgrind, are the measure.
void rangedSizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(600)->Arg(6000)->Unit(benchmark::kMillisecond)->ReportAggregatesOnly(true);
    velmora::benchmarks::reportMinimum(benchmark);
}

BENCHMARK_CAPTURE(snapping, ranged_chain, Mechanism::RangedChain)->Apply(rangedSizes);

} // namespace

int main(int argc, char** argv)
{
    return velmora::benchmarks::runInSteadyHeap(argc, argv);
}
