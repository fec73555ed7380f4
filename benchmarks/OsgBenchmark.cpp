// The scene-graph visuals of systems of N, 4N and 16N rigid bodies, each with a box, a sphere and
// a cylinder to draw: addVisuals over a mapped load result, and one step of the scene updater
// over the visuals it made. Both grow linearly: each visual geometry gets one engine geometry and
// one node, and each node takes its geometry's place once per step.

#include "Minimum.h"

#include "kvovelmora/VelmoraToKvoMapper.h"
#include "kvovelmora/VisualEntryPoints.h"

#include "kvo/AutoInit.h"
#include "kvoOSG/SceneUpdater.h"
#include "kvoSDK/Simulation.h"
#include "velmora/BuiltinBundles.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

namespace {

// 16N is four thousand bodies, twelve thousand visuals.
constexpr std::int64_t bodiesN = 250;

// A system of `bodies` rigid bodies in a row, each with a contact box (a body needs mass
// properties to be mapped) and three visual geometries.
std::string visualsModel(std::int64_t bodies)
{
    std::string text = R"(Cart is Physics3D.Bodies.RigidBody:
    hull is Physics3D.Charges.Box
    body_look is Visuals.Geometries.Box:
        size: Math.Vec3.from_xyz(1, 0.5, 0.25)
    wheel_look is Visuals.Geometries.Cylinder:
        radius: 0.2
        height: 0.1
    lamp_look is Visuals.Geometries.Sphere:
        radius: 0.05

Scene is Physics3D.System:
)";
    for (std::int64_t i = 0; i < bodies; ++i) {
        const std::string name = "cart" + std::to_string(i);
        text += "    " + name +
                " is Cart:\n        kinematics.local_transform.position: Math.Vec3.from_xyz(" +
                std::to_string(2 * i) + ", 0, 0)\n";
    }
    return text;
}

// A loaded model mapped into its own simulation: what addVisuals is given.
struct Mapped {
    std::unique_ptr<velmora::Core::Api::VelmoraContext> context;
    kvoSDK::SimulationRef simulation;
    std::optional<kvovelmora::Result> result;
};

std::unique_ptr<velmora::Core::Api::VelmoraContext> loadContext()
{
    auto context = std::make_unique<velmora::Core::Api::VelmoraContext>(std::vector<std::string>{});
    velmora::registerBuiltinBundles(*context);
    return context;
}

std::shared_ptr<velmora::Core::Object> loadModel(velmora::Core::Api::VelmoraContext& context,
                                                 std::int64_t bodies)
{
    auto root =
        velmora::Core::Api::loadModelFromString(visualsModel(bodies), std::nullopt, context);
    return context.hasErrors() ? nullptr : root;
}

kvovelmora::Result mapModel(kvoSDK::Simulation& simulation,
                            const std::shared_ptr<velmora::Core::Object>& root)
{
    auto mapper = std::make_shared<kvovelmora::VelmoraToKvoMapper>(&simulation, "<benchmark>");
    const kvoSDK::AssemblyRef assembly = mapper->mapObject(root);
    return kvovelmora::Result(assembly.get(), root, mapper->getErrorReporter()->getErrors(),
                              mapper);
}

// One call of addVisuals on its own mapping of the model.
struct VisualsRound {
    VisualsRound(const std::shared_ptr<velmora::Core::Object>& root, std::int64_t bodies)
        : simulation(new kvoSDK::Simulation())
        , result(mapModel(*simulation, root))
        , visuals(static_cast<unsigned int>(3 * bodies))
    {}

    bool addVisuals()
    {
        sceneRoot = new osg::Group();
        return kvovelmora::addVisuals(result, sceneRoot.get()) && result.errors().empty() &&
               sceneRoot->getNumChildren() == visuals;
    }

    kvoSDK::SimulationRef simulation;
    kvovelmora::Result result;
    unsigned int visuals;
    osg::ref_ptr<osg::Group> sceneRoot;
};

void addingVisuals(benchmark::State& state)
{
    kvo::AutoInit init;
    const auto context = loadContext();
    const auto root = loadModel(*context, state.range(0));
    // A first round brings the memory of the drawables into the process, which then keeps it:
    // every size is measured in the same steady state, also where one round is all that runs.
    if (!root || !VisualsRound(root, state.range(0)).addVisuals()) {
        state.SkipWithError("the model did not load, or its visuals were not all made");
        return;
    }
    for (auto _ : state) {
        // Only addVisuals is timed: not the mapping into the engine, nor the release of what
        // was made.
        state.PauseTiming();
        auto round = std::make_unique<VisualsRound>(root, state.range(0));
        state.ResumeTiming();
        const bool made = round->addVisuals();
        state.PauseTiming();
        round.reset();
        state.ResumeTiming();
        if (!made) {
            state.SkipWithError("the visuals were not all made");
            break;
        }
    }
    state.SetComplexityN(state.range(0));
}

void updatingScene(benchmark::State& state)
{
    kvo::AutoInit init;
    const auto context = loadContext();
    const auto root = loadModel(*context, state.range(0));
    if (!root) {
        state.SkipWithError("the model did not load");
        return;
    }
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    const kvovelmora::Result result = mapModel(*simulation, root);
    osg::ref_ptr<osg::Group> sceneRoot = new osg::Group();
    kvovelmora::addVisuals(result, sceneRoot.get());
    kvo::ref_ptr<kvoOSG::SceneUpdater> updater = new kvoOSG::SceneUpdater(sceneRoot.get());
    for (auto _ : state) {
        updater->post(0.0);
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(addingVisuals)->Apply([](benchmark::internal::Benchmark* benchmark) {
    velmora::benchmarks::linearSizes(benchmark, bodiesN)->Unit(benchmark::kMillisecond);
});
BENCHMARK(updatingScene)->Apply([](benchmark::internal::Benchmark* benchmark) {
    velmora::benchmarks::linearSizes(benchmark, bodiesN)->Unit(benchmark::kMicrosecond);
});
