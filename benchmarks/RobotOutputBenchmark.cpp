// Time of gathering one step's output signals into a robot output signal, on a port with 18
// joint sources (six each of angle, angular velocity and torque) and 4 sensors of 3 outputs, over
// signal lists of 100, 1,000 and 10,000 signals. The time must grow linearly with the list.

#include "velmora/Physics/Signals/Output.h"
#include "velmora/Physics/Signals/Position3DValue.h"
#include "velmora/Physics/Signals/ValueOutputSignal.h"
#include "velmora/Robotics/Signals/RobotOutput.h"
#include "velmora/Robotics/Signals/RobotOutputSignal.h"
#include "velmora/Robotics/Signals/Sensor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using velmora::Core::Any;
using velmora::Physics::Signals::Output;
using velmora::Physics::Signals::OutputSignal;
using velmora::Physics::Signals::Position3DValue;
using velmora::Physics::Signals::ValueOutputSignal;

std::shared_ptr<Output> output(const std::string& name, std::int64_t type)
{
    auto made = std::make_shared<Output>();
    made->setName(name);
    made->setDynamic("type", Any(type));
    return made;
}

struct Scene {
    std::shared_ptr<velmora::Robotics::Signals::RobotOutput> port =
        std::make_shared<velmora::Robotics::Signals::RobotOutput>();
    // The port's named outputs, each with its kind.
    std::vector<std::pair<std::shared_ptr<Output>, std::int64_t>> named;
};

Scene makeScene()
{
    Scene scene;
    std::vector<Any> joints;
    for (const std::int64_t type : {4, 7, 9}) {
        for (int i = 0; i < 6; ++i) {
            const auto joint =
                output("joint_" + std::to_string(type) + "_" + std::to_string(i), type);
            joints.emplace_back(joint);
            scene.named.emplace_back(joint, type);
        }
    }
    std::vector<Any> sensors;
    for (int s = 0; s < 4; ++s) {
        std::vector<Any> outputs;
        for (int i = 0; i < 3; ++i) {
            const auto sensed = output("sensed_" + std::to_string(s) + "_" + std::to_string(i), 2);
            outputs.emplace_back(sensed);
            scene.named.emplace_back(sensed, 2);
        }
        const auto sensor = std::make_shared<velmora::Robotics::Signals::Sensor>();
        sensor->setDynamic("outputs", Any(outputs));
        sensors.emplace_back(sensor);
    }
    scene.port->setDynamic("joint_sources", Any(joints));
    scene.port->setDynamic("sensors", Any(sensors));
    return scene;
}

// The step's signals: one in three from an output the port does not name, the others spread
// over its named outputs.
std::vector<std::shared_ptr<OutputSignal>> stepSignals(const Scene& scene, std::size_t count)
{
    std::vector<std::shared_ptr<OutputSignal>> signals;
    const auto unnamed = output("unnamed", 4);
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 3 == 2) {
            signals.push_back(ValueOutputSignal::from_angle(0.0, unnamed));
            continue;
        }
        const auto& [source, type] = scene.named[i % scene.named.size()];
        const double number = static_cast<double>(i);
        signals.push_back(
            type == 4   ? ValueOutputSignal::from_angle(number, source)
            : type == 7 ? ValueOutputSignal::from_angular_velocity_1d(number, source)
            : type == 9 ? ValueOutputSignal::from_torque_1d(number, source)
                        : ValueOutputSignal::create(std::make_shared<Position3DValue>(), source));
    }
    return signals;
}

void gathering(benchmark::State& state)
{
    const auto scene = makeScene();
    const auto signals = stepSignals(scene, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.port->process(scene.port, signals));
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(gathering)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
