// Public robot descriptions (Debian's dart-doc) imported and mapped: every link becomes an
// engine body, collision meshes become triangle meshes, every joint an engine joint between two
// of those bodies, and the mapping reports nothing.

#include "MapperFixture.h"
#include "PublicRobots.h"
#include "velmora/Plugins/Urdf/UrdfPlugin.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

class MapRobotsTest : public test::MapperFixture {};

TEST_F(MapRobotsTest, PublicRobotsMapWithTheirMeshesAndJoints)
{
    for (const auto& robot : test::publicRobots()) {
        SCOPED_TRACE(robot.urdf);
        velmora::Core::Api::VelmoraContext context({});
        velmora::registerBuiltinBundles(context);
        velmora::Plugins::Urdf::registerUrdfPlugin(context);
        const auto root = velmora::Core::Api::loadModelFromString(test::publicRobotScene(robot),
                                                                  std::nullopt, context);
        ASSERT_TRUE(root);
        ASSERT_FALSE(context.hasErrors());

        VelmoraToKvoMapper own(simulation.get(), "model.velmora");
        const auto assembly = own.mapObject(root);
        EXPECT_EQ(errorsOf(own), std::vector<std::string>{});
        test::expectRobotMapped(own, *root, *assembly);
    }
}

} // namespace
} // namespace kvovelmora
