// The input-signal listener. `preCollide`: N, 4N and 16N speed signals, each for another of the
// 16N like-named motors of a system (every motor "motor" in a sub-system of its own), applied in
// one call: the work per signal stays the same (one path and two hash lookups), so the time grows
// with the signals, O(signals). `motorCount`: N signals on systems of N and 16N motors: a signal
// costs the same however many motors the system has (a hash lookup, never a walk through the
// assembly). `twoArmsStep`: a step of the physics backend on the two-arm fixture, bare and with
// the input-signal listener applying a robot input signal for each arm at every step.
//
// The output-signal listener. `syncOutputs`: N, 4N and 16N outputs of mixed kinds (a hinge's
// angle and speed, a body's position, a mate connector's position, in N/4, N and 4N like
// sub-systems), refilled in one call: each costs a path, one engine search by name and one new
// signal, so the time grows with the outputs. `connectorCount`: N gear-ratio outputs on power
// lines of N and 16N gears: each output searches the connector list (copied once per call), so
// an output costs at most 16 times as much on the longer list.
//
// Instructions per signal, without the cache's share of the time: run one size under callgrind
// with `--toggle-collect='*applyQueued*'` and divide the instructions by the calls of
// applyQueued times the signals per call; for the outputs, callgrind-per-element.sh with
// `syncOutputs` and the function `syncAll`.

#include "Minimum.h"
#include "QuietLog.h"

#include "kvo/AutoInit.h"
#include "kvoBullet/BulletBackend.h"
#include "kvoDriveTrain/Gear.h"
#include "kvovelmora/InputSignalListener.h"
#include "kvovelmora/KvoVelmoraApi.h"
#include "kvovelmora/OutputSignalListener.h"
#include "kvovelmora/testing/SignalFixtures.h"
#include "velmora/Physics/Signals/AngularVelocity1DValue.h"
#include "velmora/Physics/Signals/RealInputSignal.h"
#include "velmora/Robotics/Signals/RobotInput.h"
#include "velmora/Robotics/Signals/RobotInputSignal.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace Signals = velmora::Physics::Signals;

constexpr std::int64_t N = 64;

// An empty folder to give loads as their bundle path.
const std::string& bundlePath()
{
    static const std::string path = [] {
        const auto folder = std::filesystem::temp_directory_path() / "velmora-signals-benchmark";
        std::filesystem::create_directories(folder);
        return folder.string();
    }();
    return path;
}

// A system of `motors` sub-systems, each a wheel on a hinge to the world driven by a velocity
// motor named "motor", with the input `speed` of that motor.
std::string drives(std::size_t motors)
{
    std::string text = "Wheel is Physics3D.Bodies.RigidBody:\n"
                       "    inertia.mass: 1.0\n"
                       "    inertia.tensor: Math.Matrix3x3.diag(0.1, 0.1, 0.1)\n"
                       "    axle is Physics3D.Charges.MateConnector\n"
                       "Drive is Physics3D.System:\n"
                       "    wheel is Wheel\n"
                       "    hinge is Physics3D.Interactions.Hinge:\n"
                       "        charges: [Physics3D.Charges.World, wheel.axle]\n"
                       "    motor is Physics3D.Interactions.RotationalVelocityMotor:\n"
                       "        charges: [Physics3D.Charges.World, wheel.axle]\n"
                       "        min_effort: -100.0\n"
                       "        max_effort: 100.0\n"
                       "    speed is Physics.Signals.AngularVelocity1DInput:\n"
                       "        source: motor\n"
                       "    angle is Physics.Signals.AngleOutput:\n"
                       "        source: hinge\n"
                       "    turning is Physics.Signals.AngularVelocity1DOutput:\n"
                       "        source: hinge\n"
                       "    at is Physics3D.Signals.Position3DOutput:\n"
                       "        source: wheel\n"
                       "    axle_at is Physics3D.Signals.MateConnector.PositionOutput:\n"
                       "        source: wheel.axle\n"
                       "Drives is Physics3D.System:\n";
    for (std::size_t i = 0; i < motors; ++i) {
        text += "    d" + std::to_string(i) + " is Drive\n";
    }
    return text;
}

// A model loaded into a simulation with an input-signal listener on its assembly.
struct Loaded {
    Loaded(const std::string& text)
        : result(kvovelmora::load_from_string(simulation.get(), text, bundlePath()))
    {
        if (!result.errors().empty()) {
            throw std::runtime_error("The benchmark's model does not load");
        }
        simulation->add(result.assembly().get());
    }

    template <typename T = Signals::Input>
    std::shared_ptr<T> member(const std::string& path) const
    {
        return std::dynamic_pointer_cast<T>(result.scene()->resolveObjectPath(path));
    }

    kvo::AutoInit init;
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    kvovelmora::Result result;
    std::shared_ptr<kvovelmora::InputSignalQueue> queue = kvovelmora::InputSignalQueue::create();
    kvovelmora::InputSignalListenerRef listener =
        new kvovelmora::InputSignalListener(result.assembly().get(), queue);
    std::shared_ptr<kvovelmora::OutputSignalQueue> outputs =
        kvovelmora::OutputSignalQueue::create();
    kvovelmora::OutputSignalListenerRef outputListener =
        new kvovelmora::OutputSignalListener(result.assembly().get(), result.scene(), outputs);
};

// The drives of `motors` motors, loaded once per size.
Loaded& drivesOf(std::size_t motors)
{
    static std::map<std::size_t, std::unique_ptr<Loaded>> loaded;
    auto& made = loaded[motors];
    if (!made) {
        made = std::make_unique<Loaded>(drives(motors));
    }
    return *made;
}

// A speed signal for each of the first `count` drives.
std::vector<kvovelmora::InputSignalPtr> speedSignals(const Loaded& loaded, std::size_t count)
{
    std::vector<kvovelmora::InputSignalPtr> signals;
    for (std::size_t i = 0; i < count; ++i) {
        signals.push_back(Signals::RealInputSignal::create(
            1.0 + static_cast<double>(i), loaded.member("d" + std::to_string(i) + ".speed")));
    }
    return signals;
}

// The measured work: the signals queued and applied.
[[gnu::noinline]] void applyQueued(kvovelmora::InputSignalListener& listener,
                                   kvovelmora::InputSignalQueue& queue,
                                   const std::vector<kvovelmora::InputSignalPtr>& signals)
{
    for (const auto& signal : signals) {
        queue.send(signal);
    }
    listener.preCollide(0.0);
}

void run(benchmark::State& state, Loaded& loaded, std::size_t signalCount)
{
    const auto signals = speedSignals(loaded, signalCount);
    for (auto _ : state) {
        applyQueued(*loaded.listener, *loaded.queue, signals);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(signalCount));
}

void preCollide(benchmark::State& state)
{
    run(state, drivesOf(16 * N), static_cast<std::size_t>(state.range(0)));
}

void motorCount(benchmark::State& state)
{
    run(state, drivesOf(static_cast<std::size_t>(state.range(0))), N);
}

std::shared_ptr<velmora::Robotics::Signals::RobotInputSignal> robotSignal(const Loaded& arms,
                                                                          const std::string& arm)
{
    return velmora::Robotics::Signals::RobotInputSignal::from_values(
        {Signals::AngularVelocity1DValue::create(0.5),
         Signals::AngularVelocity1DValue::create(-0.5)},
        {true}, arms.member<velmora::Robotics::Signals::RobotInput>(arm + ".input"));
}

// Argument 0: the bare step; 1: with the input-signal listener and a robot signal for each arm.
void twoArmsStep(benchmark::State& state)
{
    Loaded arms(kvovelmora::testing::signalFixtureText(kvovelmora::testing::twoArmsFixture));
    arms.simulation->setPhysicsBackend(std::make_shared<kvoBullet::BulletBackend>());
    const bool listening = state.range(0) == 1;
    if (listening) {
        arms.simulation->add(arms.listener.get(),
                             kvovelmora::InputSignalListener::RECOMMENDED_PRIO);
    }
    const auto left = robotSignal(arms, "left");
    const auto right = robotSignal(arms, "right");
    const auto step = [&] {
        if (listening) {
            arms.queue->send(left);
            arms.queue->send(right);
        }
        arms.simulation->stepForward();
    };
    for (int i = 0; i < 60; ++i) {
        step();
    }
    for (auto _ : state) {
        step();
    }
    state.SetItemsProcessed(state.iterations());
}

// The measured work of the output benchmarks: one refill of the queue.
[[gnu::noinline]] void syncAll(kvovelmora::OutputSignalListener& listener)
{
    listener.syncOutputSignals();
}

// The drives hold four sourced outputs each.
void syncOutputs(benchmark::State& state)
{
    const auto outputs = static_cast<std::size_t>(state.range(0));
    Loaded& loaded = drivesOf(outputs / 4);
    for (auto _ : state) {
        syncAll(*loaded.outputListener);
    }
    if (loaded.outputs->size() != outputs) {
        state.SkipWithError("the drives did not send one signal per output");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(outputs));
}

// N gear-ratio outputs on gears spread over a power line of `gears` gears.
struct GearLine {
    explicit GearLine(std::size_t gears)
    {
        std::string text = "Gears is Physics3D.System:\n";
        for (std::size_t i = 0; i < gears; ++i) {
            text += "    g" + std::to_string(i) + " is DriveTrain.Gear\n";
        }
        const std::size_t stride = gears / N;
        for (std::size_t i = 0; i < static_cast<std::size_t>(N); ++i) {
            text += "    ratio" + std::to_string(i) + " is Physics.Signals.FractionOutput:\n" +
                    "        source: g" + std::to_string(i * stride + stride - 1) + "\n";
        }
        auto [root, errors] = kvovelmora::parse_and_evaluate_string(bundlePath(), text, "Gears");
        if (!root || !errors.empty()) {
            throw std::runtime_error("The benchmark's gears do not evaluate");
        }
        scene = std::move(root);
        powerLine->setName("VelmoraPowerLine");
        assembly->add(powerLine.get());
        for (std::size_t i = 0; i < gears; ++i) {
            kvoDriveTrain::GearRef gear = new kvoDriveTrain::Gear(2.0);
            gear->setName(kvo::Name("g" + std::to_string(i)));
            powerLine->add(gear.get());
        }
        listener = new kvovelmora::OutputSignalListener(assembly.get(), scene, queue);
    }

    kvo::AutoInit init;
    std::shared_ptr<velmora::Core::Object> scene;
    kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly(kvo::Name("Gears"));
    kvoPowerLine::PowerLineRef powerLine = new kvoPowerLine::PowerLine();
    std::shared_ptr<kvovelmora::OutputSignalQueue> queue = kvovelmora::OutputSignalQueue::create();
    kvovelmora::OutputSignalListenerRef listener;
};

void connectorCount(benchmark::State& state)
{
    GearLine line(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        syncAll(*line.listener);
    }
    if (line.queue->size() != static_cast<std::size_t>(N)) {
        state.SkipWithError("the gears did not send one signal per output");
    }
    state.SetItemsProcessed(state.iterations() * N);
}

void sizes(benchmark::internal::Benchmark* benchmark, std::vector<std::int64_t> arguments)
{
    for (const std::int64_t argument : arguments) {
        benchmark->Arg(argument);
    }
    benchmark->Unit(benchmark::kMicrosecond)
        ->ReportAggregatesOnly(true)
        ->Apply(velmora::benchmarks::reportMinimum);
}

const velmora::benchmarks::QuietLog quiet;

} // namespace

BENCHMARK(preCollide)->Apply([](auto* b) { sizes(b, {N, 4 * N, 16 * N}); });
BENCHMARK(motorCount)->Apply([](auto* b) { sizes(b, {N, 16 * N}); });
BENCHMARK(twoArmsStep)->Apply([](auto* b) { sizes(b, {0, 1}); });
BENCHMARK(syncOutputs)->Apply([](auto* b) { sizes(b, {N, 4 * N, 16 * N}); });
BENCHMARK(connectorCount)->Apply([](auto* b) { sizes(b, {N, 16 * N}); });

BENCHMARK_MAIN();
