// Steps of the physics backend, each iteration one step of a scene already stepped until its
// contacts and joints are in place, against MuJoCo's step of the same scene at the same time
// step (1/60 s) and gravity where Debian's libmujoco-dev is installed (a small C driver,
// MujocoStep.c, on mj_loadXML and mj_step). The goal is a time per step within 3 times
// MuJoCo's in every scene, growing with N no faster than MuJoCo's. The scenes:
//
// - A chain of N boxes 0.5 × 0.1 × 0.1 m of 1 kg, hinged end to end about y, the first to the
//   world, timed over the first half second of its fall from the horizontal after the step that
//   builds it (MuJoCo: the chain as URDF text, which it takes without a limit on the nesting of
//   its bodies). A fresh chain for each repetition: after about 2.8 s the free end of a chain of
//   100 whips faster than a step of 1/60 s resolves, and both engines' explicit integration
//   runs away (MuJoCo's resets the state at 3.75 s); the chain of 1000, pulled taut by its own
//   weight, runs away after 0.7 s. Ours then steps the chain's motion in parts.
// - A pile of N boxes 0.4 m wide in columns of eight on a static ground, stepped for 20 seconds
//   before it is timed. The columns stand 30 apart in a square grid and could not meet even
//   should one fall, so that every size does the same work per box; columns 0.6 apart that
//   fell onto each other made the larger piles do more work per box (after the fall,
//   2.6 overlapping pairs, 1.8 contact manifolds and 4.9 contact points per box and step at 16
//   columns against 1.5, 1.25 and 4.0 for one). MuJoCo: free boxes on a box, with room for
//   eight contacts of four constraint rows per box. A resting box takes four contacts, so the
//   pile of 1000 needs room for 16,000 rows at least, and MuJoCo 2.2.2 does not make the data
//   of a model that large (its matrices of rows by rows for 8,400 rows already take 2 GB): that
//   run is skipped with MuJoCo's message.
// - The first step of N unit boxes 2 m apart in a row, which share no contact: the step that
//   builds the solver's world, over a fresh scene for each iteration (built with the clock
//   stopped), at 10,000, 20,000 and 40,000 boxes, timed per box. No MuJoCo peer: its model is
//   built by its load.
// - The same rows taken down after their first step: the solver's world let go of with the
//   scene, at the same sizes, timed per box.
// - The steps after the first of the row of 20,000 boxes falling apart, ten to a repetition, the
//   same row stepped on by every repetition.
// - The first 30 steps of a block of unit boxes in columns ten high, side by side, built
//   touching at rest, against the same 30 steps of the same columns built 5 cm apart one above
//   the other and landed for three seconds first, at 100 and 1,000 boxes, one scene for each
//   iteration (built, and landed, with the clock stopped). No MuJoCo peer. The block built at
//   rest costs about six times as much over its first steps as landed (1,000 boxes: 5.6 s
//   against 0.96 s), most of it in the visits that settle a pile.
// - The dart-doc WAM and KR5 arms from their URDFs (ours through the loading API, MuJoCo's own
//   URDF import with the meshes' folder given and the visuals left out), falling from upright
//   about their fixed bases for a second before they are timed.
//
// The piles and robots are built and settled once per size and stepped on by every repetition;
// nine repetitions, reported with their median and minimum. The repetitions of all scenes, ours
// and MuJoCo's, run in a random interleaving, so that a change in the machine's load weighs on
// both sides alike (`--benchmark_enable_random_interleaving=false` runs them in order). After
// the run a table gives each scene's time per step beside MuJoCo's and their ratio.

#include "Minimum.h"
#include "QuietLog.h"

#include "kvo/AutoInit.h"
#include "kvo/Hinge.h"
#include "kvoBullet/BulletBackend.h"
#include "kvoCollide/Box.h"
#include "kvoSDK/Simulation.h"
#include "kvovelmora/KvoVelmoraApi.h"

#ifdef VELMORA_HAVE_MUJOCO
#include "MujocoStep.h"
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double timeStep = 1.0 / 60.0;
constexpr double gravity = 9.80665;
constexpr double linkLength = 0.5;
constexpr double linkHalfWidth = 0.05;
constexpr double boxHalfSize = 0.2;
constexpr int columnHeight = 8;
constexpr double columnSpacing = 30.0;
constexpr int chainSteps = 30;
constexpr int pileSettling = 1200;
constexpr int robotSettling = 60;
constexpr int blockHeight = 10;
constexpr int blockSteps = 30;
constexpr int blockLanding = 180;

// The pile's columns in a square grid centred on the origin; where box `i` starts.
int columnsPerRow(long boxes)
{
    const long columns = (boxes + columnHeight - 1) / columnHeight;
    return static_cast<int>(std::ceil(std::sqrt(static_cast<double>(columns))));
}

double groundHalfSize(long boxes)
{
    return columnSpacing * (columnsPerRow(boxes) + 1) / 2.0;
}

void boxStart(long boxes, long i, double& x, double& y, double& z)
{
    const int perRow = columnsPerRow(boxes);
    const long column = i / columnHeight;
    const double offset = columnSpacing * (perRow - 1) / 2.0;
    x = columnSpacing * static_cast<double>(column % perRow) - offset;
    y = columnSpacing * static_cast<double>(column / perRow) - offset;
    z = boxHalfSize + 0.01 + 2.25 * boxHalfSize * static_cast<double>(i % columnHeight);
}

struct Robot {
    const char* name;
    const char* urdf;
    // The package the description's meshes are named by, empty for none, and the folder of the
    // meshes, relative to the URDF's.
    const char* package;
    const char* meshes;
};

const Robot wam{"WAM", "urdf/wam/wam.urdf", "herb_description", "meshes/wam"};
const Robot kr5{"KR5", "urdf/KR5/KR5 sixx R650.urdf", "", "meshes"};

std::string robotFolder(const Robot& robot)
{
    const std::string path = std::string(VELMORA_URDF_ROBOTS_DIR) + "/" + robot.urdf;
    return path.substr(0, path.rfind('/'));
}

// Our scenes.

kvo::RigidBody* addBox(kvoSDK::Assembly& assembly, const kvo::Vec3& halfExtents,
                       const kvo::Vec3& position, int control = kvo::RigidBody::DYNAMICS)
{
    kvo::RigidBodyRef body(new kvo::RigidBody("box"));
    body->setMotionControl(control);
    body->getFrame()->setLocalTranslate(position);
    body->add(new kvoCollide::Geometry(new kvoCollide::Box(halfExtents)));
    const double mass = body->getMassProperties()->getMass();
    const kvo::Vec3& h = halfExtents;
    body->getMassProperties()->setInertiaTensor(kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(
        mass * (h.y * h.y + h.z * h.z) / 3.0, mass * (h.x * h.x + h.z * h.z) / 3.0,
        mass * (h.x * h.x + h.y * h.y) / 3.0)));
    assembly.add(body.get());
    return body.get();
}

kvo::Frame* frameAt(const kvo::Vec3& position, const kvo::Quat& rotation)
{
    auto* frame = new kvo::Frame();
    frame->setLocalTranslate(position);
    frame->setLocalRotate(rotation);
    return frame;
}

struct KvoScene {
    kvoSDK::SimulationRef simulation{new kvoSDK::Simulation()};
    kvoSDK::AssemblyRef assembly{new kvoSDK::Assembly("scene")};
    std::optional<kvovelmora::Result> loaded;

    KvoScene()
    {
        simulation->setTimeStep(timeStep);
        simulation->setUniformGravity(kvo::Vec3(0, 0, -gravity));
        simulation->setPhysicsBackend(std::make_shared<kvoBullet::BulletBackend>());
        simulation->add(assembly.get());
    }

    void run(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            simulation->stepForward();
        }
    }
};

std::unique_ptr<KvoScene> kvoChain(long links)
{
    auto scene = std::make_unique<KvoScene>();
    const kvo::Quat zToY = kvo::Quat::fromAxisAngle(kvo::Vec3(1, 0, 0), -std::numbers::pi / 2);
    const double half = linkLength / 2.0;
    kvo::RigidBody* previous = nullptr;
    for (long i = 0; i < links; ++i) {
        const double x = linkLength * static_cast<double>(i);
        kvo::RigidBody* link =
            addBox(*scene->assembly, kvo::Vec3(half, linkHalfWidth, linkHalfWidth),
                   kvo::Vec3(x + half, 0, 0));
        scene->assembly->add(
            new kvo::Hinge(link, frameAt(kvo::Vec3(-half, 0, 0), zToY), previous,
                           frameAt(previous ? kvo::Vec3(half, 0, 0) : kvo::Vec3(x, 0, 0), zToY)));
        previous = link;
    }
    scene->run(1);
    return scene;
}

std::unique_ptr<KvoScene> kvoPile(long boxes)
{
    auto scene = std::make_unique<KvoScene>();
    const double ground = groundHalfSize(boxes);
    addBox(*scene->assembly, kvo::Vec3(ground, ground, 0.5), kvo::Vec3(0, 0, -0.5),
           kvo::RigidBody::STATIC);
    for (long i = 0; i < boxes; ++i) {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        boxStart(boxes, i, x, y, z);
        addBox(*scene->assembly, kvo::Vec3(boxHalfSize, boxHalfSize, boxHalfSize),
               kvo::Vec3(x, y, z));
    }
    scene->run(pileSettling);
    return scene;
}

std::unique_ptr<KvoScene> kvoRobot(const Robot& robot)
{
    auto scene = std::make_unique<KvoScene>();
    std::string text = "import \"" + std::string(VELMORA_URDF_ROBOTS_DIR) + "/" + robot.urdf +
                       "\" as Robots.Arm\nScene is Physics3D.System:\n";
    if (*robot.package) {
        text += "    package is Urdf.PackagePath:\n        name: \"" + std::string(robot.package) +
                "\"\n        path: \"" + robotFolder(robot) + "\"\n";
    }
    text += "    arm is Robots.Arm\n";
    scene->loaded.emplace(
        kvovelmora::load_from_string(scene->simulation.get(), text, robotFolder(robot)));
    if (!scene->loaded->errors().empty()) {
        const auto errors = kvovelmora::get_error_strings(scene->loaded->errors());
        throw std::runtime_error(std::string("the ") + robot.name +
                                 " does not load: " + errors.front());
    }
    scene->simulation->add(scene->loaded->assembly().get());
    scene->run(robotSettling);
    return scene;
}

std::unique_ptr<KvoScene> kvoRow(long boxes)
{
    auto scene = std::make_unique<KvoScene>();
    for (long i = 0; i < boxes; ++i) {
        addBox(*scene->assembly, kvo::Vec3(0.5, 0.5, 0.5),
               kvo::Vec3(2.0 * static_cast<double>(i), 0, 0));
    }
    return scene;
}

template <typename Make, typename Key>
KvoScene& cachedKvoScene(const Key& key, Make make)
{
    static std::map<Key, std::unique_ptr<KvoScene>> scenes;
    auto& scene = scenes[key];
    if (!scene) {
        scene = make();
    }
    return *scene;
}

void stepKvo(benchmark::State& state, KvoScene& scene)
{
    for (auto _ : state) {
        scene.simulation->stepForward();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_KvoChain(benchmark::State& state)
{
    const velmora::benchmarks::QuietLog quiet;
    stepKvo(state, *kvoChain(state.range(0)));
}

void BM_KvoPile(benchmark::State& state)
{
    const velmora::benchmarks::QuietLog quiet;
    stepKvo(state, cachedKvoScene(state.range(0), [&] { return kvoPile(state.range(0)); }));
}

void BM_KvoFirstStep(benchmark::State& state)
{
    const velmora::benchmarks::QuietLog quiet;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<KvoScene> scene = kvoRow(state.range(0));
        state.ResumeTiming();
        scene->simulation->stepForward();
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_KvoTeardown(benchmark::State& state)
{
    const velmora::benchmarks::QuietLog quiet;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<KvoScene> scene = kvoRow(state.range(0));
        scene->simulation->stepForward();
        state.ResumeTiming();
        scene.reset();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_KvoLaterStep(benchmark::State& state)
{
    const velmora::benchmarks::QuietLog quiet;
    stepKvo(state, cachedKvoScene(state.range(0), [&] {
                std::unique_ptr<KvoScene> scene = kvoRow(state.range(0));
                scene->simulation->stepForward();
                return scene;
            }));
}

// A block of `boxes` unit boxes in columns of blockHeight on a static ground, the columns side by
// side; touching one above the other, or 5 cm apart and landed for three seconds.
std::unique_ptr<KvoScene> kvoBlock(long boxes, bool landed)
{
    auto scene = std::make_unique<KvoScene>();
    const long columns = (boxes + blockHeight - 1) / blockHeight;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(columns))));
    addBox(*scene->assembly, kvo::Vec3(side + 1.0, side + 1.0, 0.5), kvo::Vec3(0, 0, -0.5),
           kvo::RigidBody::STATIC);
    const double gap = landed ? 0.05 : 0.0;
    for (long i = 0; i < boxes; ++i) {
        const long column = i / blockHeight;
        addBox(*scene->assembly, kvo::Vec3(0.5, 0.5, 0.5),
               kvo::Vec3(static_cast<double>(column % side) - side / 2.0,
                         static_cast<double>(column / side) - side / 2.0,
                         0.5 + (1.0 + gap) * static_cast<double>(i % blockHeight)));
    }
    if (landed) {
        scene->run(blockLanding);
    }
    return scene;
}

void BM_KvoBlock(benchmark::State& state, bool landed)
{
    const velmora::benchmarks::QuietLog quiet;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<KvoScene> scene = kvoBlock(state.range(0), landed);
        state.ResumeTiming();
        scene->run(blockSteps);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * blockSteps);
}

void BM_KvoRobot(benchmark::State& state, const Robot* robot)
{
    const velmora::benchmarks::QuietLog quiet;
    stepKvo(state, cachedKvoScene(std::string(robot->name), [&] { return kvoRobot(*robot); }));
}

// Sizes 10, 100 and 1000; nine repetitions, reported with their median and minimum.
void repeated(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
    velmora::benchmarks::reportMinimum(benchmark);
}

void sizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(10)->Arg(100)->Arg(1000);
    repeated(benchmark);
}

// The chains: the steps of the first half second.
void falling(benchmark::internal::Benchmark* benchmark)
{
    sizes(benchmark);
    benchmark->Iterations(chainSteps);
}

BENCHMARK(BM_KvoChain)->Apply(falling);
BENCHMARK(BM_KvoPile)->Apply(sizes);
BENCHMARK(BM_KvoFirstStep)->Arg(10'000)->Arg(20'000)->Arg(40'000)->Iterations(1)->Apply(repeated);
BENCHMARK(BM_KvoTeardown)->Arg(10'000)->Arg(20'000)->Arg(40'000)->Iterations(1)->Apply(repeated);
BENCHMARK(BM_KvoLaterStep)->Arg(20'000)->Iterations(10)->Apply(repeated);
BENCHMARK_CAPTURE(BM_KvoBlock, AtRest, false)->Arg(100)->Arg(1000)->Iterations(1)->Apply(repeated);
BENCHMARK_CAPTURE(BM_KvoBlock, Landed, true)->Arg(100)->Arg(1000)->Iterations(1)->Apply(repeated);
BENCHMARK_CAPTURE(BM_KvoRobot, WAM, &wam)->Apply(repeated);
BENCHMARK_CAPTURE(BM_KvoRobot, KR5, &kr5)->Apply(repeated);

#ifdef VELMORA_HAVE_MUJOCO

// MuJoCo's scenes.

std::string mujocoChain(long links)
{
    const double half = linkLength / 2.0;
    const double mass = 1.0;
    const double across = mass * 2.0 * linkHalfWidth * linkHalfWidth / 3.0;
    const double along = mass * (half * half + linkHalfWidth * linkHalfWidth) / 3.0;
    std::ostringstream xml;
    xml << "<robot name=\"chain\"><link name=\"world\"/>";
    for (long i = 0; i < links; ++i) {
        xml << "<link name=\"l" << i << "\"><inertial><origin xyz=\"" << half
            << " 0 0\"/><mass value=\"" << mass << "\"/><inertia ixx=\"" << across << "\" iyy=\""
            << along << "\" izz=\"" << along
            << "\" ixy=\"0\" ixz=\"0\" iyz=\"0\"/></inertial><collision><origin xyz=\"" << half
            << " 0 0\"/><geometry><box size=\"" << linkLength << " " << 2.0 * linkHalfWidth << " "
            << 2.0 * linkHalfWidth << "\"/></geometry></collision></link><joint name=\"j" << i
            << "\" type=\"continuous\"><parent link=\""
            << (i == 0 ? std::string("world") : "l" + std::to_string(i - 1))
            << "\"/><child link=\"l" << i << "\"/><origin xyz=\"" << (i == 0 ? 0.0 : linkLength)
            << " 0 0\"/><axis xyz=\"0 1 0\"/></joint>";
    }
    xml << "</robot>";
    return xml.str();
}

std::string mujocoPile(long boxes)
{
    std::ostringstream xml;
    const double ground = groundHalfSize(boxes);
    // Room for eight contacts of four constraint rows each per box.
    xml << "<mujoco><size nconmax=\"" << 8 * boxes + 100 << "\" njmax=\"" << 32 * boxes + 400
        << "\"/><worldbody><geom type=\"box\" size=\"" << ground << " " << ground
        << " 0.5\" pos=\"0 0 -0.5\"/>";
    for (long i = 0; i < boxes; ++i) {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        boxStart(boxes, i, x, y, z);
        xml << "<body pos=\"" << x << " " << y << " " << z << "\"><freejoint/><geom type=\"box\" "
            << "size=\"" << boxHalfSize << " " << boxHalfSize << " " << boxHalfSize
            << "\" mass=\"1\"/></body>";
    }
    xml << "</worldbody></mujoco>";
    return xml.str();
}

// The URDF with MuJoCo's own settings: the meshes' folder, package paths stripped, visuals left
// out.
std::string mujocoRobot(const Robot& robot)
{
    std::ifstream file(std::string(VELMORA_URDF_ROBOTS_DIR) + "/" + robot.urdf);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t open = text.find("<robot");
    const std::size_t end = open == std::string::npos ? open : text.find('>', open);
    if (end == std::string::npos) {
        throw std::runtime_error(std::string("the ") + robot.name + " has no robot element");
    }
    text.insert(end + 1, "<mujoco><compiler meshdir=\"" + robotFolder(robot) + "/" + robot.meshes +
                             "\" strippath=\"true\" discardvisual=\"true\"/></mujoco>");
    return text;
}

struct MujocoDeleter {
    void operator()(MujocoScene* scene) const { mujocoSceneFree(scene); }
};
using MujocoRef = std::unique_ptr<MujocoScene, MujocoDeleter>;

// The scene loaded and stepped `settling` times; null, with MuJoCo's message in `error`, when
// MuJoCo does not load it.
MujocoRef loadMujoco(const std::string& text, int settling, std::string& error)
{
    char message[1000] = "";
    MujocoRef scene(mujocoSceneLoad(text.c_str(), timeStep, gravity, message, sizeof message));
    if (!scene) {
        error = std::string("MuJoCo does not load the scene: ") + message;
        return scene;
    }
    for (int i = 0; i < settling; ++i) {
        mujocoSceneStep(scene.get());
    }
    return scene;
}

struct MujocoLoad {
    MujocoRef scene;
    std::string error;
};

template <typename Key>
const MujocoLoad& cachedMujocoScene(const Key& key, const std::string& text, int settling)
{
    static std::map<Key, MujocoLoad> scenes;
    auto [it, added] = scenes.try_emplace(key);
    if (added) {
        it->second.scene = loadMujoco(text, settling, it->second.error);
    }
    return it->second;
}

void stepMujoco(benchmark::State& state, MujocoScene* scene, const std::string& error)
{
    if (!scene) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        mujocoSceneStep(scene);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_MuJoCoChain(benchmark::State& state)
{
    std::string error;
    const MujocoRef scene = loadMujoco(mujocoChain(state.range(0)), 1, error);
    stepMujoco(state, scene.get(), error);
}

void BM_MuJoCoPile(benchmark::State& state)
{
    const MujocoLoad& load =
        cachedMujocoScene(state.range(0), mujocoPile(state.range(0)), pileSettling);
    stepMujoco(state, load.scene.get(), load.error);
}

void BM_MuJoCoRobot(benchmark::State& state, const Robot* robot)
{
    const MujocoLoad& load =
        cachedMujocoScene(std::string(robot->name), mujocoRobot(*robot), robotSettling);
    stepMujoco(state, load.scene.get(), load.error);
}

BENCHMARK(BM_MuJoCoChain)->Apply(falling);
BENCHMARK(BM_MuJoCoPile)->Apply(sizes);
BENCHMARK_CAPTURE(BM_MuJoCoRobot, WAM, &wam)->Apply(repeated);
BENCHMARK_CAPTURE(BM_MuJoCoRobot, KR5, &kr5)->Apply(repeated);

#endif

// Prints, after the runs, each scene's median and minimum time per step beside MuJoCo's and
// their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.aggregate_name != "median" && run.aggregate_name != "min") {
                continue;
            }
            std::string name = run.run_name.function_name;
            std::string side = "kvo";
            for (const char* prefix : {"BM_Kvo", "BM_MuJoCo"}) {
                if (name.rfind(prefix, 0) == 0) {
                    side = prefix == std::string("BM_Kvo") ? "kvo" : "mujoco";
                    name = name.substr(std::string(prefix).size());
                }
            }
            if (!run.run_name.args.empty()) {
                name += "/" + run.run_name.args;
            }
            m_times[name][run.aggregate_name][side] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-14s %28s %28s\n", "scene", "median: ours / MuJoCo (µs)",
                    "min: ours / MuJoCo (µs)");
        for (const auto& [name, aggregates] : m_times) {
            std::printf("%-14s", name.c_str());
            for (const char* aggregate : {"median", "min"}) {
                const auto it = aggregates.find(aggregate);
                if (it == aggregates.end() || !it->second.count("kvo") ||
                    !it->second.count("mujoco")) {
                    std::printf(" %28s", "-");
                    continue;
                }
                const double ours = it->second.at("kvo");
                const double theirs = it->second.at("mujoco");
                std::printf("  %9.1f / %9.1f = %5.2f", ours, theirs, ours / theirs);
            }
            std::printf("\n");
        }
    }

private:
    std::map<std::string, std::map<std::string, std::map<std::string, double>>> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    const kvo::AutoInit init;
    // Interleaved unless the command line says otherwise: its flags come after.
    std::string interleaved = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> arguments(argv, argv + argc);
    arguments.insert(arguments.begin() + std::min(argc, 1), interleaved.data());
    argc = static_cast<int>(arguments.size());
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
