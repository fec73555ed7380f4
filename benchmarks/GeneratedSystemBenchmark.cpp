// The round trip's generated systems of N, 4N and 16N bodies, with joints of every kind, their
// motors, ranges and springs, materials, contact models and collision groups: the mapping of the
// loaded tree into a fresh simulation followed by the export of the mapped system as model text
// (inline meshes, every digit). Both grow linearly: every body, geometry, joint and controller
// is mapped and written once.

#include "Minimum.h"

#include "kvo/AutoInit.h"
#include "kvoSDK/Simulation.h"
#include "kvovelmora/Export/KvoToVelmoraMapper.h"
#include "kvovelmora/KvoCache.h"
#include "kvovelmora/VelmoraMaterialManager.h"
#include "kvovelmora/VelmoraToKvoMapper.h"
#include "kvovelmora/testing/RoundTripModels.h"
#include "velmora/BuiltinBundles.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t generatedN = 100;
constexpr std::uint64_t generatedSeed = 1;

void generatedMappingAndExport(benchmark::State& state)
{
    kvo::AutoInit init;
    velmora::Core::Api::VelmoraContext context(std::vector<std::string>{});
    velmora::registerBuiltinBundles(context);
    const auto root = velmora::Core::Api::loadModelFromString(
        kvovelmora::testing::roundTripSystem(generatedSeed,
                                             static_cast<std::size_t>(state.range(0))),
        std::nullopt, context);
    if (!root || context.hasErrors()) {
        state.SkipWithError("the model did not load");
        return;
    }
    for (auto _ : state) {
        kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
        auto mapper = std::make_unique<kvovelmora::VelmoraToKvoMapper>(
            simulation.get(), "<benchmark>", std::make_shared<kvovelmora::KvoCache>(),
            std::make_shared<kvovelmora::VelmoraMaterialManager>());
        kvoSDK::AssemblyRef assembly = mapper->mapObject(root);
        if (!mapper->getErrorReporter()->getErrors().empty()) {
            state.SkipWithError("the mapping reported an error");
            break;
        }
        auto exporter = std::make_unique<kvovelmora::KvoToVelmoraMapper>(
            simulation.get(), kvovelmora::KvoToVelmoraTrimeshMode::INLINE, 17);
        std::string text = exporter->assemblyToVelmora(assembly);
        benchmark::DoNotOptimize(text.size());
        // The mapping and the export are measured, not the release of what they made.
        state.PauseTiming();
        text = std::string();
        exporter.reset();
        assembly = nullptr;
        mapper.reset();
        simulation = nullptr;
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(generatedMappingAndExport)->Apply([](benchmark::internal::Benchmark* benchmark) {
    velmora::benchmarks::linearSizes(benchmark, generatedN)->Unit(benchmark::kMillisecond);
});
