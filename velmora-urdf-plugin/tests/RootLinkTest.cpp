// An imported robot stands on its root link: the robot's reference body is the root link,
// whatever the other links are named, unless the model names another; a root link named
// "world" does not move.

#include "RobotDescriptions.h"
#include "UrdfPluginImpl.h"
#include "UrdfScene.h"
#include "UrdfTestSupport.h"

#include "velmora/Document.h"
#include "velmora/ErrorFormatter.h"
#include "velmora/ErrorReporter.h"
#include "velmora/Math/Vec3.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/Physics3D/Placement.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmora::Plugins::Urdf {
namespace {

using namespace test;
namespace fs = std::filesystem;

// The root z_base sorts after its child a_tip, which hangs 1 above it.
const std::string rootAfterItsChild =
    robot("<link name=\"z_base\"/><link name=\"a_tip\"/>"
          "<joint name=\"lift\" type=\"revolute\"><parent link=\"z_base\"/><child link=\"a_tip\"/>"
          "<origin xyz=\"0 0 1\" rpy=\"0 0 0\"/><axis xyz=\"0 0 1\"/>"
          "<limit lower=\"-1\" upper=\"1\" effort=\"1\" velocity=\"1\"/></joint>");

struct RootCase {
    const char* name;
    fs::path urdf;             // empty: rootAfterItsChild
    std::string assignments;   // nested in the robot member of the scene
    std::string referenceBody; // the link the robot stands on, placed at (5, 0, 0)
    // False for a root link named "world", which stays where it is placed; true for the other
    // roots.
    bool referenceIsDynamic;
};

// Reads the position in the world system, so the result does not depend on how deep the link is
// nested or on which body its placement is relative to.
std::vector<double> worldPosition(const Core::Object& link)
{
    const auto position = Physics3D::reduceToWorldSystemTransform(link)->position();
    return {position->x(), position->y(), position->z()};
}

TEST(UrdfRootLink, TheRobotStandsOnItsRootLinkUnlessTheModelNamesAnother)
{
    const auto robots = robotsDirectory() / "urdf";
    // The names are chosen so that taking the first link in name order would go wrong: "/wam_base"
    // sorts before "world" and a_tip before z_base. KR5 has its root before base_link, so taking
    // the last would fail as well.
    const std::vector<RootCase> cases{
        {"KR5: its world, before base_link by name", robots / "KR5/KR5 sixx R650.urdf", "", "world",
         false},
        {"WAM: its world, after /wam_base by name", robots / "wam/wam.urdf", "", "world", false},
        {"a root named after its child", "", "", "z_base", true},
        {"the model's own choice", "", "        reference_body: arm.a_tip\n", "a_tip", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDirectory directory;
        // An empty path selects the small robot above, written into the case's own directory; the
        // other cases read the installed files in place.
        const auto urdf = c.urdf.empty() ? directory.write("arm.urdf", rootAfterItsChild) : c.urdf;
        // The robot itself is moved to x = 5, so the position checked at the end shows which link
        // follows the robot's placement. The assignments of a case are indented by eight spaces to
        // nest in the arm member.
        const auto scene = "import \"" + urdf.string() +
                           "\" as Robots.Arm\nScene is Physics3D.System:\n"
                           "    arm is Robots.Arm:\n        local_transform.position.x: 5\n" +
                           c.assignments;
        Core::Api::VelmoraContext context({});
        registerBuiltinBundles(context);
        registerUrdfPlugin(context);
        const auto root = Core::Api::loadModelFromString(scene, std::nullopt, context);
        // The errors are turned into failures before the assertion on the root, so a scene that
        // does not load still tells why.
        for (const auto& error : context.getErrors()) {
            ADD_FAILURE() << ErrorFormatter().format(*error);
        }
        ASSERT_TRUE(root);
        const auto arm = root->getDynamic("arm").asObject();
        ASSERT_TRUE(arm);
        const auto reference = arm->getDynamic(c.referenceBody).asObject();
        ASSERT_TRUE(reference);
        // Compares the objects, not their values: the reference body has to be the link member
        // itself and not another link like it.
        EXPECT_EQ(arm->getDynamic("reference_body").asObject(), reference);
        EXPECT_EQ(reference->getDynamic("is_dynamic").asBool(), c.referenceIsDynamic);
        // In the last case a_tip hangs 1 above z_base, yet it is expected at (5, 0, 0) and not at
        // (5, 0, 1): the link chosen as reference takes the robot's position and the rest of the
        // robot arranges itself around it.
        EXPECT_EQ(worldPosition(*reference), (std::vector<double>{5, 0, 0}));
    }
}

// Only a root named "world" stands for the world; a link of that name elsewhere is a link.
TEST(UrdfRootLink, OnlyARootLinkNamedWorldIsStatic)
{
    // Builds two links and a fixed joint named after both: fixedTo("world", "base") gives the
    // joint world_base, whose connector in each link is then world_base_mc.
    const auto fixedTo = [](const std::string& parent, const std::string& child) {
        return "<link name=\"" + parent + "\"/><link name=\"" + child + "\"/><joint name=\"" +
               parent + "_" + child + "\" type=\"fixed\"><parent link=\"" + parent +
               "\"/><child link=\"" + child + "\"/></joint>";
    };
    const struct {
        std::string urdf;
        std::string root;
        // Every member of the link model named "world", printed and in order. The root ends with
        // is_dynamic: false, while as a child the same name gives the connector alone. Since the
        // lists are compared whole, a member added to the link model has to be added here.
        std::vector<std::string> worldMembers;
    } cases[]{
        {fixedTo("world", "base"),
         "world",
         {"world_base_mc is Physics3D.Charges.MateConnector\n",
          "world_base_mc.position.x: 0.0000000000\n", "world_base_mc.position.y: 0.0000000000\n",
          "world_base_mc.position.z: 0.0000000000\n", "is_dynamic: false\n"}},
        {fixedTo("base", "world"), "base", {"base_world_mc is Physics3D.Charges.MateConnector\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.urdf);
        UrdfPluginImpl impl;
        ErrorReporter reporter;
        const auto document = unboundAtExit(impl.parse(robot(c.urdf), nullptr, reporter));
        ASSERT_TRUE(document);
        const auto robotDeclaration = document->getMembers().at(0)->asModelDeclaration();
        // The robot is the document's first member and its reference_body the last member of the
        // robot, so this line also fixes that order.
        EXPECT_EQ(printed(robotDeclaration->getMembers().back()),
                  "reference_body: " + c.root + "\n");
        // The link is looked up by name because its place among the document's members depends on
        // how the names sort.
        const auto world = document->findDeclaration("world", NodeType::ModelDeclaration);
        ASSERT_TRUE(world);
        std::vector<std::string> members;
        for (const auto& member : world->asModelDeclaration()->getMembers()) {
            members.push_back(printed(member));
        }
        EXPECT_EQ(members, c.worldMembers);
    }
}

} // namespace
} // namespace velmora::Plugins::Urdf
