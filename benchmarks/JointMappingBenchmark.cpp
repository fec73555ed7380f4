// The mapping of hinged chains of N, 4N and 16N bodies into the engine: every body with a box,
// every hinge with a linear-elastic flexibility and a mechanical damping on each direction; and
// the same chains driven: a velocity motor, a range and a torsion spring on every hinge, and a
// drive train of N shafts joined by gears. The chain is loaded once, outside the timed region;
// each iteration maps it with a new mapper into a new simulation, so the work grows with the
// number of bodies, joints, controllers and shafts: O(N).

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

// A velocity motor, a range and a torsion spring on the connectors of every hinge of the chain,
// and a drive train of as many shafts as bodies, joined by gears.
std::string drives(std::size_t bodies)
{
    std::string text;
    for (std::size_t i = 1; i < bodies; ++i) {
        const std::string charges =
            "        charges: [b" + std::to_string(i - 1) + ".n, b" + std::to_string(i) + ".p]\n";
        const std::string index = std::to_string(i);
        text += "    motor" + index + " is Physics3D.Interactions.RotationalVelocityMotor:\n" +
                charges + "        target_speed: 1\n";
        text += "    range" + index + " is Physics3D.Interactions.RotationalRange:\n" + charges +
                "        start: -1\n        end: 1\n";
        text += "    spring" + index + " is Physics3D.Interactions.TorsionSpring:\n" + charges;
    }
    for (std::size_t i = 0; i < bodies; ++i) {
        text += "    shaft" + std::to_string(i) + " is DriveTrain.Shaft\n";
    }
    for (std::size_t i = 1; i < bodies; ++i) {
        text += "    gear" + std::to_string(i) + " is DriveTrain.Gear:\n        charges: [shaft" +
                std::to_string(i - 1) + ".output, shaft" + std::to_string(i) + ".input]\n";
    }
    return text;
}

// Maps the model text in every iteration: one joint per hinge, and no error.
void mapEachIteration(benchmark::State& state, const std::string& text)
{
    const kvo::AutoInit init;
    velmora::Core::Api::VelmoraContext context({});
    velmora::registerBuiltinBundles(context);
    const auto root = velmora::Core::Api::loadModelFromString(text, std::nullopt, context);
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

void hingedChainMapping(benchmark::State& state)
{
    mapEachIteration(state, softChain(static_cast<std::size_t>(state.range(0))));
}

void drivenHingedChainMapping(benchmark::State& state)
{
    const auto bodies = static_cast<std::size_t>(state.range(0));
    mapEachIteration(state, softChain(bodies) + drives(bodies));
}

constexpr std::int64_t N = 60;

// Chains of N, 4N and 16N bodies; with repetitions (`--benchmark_repetitions=9`) reported by
// their median and minimum.
void chainSizes(benchmark::internal::Benchmark* sizes)
{
    sizes->Arg(N)
        ->Arg(4 * N)
        ->Arg(16 * N)
        ->Unit(benchmark::kMillisecond)
        ->ReportAggregatesOnly(true)
        ->Apply(velmora::benchmarks::reportMinimum);
}

} // namespace

BENCHMARK(hingedChainMapping)->Apply(chainSizes);
BENCHMARK(drivenHingedChainMapping)->Apply(chainSizes);
