// The 600-link URDF revolute chain of the URDF benchmark, imported into a system and loaded once:
// its mapping into a new simulation alone (`urdfChainMapping`), and the same mapping followed by
// the export of the robot's own assembly, where its links sit one level below the scene's
// (`urdfChainMappingAndExport`). Side by side they give the export's time and its ratio to the
// mapping.

#include "GeneratedRobots.h"
#include "Minimum.h"
#include "QuietLog.h"

#include "kvo/AutoInit.h"
#include "kvoSDK/Simulation.h"
#include "kvovelmora/Export/KvoToVelmoraMapper.h"
#include "kvovelmora/VelmoraToKvoMapper.h"
#include "velmora/BuiltinBundles.h"
#include "velmora/Plugins/Urdf/UrdfPlugin.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr std::size_t chainLinks = 600;

// The chain imported as the robot of a system, loaded while the benchmark runs.
class LoadedChain {
public:
    LoadedChain()
        : m_folder(std::filesystem::temp_directory_path() / "velmora-urdf-export-benchmark")
    {
        std::filesystem::create_directories(m_folder);
        const auto path = m_folder / "chain.urdf";
        std::ofstream(path) << velmora::benchmarks::revoluteChain(chainLinks);
        velmora::registerBuiltinBundles(m_context);
        velmora::Plugins::Urdf::registerUrdfPlugin(m_context);
        m_root = velmora::Core::Api::loadModelFromString(
            "import \"" + path.string() +
                "\" as Robot\nScene is Physics3D.System:\n    robot is Robot\n",
            std::nullopt, m_context);
        if (m_context.hasErrors()) {
            m_root = nullptr;
        }
    }
    ~LoadedChain() { std::filesystem::remove_all(m_folder); }
    LoadedChain(const LoadedChain&) = delete;
    LoadedChain& operator=(const LoadedChain&) = delete;

    const std::shared_ptr<velmora::Core::Object>& root() const { return m_root; }

private:
    std::filesystem::path m_folder;
    velmora::Core::Api::VelmoraContext m_context{std::vector<std::string>{}};
    std::shared_ptr<velmora::Core::Object> m_root;
};

// The robot's assembly, one level below the scene's; null when the mapping reported an error.
kvoSDK::AssemblyRef mapChain(const kvoSDK::SimulationRef& simulation,
                             const std::shared_ptr<velmora::Core::Object>& root)
{
    kvovelmora::VelmoraToKvoMapper mapper(simulation.get(), "robot");
    const kvoSDK::AssemblyRef scene = mapper.mapObject(root);
    if (!mapper.getErrorReporter()->getErrors().empty()) {
        return {};
    }
    for (const auto& assembly : scene->getAssemblies()) {
        if (assembly->getName().str() == "robot") {
            return assembly;
        }
    }
    return {};
}

void urdfChain(benchmark::State& state, bool exporting)
{
    const kvo::AutoInit init;
    const LoadedChain chain;
    if (!chain.root()) {
        state.SkipWithError("the chain did not load");
        return;
    }
    // The export passes over each joint's sub-assembly with a warning, 599 lines an iteration:
    // neither run prints or measures warnings, so that the two stay comparable.
    const velmora::benchmarks::QuietLog quiet;
    for (auto _ : state) {
        kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
        const auto robot = mapChain(simulation, chain.root());
        if (!robot || robot->getRigidBodies().size() != chainLinks) {
            state.SkipWithError("the mapping reported an error or lost a link");
            break;
        }
        if (exporting) {
            kvovelmora::KvoToVelmoraMapper exporter(simulation.get(),
                                                    kvovelmora::KvoToVelmoraTrimeshMode::INLINE);
            benchmark::DoNotOptimize(exporter.assemblyToVelmora(robot).size());
        }
    }
}

void urdfChainMapping(benchmark::State& state)
{
    urdfChain(state, false);
}

void urdfChainMappingAndExport(benchmark::State& state)
{
    urdfChain(state, true);
}

BENCHMARK(urdfChainMapping)
    ->Unit(benchmark::kMillisecond)
    ->Apply(velmora::benchmarks::reportMinimum);
BENCHMARK(urdfChainMappingAndExport)
    ->Unit(benchmark::kMillisecond)
    ->Apply(velmora::benchmarks::reportMinimum);

} // namespace
