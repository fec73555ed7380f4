// Names with dots, as exported robots write them ("link_1.001"): each link and joint becomes the
// member of its whole name, and what the URDF says of a joint reaches that joint, also where the
// name reads like the path to a member of another link or joint (a joint a.mate beside the joint
// a, whose hinge is a.mate).

#include "UrdfScene.h"
#include "UrdfTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace velmora::Plugins::Urdf {
namespace {

using namespace test;

// A link with unit mass and a unit diagonal inertia. The name goes into the XML as it is, so it
// must not hold characters that need escaping there.
std::string linkWithMass(const std::string& name)
{
    return "<link name=\"" + name +
           "\"><inertial><mass value=\"1\"/><inertia ixx=\"1\" ixy=\"0\" ixz=\"0\" iyy=\"1\" "
           "iyz=\"0\" izz=\"1\"/></inertial></link>";
}

// A revolute joint whose range starts at `start`.
std::string revolute(const std::string& name, const std::string& parent, const std::string& child,
                     const std::string& start)
{
    // The upper limit is fixed at 2, so `start` has to lie below it. The effort of 5 is what the
    // test later expects as the actuator's max_effort.
    return "<joint name=\"" + name + "\" type=\"revolute\"><parent link=\"" + parent +
           "\"/><child link=\"" + child + "\"/><axis xyz=\"0 0 1\"/><limit lower=\"" + start +
           "\" upper=\"2\" effort=\"5\" velocity=\"1\"/></joint>";
}

// Passes the name on whole, without splitting it at dots, and gives null when the value found is
// not an object, so that callers can assert on the result.
std::shared_ptr<Core::Object> member(const Core::Object& owner, const std::string& name)
{
    const auto value = owner.getDynamic(name);
    return value.isObject() ? value.asObject() : nullptr;
}

// What the test expects of one joint: rangeStart is the number form of the `start` text given to
// revolute.
struct Joint {
    std::string name;
    double rangeStart;
};

// One robot and the members expected of it. `links` and `joints` must list each link and joint of
// `urdf` once, since their sizes give the number of distinct objects expected.
struct DottedCase {
    const char* what;
    std::string urdf;
    std::vector<std::string> links;
    std::vector<Joint> joints;
};

TEST(UrdfDottedNames, LinksAndJointsKeepTheirWholeNames)
{
    // Joints that share a robot have different range starts, so a limit that lands on the wrong
    // joint shows up as a wrong number. In "joints a and a.mate", a must start at -1 and a.mate at
    // -0.5. The a.range.start case puts the longer name first, so that a name reading like a path
    // into joint a comes before a itself.
    const std::vector<DottedCase> cases = {
        {"a joint a.b",
         linkWithMass("l1") + linkWithMass("l2") + revolute("a.b", "l1", "l2", "-1"),
         {"l1", "l2"},
         {{"a.b", -1.0}}},
        {"joints j and j.1",
         linkWithMass("l1") + linkWithMass("l2") + linkWithMass("l3") +
             revolute("j", "l1", "l2", "-1") + revolute("j.1", "l2", "l3", "-0.5"),
         {"l1", "l2", "l3"},
         {{"j", -1.0}, {"j.1", -0.5}}},
        {"a link c.x beside a link x",
         linkWithMass("c.x") + linkWithMass("x") + revolute("j", "c.x", "x", "-0.25"),
         {"c.x", "x"},
         {{"j", -0.25}}},
        {"exported names",
         linkWithMass("base_link") + linkWithMass("link_1.001") + linkWithMass("link_2.001") +
             revolute("joint_1.001", "base_link", "link_1.001", "-1.5") +
             revolute("joint_2.001", "link_1.001", "link_2.001", "-0.75"),
         {"base_link", "link_1.001", "link_2.001"},
         {{"joint_1.001", -1.5}, {"joint_2.001", -0.75}}},
        {"joints a and a.mate",
         linkWithMass("l1") + linkWithMass("l2") + linkWithMass("l3") +
             revolute("a", "l1", "l2", "-1") + revolute("a.mate", "l2", "l3", "-0.5"),
         {"l1", "l2", "l3"},
         {{"a", -1.0}, {"a.mate", -0.5}}},
        {"joints a and a.range.start, the second first",
         linkWithMass("l1") + linkWithMass("l2") + linkWithMass("l3") +
             revolute("a.range.start", "l1", "l2", "-1") + revolute("a", "l2", "l3", "-0.5"),
         {"l1", "l2", "l3"},
         {{"a.range.start", -1.0}, {"a", -0.5}}},
        {"joints a, a.links and a.actuator.max_effort",
         linkWithMass("l1") + linkWithMass("l2") + linkWithMass("l3") + linkWithMass("l4") +
             revolute("a", "l1", "l2", "-1") + revolute("a.links", "l2", "l3", "-0.5") +
             revolute("a.actuator.max_effort", "l3", "l4", "-0.25"),
         {"l1", "l2", "l3", "l4"},
         {{"a", -1.0}, {"a.links", -0.5}, {"a.actuator.max_effort", -0.25}}},
        {"a link l1 and a joint l1.inertia",
         linkWithMass("l1") + linkWithMass("l2") + linkWithMass("l3") +
             revolute("l1.inertia", "l1", "l2", "-1") + revolute("j", "l2", "l3", "-0.5"),
         {"l1", "l2", "l3"},
         {{"l1.inertia", -1.0}, {"j", -0.5}}},
    };
    // Every case gets its own directory and scene, so equal names such as l1 or j in different
    // cases cannot meet.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        TestDirectory directory;
        const auto urdf = directory.write("dotted.urdf", robot(test.urdf));
        UrdfScene scene;
        const auto arm = scene.load(urdf);
        // Compared with an empty list instead of testing for emptiness, so a failure prints the
        // messages. It comes before the assertion on `arm`, which would end the test without
        // showing why loading failed.
        EXPECT_EQ(scene.errors(), std::vector<std::string>{});
        ASSERT_TRUE(arm);
        // Collects object addresses: two names that lead to the same object add only one entry.
        std::set<const Core::Object*> distinct;
        for (const auto& name : test.links) {
            const auto link = member(*arm, name);
            // A failed ASSERT leaves the whole test, so the cases after this one do not run.
            ASSERT_TRUE(link) << name;
            // Checks the type as well, since in the last case a joint named l1.inertia reads like
            // a path into the link l1.
            EXPECT_EQ(link->getTypeNames().back(), "velmora::Robotics::Links::RigidLink") << name;
            distinct.insert(link.get());
        }
        for (const auto& joint : test.joints) {
            const auto made = member(*arm, joint.name);
            ASSERT_TRUE(made) << joint.name;
            distinct.insert(made.get());
            // The range is looked up on the joint object already found, and not through a longer
            // dotted path from the robot, which could be read as another joint's name.
            const auto range = member(*made, "range");
            ASSERT_TRUE(range) << joint.name;
            EXPECT_DOUBLE_EQ(range->getDynamic("start").asReal(), joint.rangeStart) << joint.name;
            const auto actuator = member(*made, "actuator");
            ASSERT_TRUE(actuator) << joint.name;
            // Each joint is written with effort 5, also the one named a.actuator.max_effort, whose
            // name reads like the path to this very value on joint a.
            EXPECT_DOUBLE_EQ(actuator->getDynamic("max_effort").asReal(), 5.0) << joint.name;
        }
        // Links and joints are counted together, so a joint that resolves to a link's object is
        // caught too. For joints a and a.mate that makes 3 links + 2 joints = 5 objects.
        EXPECT_EQ(distinct.size(), test.links.size() + test.joints.size());
    }
}

} // namespace
} // namespace velmora::Plugins::Urdf
