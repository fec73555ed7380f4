// Public robot descriptions (Debian's dart-doc) imported and mapped: every link becomes an
// engine body, collision meshes become triangle meshes, every joint an engine joint between two
// of those bodies, and the mapping reports nothing.

#include "MapperFixture.h"
#include "RobotDescriptions.h"
#include "kvoCollide/Shape.h"
#include "velmora/Plugins/Urdf/UrdfPlugin.h"
#include "velmora/Robotics/Links/RigidLink.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using velmora::Plugins::Urdf::test::robotsDirectory;

// The joints of an assembly and of the assemblies in it.
void collectRobotJoints(const kvoSDK::Assembly& assembly,
                        std::vector<const kvo::Constraint*>& joints)
{
    // Takes the assembly's own joints before those of its children, depth first. The pointers
    // collected are raw, so they hold only while the assembly keeps its joints.
    for (const auto& joint : assembly.getConstraints()) {
        joints.push_back(joint.get());
    }
    for (const auto& child : assembly.getAssemblies()) {
        collectRobotJoints(*child, joints);
    }
}

class MapRobotsTest : public test::MapperFixture {};

TEST_F(MapRobotsTest, PublicRobotsMapWithTheirMeshesAndJoints)
{
    struct Robot {
        std::string urdf;
        std::string package;
        std::string packageFolder;
    };
    const auto directory = robotsDirectory();
    // An empty package means that no package path is written for that robot. Where there is one,
    // its name can differ from its folder: herb_description lies in urdf/wam.
    const Robot robots[]{
        {"urdf/KR5/KR5 sixx R650.urdf", "", ""},
        {"urdf/wam/wam.urdf", "herb_description", "urdf/wam"},
        {"urdf/drchubo/drchubo.urdf", "drchubo", "urdf/drchubo"},
        {"sdf/atlas/atlas_v3_no_head.urdf", "", ""},
    };
    for (const auto& robot : robots) {
        SCOPED_TRACE(robot.urdf);
        std::string scene = "import \"" + (directory / robot.urdf).string() +
                            "\" as Robots.Arm\nScene is Physics3D.System:\n";
        if (!robot.package.empty()) {
            scene += "    package is Urdf.PackagePath:\n        name: \"" + robot.package +
                     "\"\n        path: \"" + (directory / robot.packageFolder).string() + "\"\n";
        }
        scene += "    arm is Robots.Arm\n";
        // Each robot gets a context of its own, so an error left by one import can't fail the
        // hasErrors check of the next.
        velmora::Core::Api::VelmoraContext context({});
        velmora::registerBuiltinBundles(context);
        velmora::Plugins::Urdf::registerUrdfPlugin(context);
        const auto root = velmora::Core::Api::loadModelFromString(scene, std::nullopt, context);
        ASSERT_TRUE(root);
        ASSERT_FALSE(context.hasErrors());

        // The simulation is shared by the robots, but the mapper is new for each, so the errors
        // and body lookups below concern this robot only.
        VelmoraToKvoMapper own(simulation.get(), "model.velmora");
        const auto assembly = own.mapObject(root);
        EXPECT_EQ(errorsOf(own), std::vector<std::string>{});
        const auto links = root->findNestedObjectsOfType<velmora::Robotics::Links::RigidLink>();
        std::size_t mapped = 0;
        for (const auto& link : links) {
            mapped += own.lookupKvoRigidBody(link) ? 1 : 0;
        }
        EXPECT_EQ(mapped, links.size());
        std::size_t meshes = 0;
        // Only the assemblies directly under the scene's are searched, without recursion, unlike
        // the search for joints below.
        for (const auto& sub : assembly->getAssemblies()) {
            for (const auto& body : sub->getRigidBodies()) {
                for (const auto& geometry : body->getGeometries()) {
                    ASSERT_NE(geometry->getShape(), nullptr) << body->getName().str();
                    // The comparison adds 1 for a triangle mesh and 0 for another shape.
                    meshes += geometry->getShape()->getType() == kvoCollide::Shape::TRIMESH;
                }
            }
        }
        EXPECT_GT(meshes, 0u);
        // A tree of links: one joint fewer than links, each between two of them.
        std::vector<const kvo::Constraint*> joints;
        collectRobotJoints(*assembly, joints);
        // Adding one to the joints avoids an unsigned wrap when there are no links, and makes that
        // case fail: 0 + 1 is not 0.
        EXPECT_EQ(joints.size() + 1, links.size());
        for (const auto* joint : joints) {
            EXPECT_NE(joint->getBodyAt(0), nullptr) << joint->getName().str();
            EXPECT_NE(joint->getBodyAt(1), nullptr) << joint->getName().str();
        }
    }
}

} // namespace
} // namespace kvovelmora
