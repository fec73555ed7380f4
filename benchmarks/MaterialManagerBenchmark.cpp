// The material manager: N, 4N and 16N scenes of ten materials with a box each and a contact
// model for every pair of them, registered in one manager. Each scene after the first merges
// into the materials and models of the first, so the work per scene stays the same: O(N).

#include "kvovelmora/VelmoraMaterialManager.h"
#include "velmora/Physics/Interactions/Dissipation/DryConeFriction.h"
#include "velmora/Physics3D/Physics3D.h"

#include "Minimum.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using velmora::Core::Any;

constexpr int materialsPerScene = 10;

std::shared_ptr<velmora::Physics3D::System> makeScene()
{
    auto scene = std::make_shared<velmora::Physics3D::System>();
    std::vector<std::shared_ptr<velmora::Physics::Charges::Material>> materials;
    for (int i = 0; i < materialsPerScene; ++i) {
        auto material = std::make_shared<velmora::Physics::Charges::Material>();
        material->setDynamic("unique_name", Any("material_" + std::to_string(i)));
        material->setDynamic("density", Any(1000.0 + i));
        auto box = std::make_shared<velmora::Physics3D::Charges::Box>();
        box->setDynamic("material", Any(material));
        scene->setDynamic("box_" + std::to_string(i), Any(box));
        materials.push_back(material);
    }
    for (int i = 0; i < materialsPerScene; ++i) {
        for (int j = i; j < materialsPerScene; ++j) {
            auto model = std::make_shared<velmora::Physics::Interactions::SurfaceContact::Model>();
            model->setDynamic("material_1", Any(materials[i]));
            model->setDynamic("material_2", Any(materials[j]));
            auto friction =
                std::make_shared<velmora::Physics::Interactions::Dissipation::DryConeFriction>();
            friction->setDynamic("coefficient", Any(0.4));
            model->setDynamic("friction", Any(friction));
            scene->setDynamic("contact_" + std::to_string(i) + "_" + std::to_string(j), Any(model));
        }
    }
    return scene;
}

void registerScenes(benchmark::State& state)
{
    std::vector<std::shared_ptr<velmora::Physics3D::System>> scenes;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        scenes.push_back(makeScene());
    }
    for (auto _ : state) {
        kvovelmora::VelmoraMaterialManager manager;
        for (const auto& scene : scenes) {
            if (!manager.registerAndMergeScene(*scene)) {
                state.SkipWithError("a scene did not merge");
                return;
            }
        }
        benchmark::DoNotOptimize(manager);
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(registerScenes)
    ->Arg(8)
    ->Arg(32)
    ->Arg(128)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(velmora::benchmarks::reportMinimum);
