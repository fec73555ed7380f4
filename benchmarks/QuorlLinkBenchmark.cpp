// The remote-control link: the round trip of a control for the arms of the two-arm fixture on
// loopback (the control sent, the input listener's preFrame, one step of the physics backend with
// the input- and output-signal and remote-control listeners, the reply received and decoded),
// driven by hand and by the viewer application's frames, beside the bare echo of
// QuorlBenchmark.cpp; and the handshake's reply built for scenes of N, 4N and 16N arms.
//
// The handshake of one iteration is one call of handshakeOf, whose instructions callgrind counts
// as QuorlBenchmark.cpp describes (--toggle-collect='*handshakeOf*', filter
// '^handshake/256$').

#include "LinkedArms.h"
#include "LoopbackEcho.h"
#include "Minimum.h"

#include "kvo/AutoInit.h"
#include "kvoBullet/BulletBackend.h"
#include "kvoOSG/ExampleApplication.h"
#include "kvoSDK/Simulation.h"
#include "kvovelmora/InputSignalListener.h"
#include "kvovelmora/KvoVelmoraApi.h"
#include "kvovelmora/OsgQuorlAdapter.h"
#include "kvovelmora/OutputSignalListener.h"
#include "kvovelmora/QuorlHandshake.h"
#include "kvovelmora/testing/SignalFixtures.h"
#include "kvovelmora/testing/ViewedLink.h"
#include "quorl/MessageFromBytes.h"
#include "velmora/Log.h"

#include <benchmark/benchmark.h>
#include <zmq.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>

#include <stdlib.h>

namespace {

namespace testing = kvovelmora::testing;

// A new empty folder, removed with its contents: the bundle path of the loads.
class EmptyFolder {
public:
    EmptyFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorl-benchmark-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            throw std::runtime_error("no temporary folder");
        }
        m_path = pattern;
    }
    ~EmptyFolder() { std::filesystem::remove_all(m_path); }
    EmptyFolder(const EmptyFolder&) = delete;
    EmptyFolder& operator=(const EmptyFolder&) = delete;

    std::string path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

// A loopback endpoint on a port that was free a moment ago.
std::string loopbackEndpoint()
{
    zmq::context_t context;
    zmq::socket_t probe(context, zmq::socket_type::rep);
    probe.set(zmq::sockopt::linger, 0);
    probe.bind("tcp://127.0.0.1:*");
    return probe.get(zmq::sockopt::last_endpoint);
}

// The control of both round trips, as the README's remote controller sends it: the left arm's
// joints driven, the right arm's held still (a robot of the scene that a control leaves out is
// warned about in the log at every control), both with their hold switched on.
std::string armsControl()
{
    quorl::protobuf::ControlMessage control;
    control.set_messagetype(quorl::protobuf::ControlMessageType);
    for (const auto& [name, speed1, speed2] :
         {std::tuple{"left", 0.5, -0.5}, std::tuple{"right", 0.0, 0.0}}) {
        auto& arm = (*control.mutable_objects())[name];
        arm.mutable_values()->Add(speed1);
        arm.mutable_values()->Add(speed2);
        arm.mutable_values()->Add(0.0);
        (*arm.mutable_controlevents())["hold"] = true;
    }
    return control.SerializeAsString();
}

void roundTrip(benchmark::State& state)
{
    kvo::AutoInit init;
    const EmptyFolder bundles;
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    simulation->setPhysicsBackend(std::make_shared<kvoBullet::BulletBackend>());
    const kvovelmora::Result arms = kvovelmora::load_from_string(
        simulation.get(), testing::signalFixtureText(testing::twoArmsFixture), bundles.path());
    simulation->add(arms.assembly().get());
    const auto inputs = kvovelmora::InputSignalQueue::create();
    kvovelmora::InputSignalListenerRef inputSignals =
        new kvovelmora::InputSignalListener(arms.assembly().get(), inputs);
    simulation->add(inputSignals.get(), kvovelmora::InputSignalListener::RECOMMENDED_PRIO);

    const auto outputs = kvovelmora::OutputSignalQueue::create();
    kvovelmora::OutputSignalListenerRef outputSignals =
        new kvovelmora::OutputSignalListener(arms.assembly().get(), arms.scene(), outputs);
    simulation->add(outputSignals.get(), kvovelmora::OutputSignalListener::RECOMMENDED_PRIO);

    const std::string endpoint = loopbackEndpoint();
    testing::ViewedAdapter adapter;
    adapter.add_listeners(simulation.get(), endpoint, arms.scene(), inputs, outputs,
                          outputSignals.get(), simulation->getTimeStep(), true);

    const std::string frame = armsControl();
    velmora::benchmarks::LoopbackRequester requester(endpoint);
    for (auto _ : state) {
        requester.socket.send(zmq::buffer(frame));
        // The viewer's frames until the request has arrived; between two, the core goes to the
        // transport's threads that deliver it, as the echo's blocking receive hands it over.
        while (!adapter.made->frame(*simulation)) {
            std::this_thread::yield();
        }
        zmq::message_t reply;
        if (!requester.socket.recv(reply)) {
            state.SkipWithError("no reply");
            break;
        }
        benchmark::DoNotOptimize(quorl::messageFromBytes(reply.to_string())->messageType());
    }
    state.counters["frame_bytes"] = static_cast<double>(frame.size());
}

// The two-arm fixture with a box drawn on each of its six links, for the scene updater to move.
std::string drawnArms()
{
    std::string text = testing::signalFixtureText(testing::twoArmsFixture);
    const std::string mass = "        inertia.mass: 1.0\n";
    const std::string look = "        look is Visuals.Geometries.Box:\n"
                             "            size: Math.Vec3.from_xyz(0.1, 0.1, 0.1)\n";
    for (std::size_t at = text.find(mass); at != std::string::npos;
         at = text.find(mass, at + mass.size() + look.size())) {
        text.insert(at + mass.size(), look);
    }
    return text;
}

// The same round trip paced by the viewer application's frames: the drawn arms are the
// application's scene, with their signal listeners, their visuals and the scene updater, linked
// by the viewer-bound adapter; frames run until the reply is there (a frame without a request does not step). Between
// two frames the core goes to the transport's threads, as a viewer's does while it draws and
// waits for the display, and as in the hand-driven round trip: frames run back to back on one
// core keep the request and the reply waiting behind them. "frames" counts the frames of a round
// trip.
void frameRoundTrip(benchmark::State& state)
{
    kvo::AutoInit init;
    const EmptyFolder bundles;
    const std::string endpoint = loopbackEndpoint();
    const auto adapter = std::make_shared<kvovelmora::OsgQuorlAdapter>();
    testing::LinkedArms arms(adapter, endpoint, bundles.path(), drawnArms());
    kvoOSG::ExampleApplicationRef app = new kvoOSG::ExampleApplication();
    app->setSceneLoader(arms.loader());
    app->reloadScene();
    state.counters["visuals"] = app->getSceneRoot()->getNumChildren();

    const std::string frame = armsControl();
    velmora::benchmarks::LoopbackRequester requester(endpoint);
    std::int64_t frames = 0;
    for (auto _ : state) {
        requester.socket.send(zmq::buffer(frame));
        zmq::message_t reply;
        while (!requester.socket.recv(reply, zmq::recv_flags::dontwait)) {
            app->frame();
            ++frames;
            std::this_thread::yield();
        }
        benchmark::DoNotOptimize(quorl::messageFromBytes(reply.to_string())->messageType());
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.counters["frame_bytes"] = static_cast<double>(frame.size());
}

// The bare echo of the round trips' control frame, the measure they are held to.
void controlEcho(benchmark::State& state)
{
    velmora::benchmarks::echoRoundTrips(state, armsControl());
}

// The model text of a scene of `count` arms of the two-arm fixture's robot.
std::string armsScene(std::int64_t count)
{
    const std::string fixture = testing::signalFixtureText(testing::twoArmsFixture);
    std::string text = fixture.substr(0, fixture.find("Scene is Physics3D.System:"));
    text += "Scene is Physics3D.System:\n";
    for (std::int64_t arm = 0; arm < count; ++arm) {
        text += "    arm_" + std::to_string(arm) + " is Arm\n";
    }
    return text;
}

[[gnu::noinline]] std::string handshakeOf(const std::shared_ptr<velmora::Core::Object>& scene)
{
    return kvovelmora::createHandshakeMessage(scene, 0.01)->serializeToBytes();
}

void handshake(benchmark::State& state)
{
    const EmptyFolder bundles;
    auto [scene, errors] =
        kvovelmora::parse_and_evaluate_string(bundles.path(), armsScene(state.range(0)), "Scene");
    if (!scene || !errors.empty()) {
        state.SkipWithError("the scene does not evaluate");
        return;
    }
    // The handshake names the arms' Boolean inputs as unsupported controls, twice per arm.
    velmora::log::setLevel("error");
    for (auto _ : state) {
        benchmark::DoNotOptimize(handshakeOf(scene));
    }
    velmora::log::setLevel("info");
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(controlEcho)->Name("echo/armControl")->Apply(velmora::benchmarks::reportMinimum);
BENCHMARK(roundTrip)->Name("roundTrip/loopback")->Apply(velmora::benchmarks::reportMinimum);
BENCHMARK(frameRoundTrip)
    ->Name("frameRoundTrip/loopback")
    ->Apply(velmora::benchmarks::reportMinimum);
BENCHMARK(handshake)->Name("handshake")->Apply([](benchmark::internal::Benchmark* sizes) {
    velmora::benchmarks::linearSizes(sizes, 16);
});
