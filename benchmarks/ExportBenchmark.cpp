// The exporter over a chain of bodies joined by hinges with materials, contact materials and
// controllers, built in the engine, and over the mapped systems of N, 4N and 16N rigid bodies with a box each (the model
// of the mapper benchmark): every assembly of the mapped tree written as model text. It grows
// linearly: every body and shape is written once.

#include "GeneratedModels.h"
#include "Minimum.h"
#include "QuietLog.h"

#include "kvo/AutoInit.h"
#include "kvo/Hinge.h"
#include "kvoCollide/Box.h"
#include "kvoSDK/Simulation.h"
#include "kvovelmora/Export/KvoToVelmoraMapper.h"
#include "kvovelmora/KvoCache.h"
#include "kvovelmora/VelmoraMaterialManager.h"
#include "kvovelmora/VelmoraToKvoMapper.h"
#include "velmora/BuiltinBundles.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace {

// 16N is ten thousand bodies.
constexpr std::int64_t exportedN = 625;

// The assembly and everything below it, parents first.
void collect(const kvoSDK::AssemblyRef& assembly, std::vector<kvoSDK::AssemblyRef>& all)
{
    all.push_back(assembly);
    for (const auto& child : assembly->getAssemblies()) {
        collect(child, all);
    }
}

void exporting(benchmark::State& state)
{
    kvo::AutoInit init;
    velmora::Core::Api::VelmoraContext context(std::vector<std::string>{});
    velmora::registerBuiltinBundles(context);
    const auto root = velmora::Core::Api::loadModelFromString(
        velmora::benchmarks::systemModel(static_cast<std::size_t>(state.range(0))), std::nullopt,
        context);
    if (!root || context.hasErrors()) {
        state.SkipWithError("the model did not load");
        return;
    }
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    kvovelmora::VelmoraToKvoMapper mapper(simulation.get(), "<benchmark>",
                                          std::make_shared<kvovelmora::KvoCache>(),
                                          std::make_shared<kvovelmora::VelmoraMaterialManager>());
    std::vector<kvoSDK::AssemblyRef> assemblies;
    collect(mapper.mapObject(root), assemblies);
    // Each assembly's sub-assemblies are exported on their own: their warnings are not measured.
    const velmora::benchmarks::QuietLog quiet;
    for (auto _ : state) {
        kvovelmora::KvoToVelmoraMapper exporter(simulation.get(),
                                                kvovelmora::KvoToVelmoraTrimeshMode::INLINE);
        std::size_t bytes = 0;
        for (const auto& assembly : assemblies) {
            bytes += exporter.assemblyToVelmora(assembly).size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetComplexityN(state.range(0));
}

// A chain of N bodies built in the engine, each with its own material and a box, joined by
// hinges with an enabled motor, spring and range, with a contact material between neighbours.
void exportingJoints(benchmark::State& state)
{
    kvo::AutoInit init;
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly(kvo::Name("Chain"));
    kvo::RigidBody* previous = nullptr;
    kvo::Material* previousMaterial = nullptr;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        const auto name = "link" + std::to_string(i);
        kvo::MaterialRef material = new kvo::Material(kvo::Name(name));
        simulation->getMaterialManager()->add(material.get());
        kvoCollide::GeometryRef geometry(
            new kvoCollide::Geometry(new kvoCollide::Box(kvo::Vec3(1, 1, 1))));
        geometry->setMaterial(material.get());
        kvo::RigidBodyRef body = new kvo::RigidBody(kvo::Name(name));
        body->add(geometry.get());
        assembly->add(body.get());
        if (previous) {
            simulation->getMaterialManager()->getOrCreateContactMaterial(previousMaterial,
                                                                         material.get());
            auto* hinge = new kvo::Hinge(previous, new kvo::Frame(), body.get(), new kvo::Frame());
            hinge->setName(kvo::Name(name + "_hinge"));
            hinge->getMotor1D()->setEnable(true);
            hinge->getLock1D()->setEnable(true);
            hinge->getRange1D()->setEnable(true);
            assembly->add(hinge);
        }
        previous = body.get();
        previousMaterial = material.get();
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        kvovelmora::KvoToVelmoraMapper exporter(simulation.get(),
                                                kvovelmora::KvoToVelmoraTrimeshMode::INLINE);
        bytes = exporter.assemblyToVelmora(assembly).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["text_bytes"] = static_cast<double>(bytes);
    state.SetComplexityN(state.range(0));
}

// N, 4N and 16N, linear, with the minimum beside the median.
void exportedSizes(benchmark::internal::Benchmark* benchmark)
{
    velmora::benchmarks::linearSizes(benchmark, exportedN)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(exportingJoints)->Apply(exportedSizes);
BENCHMARK(exporting)->Apply(exportedSizes);
