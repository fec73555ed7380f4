// The engine mapper over systems of N, 4N and 16N rigid bodies with a box each, in nested
// systems and of one shared const material: the mapping of a loaded tree alone, and the whole
// load of the loading API (load_from_string: its own context, evaluation and mapping). Both
// grow linearly: every body, box and material is mapped once. And the mapping of a track of N,
// 4N and 16N box links, linear too: each node gets its box once.

#include "GeneratedModels.h"
#include "Minimum.h"

#include "kvo/AutoInit.h"
#include "kvoSDK/Simulation.h"
#include "kvovelmora/KvoCache.h"
#include "kvovelmora/KvoVelmoraApi.h"
#include "kvovelmora/VelmoraMaterialManager.h"
#include "kvovelmora/VelmoraToKvoMapper.h"
#include "velmora/BuiltinBundles.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <filesystem>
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
        kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
        auto mapper = std::make_unique<kvovelmora::VelmoraToKvoMapper>(
            simulation.get(), "<benchmark>", std::make_shared<kvovelmora::KvoCache>(),
            std::make_shared<kvovelmora::VelmoraMaterialManager>());
        kvoSDK::AssemblyRef assembly = mapper->mapObject(loaded.root);
        // The mapping is measured, not its check or the engine objects' release.
        state.PauseTiming();
        if (!mapper->getErrorReporter()->getErrors().empty() ||
            assembly->getRigidBody(kvo::Name("body0"), true) == nullptr) {
            state.SkipWithError("the mapping reported an error or lost a body");
            break;
        }
        assembly = nullptr;
        mapper.reset();
        simulation = nullptr;
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

void loadingAndMapping(benchmark::State& state)
{
    kvo::AutoInit init;
    const std::string text =
        velmora::benchmarks::systemModel(static_cast<std::size_t>(state.range(0)));
    // The bundle path every load needs: a folder without bundles.
    const auto bundles = std::filesystem::temp_directory_path() / "kvo-velmora-benchmark-bundles";
    std::filesystem::create_directories(bundles);
    for (auto _ : state) {
        kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
        const kvovelmora::Result result =
            kvovelmora::load_from_string(simulation.get(), text, bundles.string());
        if (!result.errors().empty() ||
            result.assembly()->getRigidBody(kvo::Name("body0"), true) == nullptr) {
            state.SkipWithError("the load reported an error or lost a body");
            break;
        }
    }
    state.SetComplexityN(state.range(0));
}

void sizes(benchmark::internal::Benchmark* benchmark)
{
    velmora::benchmarks::linearSizes(benchmark, bodiesN)->Unit(benchmark::kMillisecond);
}

// 16N is sixteen thousand links.
constexpr std::int64_t linksN = 1000;

std::string trackModel(std::int64_t links)
{
    return R"(const Rubber is Physics.Charges.Material:
    density: 1100

Scene is Physics3D.System:
    track is Vehicles.Tracks.System:
        belt becomes Vehicles.Tracks.FixedLinkCountBelt:
            link_count: )" +
           std::to_string(links) + R"(
            link_description becomes Vehicles.Tracks.BoxLinkDescription:
                width: 0.4
                height: 0.05
                contact_geometry.material: Rubber
                variation.height_variation becomes Vehicles.Tracks.DiscretePulseVariation:
                    additional_amplitude: 0.02
                    discrete_period: 3
                variation.width_variation becomes Vehicles.Tracks.SinusoidalVariation:
                    additional_amplitude: 0.05
                    period: 8
)";
}

void trackMapping(benchmark::State& state)
{
    kvo::AutoInit init;
    const Loaded loaded = load(trackModel(state.range(0)));
    if (!loaded.root) {
        state.SkipWithError("the model did not load");
        return;
    }
    for (auto _ : state) {
        kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
        auto mapper =
            std::make_unique<kvovelmora::VelmoraToKvoMapper>(simulation.get(), "<benchmark>");
        mapper->mapObject(loaded.root);
        const auto& tracks = mapper->getTracksMap();
        if (!mapper->getErrorReporter()->getErrors().empty() || tracks.size() != 1 ||
            tracks.begin()->second->getNodes().size() != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("the mapping reported an error or lost a link");
            break;
        }
        // The mapping is measured, not the engine objects' release.
        state.PauseTiming();
        mapper.reset();
        simulation = nullptr;
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(mapping)->Apply(sizes);
BENCHMARK(loadingAndMapping)->Apply(sizes);
BENCHMARK(trackMapping)->Apply([](benchmark::internal::Benchmark* benchmark) {
    velmora::benchmarks::linearSizes(benchmark, linksN)->Unit(benchmark::kMillisecond);
});
