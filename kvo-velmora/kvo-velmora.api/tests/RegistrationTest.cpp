/*
 * Checks what the two registration calls leave in a context: bundle paths in order with type
 * factories in the registry, and plugin instances found by file extension with the cache they
 * hold. Registrations stay in a context, so the tests share none.
 */
#include "kvovelmora/KvoVelmoraApi.h"

#include "kvovelmora/KvoPlugin.h"

#include "velmora/Plugins/Urdf/UrdfPlugin.h"
#include "velmora/Registry.h"
#include "velmora/VelmoraContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using velmora::Core::Api::VelmoraContext;

TEST(RegistrationTest, BundlesComeAfterTheCallersPathsWithTheirNatives)
{
    VelmoraContext context({"/caller"});
    register_bundles(context);
    const auto& paths = context.getBundlePaths();
    // One caller path plus eleven bundles; fatal on mismatch, because the loop below reads up to
    // paths[11].
    ASSERT_EQ(paths.size(), 12u);
    EXPECT_EQ(paths[0], "/caller");
    const char* bundles[]{"Math",       "Physics",  "Physics1D",  "Physics3D",
                          "DriveTrain", "Robotics", "Simulation", "Vehicles",
                          "Terrain",    "Visuals",  "Urdf"};
    for (std::size_t i = 0; i < std::size(bundles); ++i) {
        // Compares only the tail, whatever directory precedes it: for "Math" the last 4 + 6
        // characters, "Math/model".
        EXPECT_EQ(paths[i + 1].substr(paths[i + 1].size() - std::string(bundles[i]).size() - 6),
                  std::string(bundles[i]) + "/model");
    }
    EXPECT_NE(context.getRegistry().findTypeFactory("Physics3D::System"), nullptr);
    EXPECT_NE(context.getRegistry().findTypeFactory("Urdf::PackagePath"), nullptr);
}

TEST(RegistrationTest, PluginsServeTheirExtensionsAndTheFirstKeepsOne)
{
    VelmoraContext context({});
    const auto cache = std::make_shared<KvoCache>();
    register_plugins(context, cache);
    const auto urdf = context.findPlugin(".urdf");
    EXPECT_NE(std::dynamic_pointer_cast<velmora::Plugins::Urdf::UrdfPlugin>(urdf), nullptr);
    const auto kvo = std::dynamic_pointer_cast<KvoPlugin>(context.findPlugin(".kvo"));
    ASSERT_NE(kvo, nullptr);
    EXPECT_EQ(kvo->getCache(), cache);
    EXPECT_EQ(context.findPlugin(".akvo"), kvo);

    // A second registration, now without a cache, must not replace the first instances, so the
    // same pointers come back.
    register_plugins(context);
    EXPECT_EQ(context.findPlugin(".urdf"), urdf);
    EXPECT_EQ(context.findPlugin(".kvo"), kvo);

    // Needs a fresh context, since the first would still answer with the plugin holding the cache.
    VelmoraContext withoutCache({});
    register_plugins(withoutCache);
    const auto empty = std::dynamic_pointer_cast<KvoPlugin>(withoutCache.findPlugin(".kvo"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getCache(), nullptr);
}

} // namespace
} // namespace kvovelmora
