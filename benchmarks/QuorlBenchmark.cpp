// The remote-control messaging library: encoding and decoding a control message and a sensor
// message for 1, 4 and 16 robots of 8 joints each, and, as the base of the link's round trip, a
// bare ZeroMQ request and reply on loopback with a frame the size of one robot's control message.
//
// The work of one iteration is one call of a function of its own (encodedControl,
// decodedControl, encodedSensor, decodedSensor), so that callgrind counts its instructions alone.
// With --benchmark_min_time=0 each repetition makes one call; the difference between a run of
// 41 repetitions and one of 1, divided by 40, is the instructions of one call:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*encodedControl*'
//       build/benchmarks/quorl_benchmark --benchmark_filter='^encoding/control/16$'
//       --benchmark_min_time=0 --benchmark_repetitions=41
// (one command line; the total is the callgrind output's "summary" line).

#include "LoopbackEcho.h"
#include "Minimum.h"

#include "quorl/MessageFromBytes.h"
#include "quorl/Messages.h"
#include "quorl/SensorMessageBuilder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int jointsPerRobot = 8;

struct Robot {
    std::string name;
    std::vector<double> joints;
};

std::vector<Robot> robots(std::int64_t count)
{
    std::vector<Robot> made;
    for (std::int64_t r = 0; r < count; ++r) {
        Robot robot{"robot_" + std::to_string(r), {}};
        for (int j = 0; j < jointsPerRobot; ++j) {
            robot.joints.push_back(0.125 * static_cast<double>(r * jointsPerRobot + j) - 1.0);
        }
        made.push_back(robot);
    }
    return made;
}

// A controller's control message in values mode: one value per joint and one event per robot.
[[gnu::noinline]] std::string encodedControl(const std::vector<Robot>& robots)
{
    auto message = std::make_unique<quorl::protobuf::ControlMessage>();
    message->set_messagetype(quorl::protobuf::ControlMessageType);
    for (const Robot& robot : robots) {
        auto& object = (*message->mutable_objects())[robot.name];
        object.mutable_values()->Add(robot.joints.begin(), robot.joints.end());
        (*object.mutable_controlevents())["grip"] = true;
    }
    return quorl::ControlMessage(std::move(message)).serializeToBytes();
}

// The frame decoded and every robot's values and event read, as the link reads them.
[[gnu::noinline]] double decodedControl(const std::string& frame, const std::vector<Robot>& robots)
{
    const auto message = quorl::messageFromBytes(frame);
    const auto& control = static_cast<const quorl::ControlMessage&>(*message);
    double sum = 0;
    for (const Robot& robot : robots) {
        for (const double value : control.values(robot.name)) {
            sum += value;
        }
        sum += control.controlEvent(robot.name, "grip") ? 1 : 0;
    }
    return sum;
}

// The link's sensor reply: every joint's angle, velocity and torque, the robot's position and
// orientation, and a named sensor of two readings.
[[gnu::noinline]] std::string encodedSensor(const std::vector<Robot>& robots)
{
    auto builder = quorl::SensorMessageBuilder::builder();
    for (const Robot& robot : robots) {
        builder->object(robot.name)
            .angleSensors(robot.joints)
            .angularVelocitySensors(robot.joints)
            .torqueSensors(robot.joints)
            .position(1, 2, 3)
            .rpy(0.1, 0.2, 0.3)
            .sensor("gripper")
            .position(4, 5, 6)
            .activated(true);
    }
    return builder->withSimulatedTime(1.5).build()->serializeToBytes();
}

[[gnu::noinline]] quorl::protobuf::MessageType decodedSensor(const std::string& frame)
{
    return quorl::messageFromBytes(frame)->messageType();
}

// Runs `work` once an iteration; the counts are robots.
template <typename Work>
void eachIteration(benchmark::State& state, const Work& work)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(work());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void encodingControl(benchmark::State& state)
{
    const auto scene = robots(state.range(0));
    eachIteration(state, [&] { return encodedControl(scene); });
}

void decodingControl(benchmark::State& state)
{
    const auto scene = robots(state.range(0));
    const std::string frame = encodedControl(scene);
    eachIteration(state, [&] { return decodedControl(frame, scene); });
}

void encodingSensor(benchmark::State& state)
{
    const auto scene = robots(state.range(0));
    eachIteration(state, [&] { return encodedSensor(scene); });
}

void decodingSensor(benchmark::State& state)
{
    const std::string frame = encodedSensor(robots(state.range(0)));
    eachIteration(state, [&] { return decodedSensor(frame); });
}

// A bare request and reply of a frame of one robot's control message (LoopbackEcho.h).
void echo(benchmark::State& state)
{
    velmora::benchmarks::echoRoundTrips(state, encodedControl(robots(1)));
}

void robotCounts(benchmark::internal::Benchmark* counts)
{
    counts->Arg(1)
        ->Arg(4)
        ->Arg(16)
        ->Complexity(benchmark::oN)
        ->Apply(velmora::benchmarks::reportMinimum);
}

} // namespace

BENCHMARK(encodingControl)->Name("encoding/control")->Apply(robotCounts);
BENCHMARK(decodingControl)->Name("decoding/control")->Apply(robotCounts);
BENCHMARK(encodingSensor)->Name("encoding/sensor")->Apply(robotCounts);
BENCHMARK(decodingSensor)->Name("decoding/sensor")->Apply(robotCounts);
BENCHMARK(echo)->Name("echo/loopback")->Apply(velmora::benchmarks::reportMinimum);

BENCHMARK_MAIN();
