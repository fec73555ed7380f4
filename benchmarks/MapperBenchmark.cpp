// The engine mapper over systems of N, 4N and 16N rigid bodies with a box each, in nested
// systems and of one shared const material: the mapping of a loaded tree alone, and the load
// with its mapping. Both grow linearly: every body, box and material is mapped once.

#include "GeneratedModels.h"
#include "Minimum.h"

#include "kvo/AutoInit.h"
#include "kvoSDK/Simulation.h"
#include "kvovelmora/KvoCache.h"
#include "kvovelmora/VelmoraMaterialManager.h"
#include "kvovelmora/VelmoraToKvoMapper.h"
#include "velmora/BuiltinBundles.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace {

// 16N is ten thousand bodies.
constexpr std::int64_t bodiesN = 625;

struct Loaded {
    std::unique_ptr<velmora::Core::Api::VelmoraContext> context;
    std::shared_ptr<velmora::Core::Object> root;
};

Loaded load(const std::string& text)
{
    Loaded loaded{std::make_unique<velmora::Core::Api::VelmoraContext>(std::vector<std::string>{}),
                  nullptr};
    velmora::registerBuiltinBundles(*loaded.context);
    loaded.root = velmora::Core::Api::loadModelFromString(text, std::nullopt, *loaded.context);
    if (loaded.context->hasErrors()) {
        loaded.root = nullptr;
    }
    return loaded;
}

// False, with the benchmark stopped, when the mapping reported an error or lost a body.
bool map(benchmark::State& state, const std::shared_ptr<velmora::Core::Object>& root)
{
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    kvovelmora::VelmoraToKvoMapper mapper(simulation.get(), "<benchmark>",
                                          std::make_shared<kvovelmora::KvoCache>(),
                                          std::make_shared<kvovelmora::VelmoraMaterialManager>());
    const kvoSDK::AssemblyRef assembly = mapper.mapObject(root);
    const bool complete = mapper.getErrorReporter()->getErrors().empty() &&
                          assembly->getRigidBody(kvo::Name("body0"), true) != nullptr;
    if (!complete) {
        state.SkipWithError("the mapping reported an error or lost a body");
    }
    return complete;
}

void mapping(benchmark::State& state)
{
    kvo::AutoInit init;
    const Loaded loaded =
        load(velmora::benchmarks::systemModel(static_cast<std::size_t>(state.range(0))));
    if (!loaded.root) {
        state.SkipWithError("the model did not load");
        return;
    }
    for (auto _ : state) {
        if (!map(state, loaded.root)) {
            break;
        }
    }
    state.SetComplexityN(state.range(0));
}

void loadingAndMapping(benchmark::State& state)
{
    kvo::AutoInit init;
    const std::string text =
        velmora::benchmarks::systemModel(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const Loaded loaded = load(text);
        if (!loaded.root) {
            state.SkipWithError("the model did not load");
            break;
        }
        if (!map(state, loaded.root)) {
            break;
        }
    }
    state.SetComplexityN(state.range(0));
}

void sizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(bodiesN)
        ->Arg(4 * bodiesN)
        ->Arg(16 * bodiesN)
        ->Complexity(benchmark::oN)
        ->Unit(benchmark::kMillisecond)
        ->Apply(velmora::benchmarks::reportMinimum);
}

} // namespace

BENCHMARK(mapping)->Apply(sizes);
BENCHMARK(loadingAndMapping)->Apply(sizes);
