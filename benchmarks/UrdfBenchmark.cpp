// The URDF import over generated robots: revolute chains of 6 to 6,000 links, and fixed stars of
// 600 and 6,000 massless links fixed to one root (one kinematic lock over them all). Measured are
// the plug-in's parse alone (text to document), the whole load of a model importing the robot
// (parse, analysis, evaluation, initialisation), once in a system, which Snap places, and once in
// a plain model, where nothing is snapped, and the fixed cost of the built-in bundles (the same
// model without the robot). Parse and load fit their growth to O(N); the goal is
// t(6,000) / t(600) <= 12 for the load of either shape. The whole chain from URDF to engine,
// the load of the chain in a system followed by its mapping into a new simulation, beside the
// load alone over 6, 60 and 600 links: its growth beyond the fixed cost is linear when
// t(600) / t(6) <= 120. The object tree of the loaded model written as JSON in the velmora
// tool's form, for the WAM scene of examples/wam and the 6,000-link chain in a system. The WAM
// scene loaded and mapped into a new simulation, the size a user's program meets.

#include "kvovelmora/VelmoraToKvoMapper.h"

#include "GeneratedRobots.h"
#include "Minimum.h"

#include "kvo/AutoInit.h"
#include "velmora/BuiltinBundles.h"
#include "velmora/ErrorReporter.h"
#include "velmora/JsonOptions.h"
#include "velmora/Plugins/Urdf/UrdfPlugin.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using velmora::benchmarks::revoluteChain;

// A massive root link with `links` massless links, each fixed to the root at its own offset.
std::string fixedStar(std::size_t links)
{
    std::string text = "<?xml version=\"1.0\"?>\n<robot name=\"star\">\n"
                       "  <link name=\"root\"><inertial><mass value=\"10\"/>"
                       "<inertia ixx=\"1\" ixy=\"0\" ixz=\"0\" iyy=\"1\" iyz=\"0\" izz=\"1\"/>"
                       "</inertial></link>\n";
    for (std::size_t i = 0; i < links; ++i) {
        const auto name = "s" + std::to_string(i);
        text += "  <link name=\"" + name + "\"/>\n  <joint name=\"f" + std::to_string(i) +
                "\" type=\"fixed\"><parent link=\"root\"/><child link=\"" + name +
                "\"/><origin xyz=\"" + std::to_string(i) + " 0 0\" rpy=\"0 0 0\"/></joint>\n";
    }
    return text + "</robot>\n";
}

using Generator = std::string (*)(std::size_t);

void parsing(benchmark::State& state, Generator robot)
{
    const auto text = robot(static_cast<std::size_t>(state.range(0)));
    velmora::Plugins::Urdf::UrdfPlugin plugin;
    for (auto _ : state) {
        velmora::ErrorReporter reporter;
        benchmark::DoNotOptimize(plugin.parse(text, nullptr, reporter));
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// A folder holding the robot's URDF for the time of a benchmark.
class RobotFile {
public:
    explicit RobotFile(const std::string& text)
        : m_folder(fs::temp_directory_path() /
                   ("velmora-urdf-benchmark-" + std::to_string(std::hash<std::string>()(text))))
    {
        fs::create_directories(m_folder);
        std::ofstream(m_folder / "robot.urdf") << text;
    }
    ~RobotFile() { fs::remove_all(m_folder); }
    RobotFile(const RobotFile&) = delete;
    RobotFile& operator=(const RobotFile&) = delete;

    std::string path() const { return (m_folder / "robot.urdf").string(); }

private:
    fs::path m_folder;
};

using Loaded = std::function<void(const std::shared_ptr<velmora::Core::Object>&)>;

// One load on a fresh context with the built-in bundles and the URDF plug-in, then `then` with the
// root while the context lives; marks the benchmark failed when the load reported errors.
void loadOnce(benchmark::State& state, const std::string& text, const Loaded& then = {})
{
    velmora::Core::Api::VelmoraContext context({});
    velmora::registerBuiltinBundles(context);
    velmora::Plugins::Urdf::registerUrdfPlugin(context);
    const auto root = velmora::Core::Api::loadModelFromString(text, std::nullopt, context);
    if (!root || context.hasErrors()) {
        state.SkipWithError("the model did not load without errors");
    } else if (then) {
        then(root);
    }
    benchmark::DoNotOptimize(root);
}

// The model around the imported robot: a system, which Snap places at initialisation, or a
// plain model, which makes the robot a system with an owner, one Snap leaves alone.
const char* const systemScene = "Scene is Physics3D.System:\n    robot is Robot\n";
const char* const plainScene = "Scene:\n    robot is Robot\n";

void loading(benchmark::State& state, Generator robot, const char* scene)
{
    const RobotFile file(robot(static_cast<std::size_t>(state.range(0))));
    const auto text = "import \"" + file.path() + "\" as Robot\n" + scene;
    for (auto _ : state) {
        loadOnce(state, text);
    }
    state.SetComplexityN(state.range(0));
}

// Maps a loaded model into a new simulation; marks the benchmark failed when the mapping reported
// errors.
Loaded mapping(benchmark::State& state)
{
    return [&state](const std::shared_ptr<velmora::Core::Object>& root) {
        kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
        kvovelmora::VelmoraToKvoMapper mapper(simulation.get(), "robot");
        benchmark::DoNotOptimize(mapper.mapObject(root));
        if (!mapper.getErrorReporter()->getErrors().empty()) {
            state.SkipWithError("the model did not map without errors");
        }
    };
}

// The load of the robot in a system and the mapping of the loaded model into a new simulation.
void loadingAndMapping(benchmark::State& state, Generator robot)
{
    const kvo::AutoInit init;
    const RobotFile file(robot(static_cast<std::size_t>(state.range(0))));
    const auto text = "import \"" + file.path() + "\" as Robot\n" + systemScene;
    for (auto _ : state) {
        loadOnce(state, text, mapping(state));
    }
    state.SetComplexityN(state.range(0));
}

std::string wamSceneText()
{
    std::ifstream file(VELMORA_EXAMPLES_DIR "/wam/Scene.velmora");
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The WAM scene of examples/wam loaded and mapped into a new simulation, as a program using the
// arm does once at its start.
void loadingAndMappingTheWam(benchmark::State& state)
{
    const kvo::AutoInit init;
    const std::string text = wamSceneText();
    for (auto _ : state) {
        loadOnce(state, text, mapping(state));
    }
}

// The tree of the loaded model written as the velmora tool prints it, the load outside the timing.
void treeJson(benchmark::State& state, const std::string& text)
{
    loadOnce(state, text, [&state](const std::shared_ptr<velmora::Core::Object>& root) {
        std::size_t bytes = 0;
        for (auto _ : state) {
            const std::string json = root->toJson(velmora::Core::toolTreeForm);
            bytes += json.size();
            benchmark::DoNotOptimize(json.data());
        }
        state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    });
}

void treeJsonOfTheWam(benchmark::State& state)
{
    treeJson(state, wamSceneText());
}

void treeJsonOfTheChain(benchmark::State& state)
{
    const RobotFile file(revoluteChain(static_cast<std::size_t>(state.range(0))));
    treeJson(state, "import \"" + file.path() + "\" as Robot\n" + systemScene);
}

// The built-in bundles' share of every load: the same model without the robot.
void builtinFixedCost(benchmark::State& state)
{
    for (auto _ : state) {
        loadOnce(state, "Scene is Physics3D.System:\n    speed is Real: 1\n");
    }
}

BENCHMARK_CAPTURE(parsing, chain, revoluteChain)
    ->Arg(6)
    ->Arg(60)
    ->Arg(600)
    ->Arg(6000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parsing, fixed_star, fixedStar)
    ->Arg(600)
    ->Arg(6000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loading, chain, revoluteChain, systemScene)
    ->Arg(6)
    ->Arg(60)
    ->Arg(600)
    ->Arg(6000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond)
    ->Apply(velmora::benchmarks::reportMinimum);
BENCHMARK_CAPTURE(loading, chain_without_snap, revoluteChain, plainScene)
    ->Arg(600)
    ->Arg(6000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loading, fixed_star, fixedStar, systemScene)
    ->Arg(600)
    ->Arg(6000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loading, fixed_star_without_snap, fixedStar, plainScene)
    ->Arg(600)
    ->Arg(6000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadingAndMapping, chain, revoluteChain)
    ->Arg(6)
    ->Arg(60)
    ->Arg(600)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond)
    ->Apply(velmora::benchmarks::reportMinimum);
BENCHMARK(loadingAndMappingTheWam)
    ->Unit(benchmark::kMillisecond)
    ->Apply(velmora::benchmarks::reportMinimum);
BENCHMARK(treeJsonOfTheWam)
    ->Unit(benchmark::kMillisecond)
    ->Apply(velmora::benchmarks::reportMinimum);
BENCHMARK(treeJsonOfTheChain)
    ->Arg(6000)
    ->Unit(benchmark::kMillisecond)
    ->Apply(velmora::benchmarks::reportMinimum);
BENCHMARK(builtinFixedCost)
    ->Unit(benchmark::kMillisecond)
    ->Apply(velmora::benchmarks::reportMinimum);

} // namespace

BENCHMARK_MAIN();
