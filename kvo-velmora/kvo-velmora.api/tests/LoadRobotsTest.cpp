// The public robot descriptions (Debian's dart-doc) loaded through load_from_file into an
// engine assembly: the bundled WAM example as it is, and each robot from a scene file.

#include "kvovelmora/KvoVelmoraApi.h"

#include "ApiFixture.h"
#include "PublicRobots.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

class LoadRobotsTest : public test::ApiTest {
protected:
    // Loads the file, which must give no error and print nothing, and checks its mapping.
    void expectLoaded(const std::string& file)
    {
        std::optional<Result> result;
        EXPECT_EQ(printedBy([&] {
                      result.emplace(load_from_file(simulation.get(), file, bundlePath()));
                  }),
                  "");
        EXPECT_EQ(get_error_strings(result->errors()), std::vector<std::string>{});
        ASSERT_TRUE(result->scene());
        EXPECT_EQ(result->assembly()->getName().str(), "Scene");
        test::expectRobotMapped(*result->to_kvo_mapper(), *result->scene(), *result->assembly());
    }
};

TEST_F(LoadRobotsTest, TheWamExampleLoadsIntoAnAssembly)
{
    expectLoaded(VELMORA_EXAMPLES_DIR "/wam/Scene.velmora");
}

TEST_F(LoadRobotsTest, PublicRobotsLoadIntoAnAssembly)
{
    for (const auto& robot : test::publicRobots()) {
        SCOPED_TRACE(robot.urdf);
        expectLoaded(modelFile(test::publicRobotScene(robot), {"Physics3D", "Robotics", "Urdf"}));
    }
}

} // namespace
} // namespace kvovelmora
