// The mapping of hinged chains of N, 4N and 16N bodies into the engine: every body with a box,
// every hinge with a linear-elastic flexibility and a mechanical damping on each direction. The
// chain is loaded once, outside the timed region; each iteration maps it with a new mapper into
// a new simulation, so the work grows with the number of bodies and joints: O(N).

#include "kvovelmora/VelmoraToKvoMapper.h"

#include "Minimum.h"

#include "kvo/AutoInit.h"
#include "velmora/BuiltinBundles.h"
#include "velmora/Mechanisms.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Replaces every `from` in the text by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The chain of `bodies` bodies as a top-level system, with a box on every body and the
// flexibility and dissipation of every hinge.
std::string softChain(std::size_t bodies)
{
    const std::string connector = "        p is Physics3D.Charges.MateConnector\n";
    const std::string hinge = " is Physics3D.Interactions.Hinge:\n";
    std::string text = velmora::Testing::hingedChain(bodies, true, "b", "    ", "");
    text = replaced(text, connector, "        box is Physics3D.Charges.Box\n" + connector);
    text = replaced(text, hinge,
                    hinge + "        flexibility becomes "
                            "Physics3D.Interactions.Flexibility.LinearElasticHingeFlexibility:\n"
                            "            default_stiffness: 1e8\n"
                            "        dissipation becomes "
                            "Physics3D.Interactions.Dissipation.HingeMechanicalDamping:\n"
                            "            default_damping: 1e4\n");
    return "Chain is Physics3D.System:\n" + text;
}

void hingedChainMapping(benchmark::State& state)
{
    const kvo::AutoInit init;
    velmora::Core::Api::VelmoraContext context({});
    velmora::registerBuiltinBundles(context);
    const auto root = velmora::Core::Api::loadModelFromString(
        softChain(static_cast<std::size_t>(state.range(0))), std::nullopt, context);
    if (!root || context.hasErrors()) {
        state.SkipWithError("the generated chain did not load without errors");
        return;
    }
    for (auto _ : state) {
        kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
        auto mapper = std::make_unique<kvovelmora::VelmoraToKvoMapper>(simulation.get(), "chain");
        kvoSDK::AssemblyRef assembly = mapper->mapObject(root);
        state.PauseTiming();
        if (!mapper->getErrorReporter()->getErrors().empty() ||
            assembly->getConstraints().size() + 1 != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("the chain did not map without errors into one joint per hinge");
            break;
        }
        assembly = nullptr;
        mapper.reset();
        simulation = nullptr;
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

constexpr std::int64_t N = 60;

} // namespace

// With repetitions (`--benchmark_repetitions=9`) reported by their median and minimum.
BENCHMARK(hingedChainMapping)
    ->Arg(N)
    ->Arg(4 * N)
    ->Arg(16 * N)
    ->Unit(benchmark::kMillisecond)
    ->ReportAggregatesOnly(true)
    ->Apply(velmora::benchmarks::reportMinimum);
