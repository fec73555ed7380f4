// The exporter over the mapped systems of N, 4N and 16N rigid bodies with a box each (the model
// of the mapper benchmark): every assembly of the mapped tree written as model text. It grows
// linearly: every body and shape is written once.

#include "GeneratedModels.h"
#include "Minimum.h"

#include "kvo/AutoInit.h"
#include "kvoSDK/Simulation.h"
#include "kvovelmora/Export/KvoToVelmoraMapper.h"
#include "kvovelmora/KvoCache.h"
#include "kvovelmora/VelmoraMaterialManager.h"
#include "kvovelmora/VelmoraToKvoMapper.h"
#include "velmora/BuiltinBundles.h"
#include "velmora/Log.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace {

// 16N is ten thousand bodies.
constexpr std::int64_t exportedN = 625;

// The assembly and everything below it, parents first.
void collect(const kvoSDK::AssemblyRef& assembly, std::vector<kvoSDK::AssemblyRef>& all)
{
    all.push_back(assembly);
    for (const auto& child : assembly->getAssemblies()) {
        collect(child, all);
    }
}

void exporting(benchmark::State& state)
{
    kvo::AutoInit init;
    velmora::Core::Api::VelmoraContext context(std::vector<std::string>{});
    velmora::registerBuiltinBundles(context);
    const auto root = velmora::Core::Api::loadModelFromString(
        velmora::benchmarks::systemModel(static_cast<std::size_t>(state.range(0))), std::nullopt,
        context);
    if (!root || context.hasErrors()) {
        state.SkipWithError("the model did not load");
        return;
    }
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    kvovelmora::VelmoraToKvoMapper mapper(simulation.get(), "<benchmark>",
                                          std::make_shared<kvovelmora::KvoCache>(),
                                          std::make_shared<kvovelmora::VelmoraMaterialManager>());
    std::vector<kvoSDK::AssemblyRef> assemblies;
    collect(mapper.mapObject(root), assemblies);
    // Each assembly's sub-assemblies are exported on their own: their warnings are not measured.
    auto& logger = velmora::log::logger();
    const auto level = logger.level();
    logger.set_level(spdlog::level::err);
    for (auto _ : state) {
        kvovelmora::KvoToVelmoraMapper exporter(simulation.get(),
                                                kvovelmora::KvoToVelmoraTrimeshMode::INLINE);
        std::size_t bytes = 0;
        for (const auto& assembly : assemblies) {
            bytes += exporter.assemblyToVelmora(assembly).size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    logger.set_level(level);
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(exporting)
    ->Arg(exportedN)
    ->Arg(4 * exportedN)
    ->Arg(16 * exportedN)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond)
    ->Apply(velmora::benchmarks::reportMinimum);
