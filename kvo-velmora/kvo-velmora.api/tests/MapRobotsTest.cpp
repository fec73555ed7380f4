// The public robot descriptions, imported from URDF and mapped: one engine joint per robot joint,
// each between two engine bodies, and no error.

#include "MapperFixture.h"
#include "RobotDescriptions.h"
#include "velmora/ErrorFormatter.h"
#include "velmora/Plugins/Urdf/UrdfPlugin.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvovelmora {
namespace {

// The joints and bodies of an assembly and the assemblies in it.
void countRobotParts(const kvoSDK::Assembly& assembly, std::vector<const kvo::Constraint*>& joints,
                     std::size_t& bodyCount)
{
    for (const auto& joint : assembly.getConstraints()) {
        joints.push_back(joint.get());
    }
    bodyCount += assembly.getRigidBodies().size();
    for (const auto& child : assembly.getAssemblies()) {
        countRobotParts(*child, joints, bodyCount);
    }
}

class MapRobotsTest : public test::MapperFixture {};

TEST_F(MapRobotsTest, PublicRobotsMapWithTheirJoints)
{
    struct Robot {
        std::string urdf;
        std::string package;
        std::string packageFolder;
    };
    const std::vector<Robot> robots{
        {"urdf/KR5/KR5 sixx R650.urdf", "", ""},
        {"urdf/wam/wam.urdf", "herb_description", "urdf/wam"},
        {"urdf/drchubo/drchubo.urdf", "drchubo", "urdf/drchubo"},
        {"sdf/atlas/atlas_v3_no_head.urdf", "", ""},
    };
    const auto directory = velmora::Plugins::Urdf::test::robotsDirectory();
    for (const auto& robot : robots) {
        SCOPED_TRACE(robot.urdf);
        std::string scene = "import \"" + (directory / robot.urdf).string() +
                            "\" as Robots.Arm\nScene is Physics3D.System:\n";
        if (!robot.package.empty()) {
            scene += "    package is Urdf.PackagePath:\n        name: \"" + robot.package +
                     "\"\n        path: \"" + (directory / robot.packageFolder).string() + "\"\n";
        }
        scene += "    arm is Robots.Arm\n";
        velmora::Core::Api::VelmoraContext context({});
        velmora::registerBuiltinBundles(context);
        velmora::Plugins::Urdf::registerUrdfPlugin(context);
        const auto root = velmora::Core::Api::loadModelFromString(scene, std::nullopt, context);
        ASSERT_TRUE(root);
        for (const auto& error : context.getErrors()) {
            ADD_FAILURE() << velmora::ErrorFormatter().format(*error);
        }
        VelmoraToKvoMapper robotMapper(simulation.get(), "model.velmora");
        const auto assembly = robotMapper.mapObject(root);
        EXPECT_EQ(errorsOf(robotMapper), std::vector<std::string>{});
        std::vector<const kvo::Constraint*> joints;
        std::size_t bodyCount = 0;
        countRobotParts(*assembly, joints, bodyCount);
        // A tree of links: one joint fewer than links, each between two of them.
        EXPECT_GT(bodyCount, 1u);
        EXPECT_EQ(joints.size() + 1, bodyCount);
        for (const auto* joint : joints) {
            EXPECT_NE(joint->getBodyAt(0), nullptr) << joint->getName().str();
            EXPECT_NE(joint->getBodyAt(1), nullptr) << joint->getName().str();
        }
    }
}

} // namespace
} // namespace kvovelmora
