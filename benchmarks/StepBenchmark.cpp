// Steps of the physics backend: a chain of N, 4N and 16N boxes hinged end to end and hanging
// from the world, and a pile of N, 4N and 16N boxes falling on a ground, built in code. Each
// iteration is one step of a scene already stepped until its contacts and joints are in place;
// the growth from N to 16N should stay within 20 times per step.
//
// The pile compares like with like. Its boxes stand in columns of eight, and each column
// topples at a time of its own, from seconds to minutes after the start, its boxes rolling up
// to 13 from where it stood. Columns 0.6 apart fell onto each other, so that the larger piles
// did more work per box than the lone column of N: after the fall, 2.6 overlapping pairs, 1.8
// contact manifolds and 4.9 contact points per box and step at 16N against 1.5, 1.25 and 4.0
// at N. The columns now stand 30 apart on a ground 200 wide and never meet, and the pile is
// stepped for 20 seconds before it is timed, past the fall of most columns (each size is timed
// for a different number of steps, so a second of settling left a different share of the
// falls in each). Each size then has 1.3 to 1.5 pairs, 1.0 to 1.15 manifolds and 4.0 contact
// points per box and step.

#include "Minimum.h"

#include "kvo/Hinge.h"
#include "kvoBullet/BulletBackend.h"
#include "kvoCollide/Box.h"
#include "kvoSDK/Simulation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace {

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

kvoSDK::SimulationRef newSimulation(kvoSDK::AssemblyRef& assembly)
{
    kvoSDK::SimulationRef simulation(new kvoSDK::Simulation());
    assembly = new kvoSDK::Assembly("scene");
    simulation->add(assembly.get());
    simulation->setPhysicsBackend(std::make_shared<kvoBullet::BulletBackend>());
    return simulation;
}

void stepSettled(benchmark::State& state, kvoSDK::Simulation& simulation, int settlingSteps)
{
    for (int i = 0; i < settlingSteps; ++i) {
        simulation.stepForward();
    }
    for (auto _ : state) {
        simulation.stepForward();
    }
    state.SetItemsProcessed(state.iterations());
}

// Links 0.5 long along x, each hinged to the one before about y; the first to the world.
void BM_HingedChain(benchmark::State& state)
{
    kvoSDK::AssemblyRef assembly;
    auto simulation = newSimulation(assembly);
    const kvo::Quat zToY = kvo::Quat::fromAxisAngle(kvo::Vec3(1, 0, 0), -std::numbers::pi / 2);
    kvo::RigidBody* previous = nullptr;
    for (long i = 0; i < state.range(0); ++i) {
        kvo::RigidBody* link =
            addBox(*assembly, kvo::Vec3(0.25, 0.05, 0.05), kvo::Vec3(0.5 * i + 0.25, 0, 0));
        const kvo::Vec3 joint(0.5 * i, 0, 0);
        assembly->add(new kvo::Hinge(link, frameAt(kvo::Vec3(-0.25, 0, 0), zToY), previous,
                                     frameAt(previous ? kvo::Vec3(0.25, 0, 0) : joint, zToY)));
        previous = link;
    }
    stepSettled(state, *simulation, 60);
}

// Boxes dropped in columns of eight on a static ground, the columns 30 apart in rows of four.
void BM_BoxPile(benchmark::State& state)
{
    kvoSDK::AssemblyRef assembly;
    auto simulation = newSimulation(assembly);
    addBox(*assembly, kvo::Vec3(100, 100, 0.5), kvo::Vec3(0, 0, -0.5), kvo::RigidBody::STATIC);
    for (long i = 0; i < state.range(0); ++i) {
        const long column = i / 8;
        addBox(*assembly, kvo::Vec3(0.2, 0.2, 0.2),
               kvo::Vec3(30.0 * (column % 4) - 45.0, 30.0 * (column / 4) - 45.0,
                         0.21 + 0.45 * (i % 8)));
    }
    stepSettled(state, *simulation, 1200);
}

constexpr std::int64_t N = 8;

// Sizes N, 4N and 16N; five repetitions, reported with their median and minimum.
void sizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(N)
        ->Arg(4 * N)
        ->Arg(16 * N)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    velmora::benchmarks::reportMinimum(benchmark);
}

BENCHMARK(BM_HingedChain)->Apply(sizes);
BENCHMARK(BM_BoxPile)->Apply(sizes);

} // namespace

BENCHMARK_MAIN();
