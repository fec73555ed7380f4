// Robot joints imported from URDF: each revolute or prismatic joint's limits become the range of
// its own engine hinge or prismatic, a continuous joint turns without bounds, and nothing is
// reported; a flexible joint's drive train left at its defaults joins nothing. Names with dots
// of their own, from a URDF or from model text, keep every engine body and joint a key of its own.

#include "MapperFixture.h"
#include "RobotDescriptions.h"
#include "TempTree.h"
#include "velmora/BuiltinBundles.h"
#include "velmora/ErrorFormatter.h"
#include "velmora/LogCapture.h"
#include "velmora/Plugins/Urdf/UrdfPlugin.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <gtest/gtest.h>
#include <urdf_parser/urdf_parser.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

constexpr double unbounded = std::numeric_limits<double>::infinity();

const char* const urdfArm = R"(<?xml version="1.0"?>
<robot name="arm">
  <link name="base">
    <inertial><mass value="2"/><inertia ixx="1" ixy="0" ixz="0" iyy="1" iyz="0" izz="1"/></inertial>
  </link>
  <link name="upper">
    <inertial><mass value="1"/><inertia ixx="1" ixy="0" ixz="0" iyy="1" iyz="0" izz="1"/></inertial>
  </link>
  <link name="lower">
    <inertial><mass value="1"/><inertia ixx="1" ixy="0" ixz="0" iyy="1" iyz="0" izz="1"/></inertial>
  </link>
  <link name="tool">
    <inertial><mass value="1"/><inertia ixx="1" ixy="0" ixz="0" iyy="1" iyz="0" izz="1"/></inertial>
  </link>
  <joint name="shoulder" type="revolute">
    <parent link="base"/><child link="upper"/><axis xyz="0 0 1"/>
    <limit lower="-1.57" upper="1.57" effort="10" velocity="1"/>
  </joint>
  <joint name="wrist" type="continuous">
    <parent link="upper"/><child link="lower"/><axis xyz="0 1 0"/>
    <limit effort="5" velocity="1"/>
  </joint>
  <joint name="slide" type="prismatic">
    <parent link="lower"/><child link="tool"/><axis xyz="1 0 0"/>
    <limit lower="0" upper="0.3" effort="20" velocity="1"/>
  </joint>
</robot>
)";

class MapRobotJointsTest : public test::MapperFixture {
protected:
    // The root of a scene that imports the URDF file as Robots.Arm (with a package path when
    // `package` names one) and holds it as `arm`; every load error fails the test.
    std::shared_ptr<velmora::Core::Object> loadRobot(const std::filesystem::path& urdf,
                                                     const std::string& package = "",
                                                     const std::string& packageFolder = "")
    {
        std::string scene =
            "import \"" + urdf.string() + "\" as Robots.Arm\nScene is Physics3D.System:\n";
        if (!package.empty()) {
            scene += "    package is Urdf.PackagePath:\n        name: \"" + package +
                     "\"\n        path: \"" + packageFolder + "\"\n";
        }
        scene += "    arm is Robots.Arm\n";
        auto& context = m_contexts.emplace_back(std::vector<std::string>{});
        velmora::registerBuiltinBundles(context);
        velmora::Plugins::Urdf::registerUrdfPlugin(context);
        const auto root = velmora::Core::Api::loadModelFromString(scene, std::nullopt, context);
        for (const auto& error : context.getErrors()) {
            ADD_FAILURE() << velmora::ErrorFormatter().format(*error);
        }
        return root;
    }

    // The engine joint of a robot joint: the mate of the joint's own assembly.
    static kvo::Constraint1DOF* robotJoint(const kvoSDK::Assembly& assembly,
                                           const std::string& joint)
    {
        const kvoSDK::Assembly* own = assembly.getAssembly(kvo::Name(joint), true);
        return own ? dynamic_cast<kvo::Constraint1DOF*>(own->getConstraint(kvo::Name("mate")))
                   : nullptr;
    }

private:
    std::list<velmora::Core::Api::VelmoraContext> m_contexts;
};

TEST_F(MapRobotJointsTest, AJointsLimitsBecomeTheRangeOfItsOwnJoint)
{
    const velmora::test::TempTree folder;
    const auto assembly = mapper.mapObject(loadRobot(folder.write("arm.urdf", urdfArm)));
    EXPECT_EQ(errors(), std::vector<std::string>{});
    struct Case {
        const char* joint;
        kvo::RangeReal range;
        kvo::Dof::Kind kind;
    };
    const Case cases[] = {
        {"shoulder", {-1.57, 1.57}, kvo::Dof::ROTATIONAL},
        {"wrist", {-unbounded, unbounded}, kvo::Dof::ROTATIONAL},
        {"slide", {0.0, 0.3}, kvo::Dof::TRANSLATIONAL},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.joint);
        const auto* joint = robotJoint(*assembly, row.joint);
        ASSERT_NE(joint, nullptr);
        const auto* range = joint->getRange1D();
        // Named by the range's engine path, by which the signal listeners find it.
        EXPECT_EQ(range->getName().str(), std::string("arm.") + row.joint + ".range");
        EXPECT_TRUE(range->getEnable());
        EXPECT_EQ(range->getRange(), row.range);
        EXPECT_EQ(range->getDof().kind, row.kind);
        EXPECT_EQ(joint->getNumSecondaryConstraints(), 0u);
        // The range is the robot joint's own hinge's: no joint of its own is made.
        EXPECT_EQ(joint->getForceRange(0), kvo::RangeReal(-unbounded, unbounded));
        EXPECT_EQ(assembly->getAssembly(kvo::Name(row.joint), true)->getConstraints().size(), 1u);
    }
}

// Every revolute joint of the public robot descriptions limits its engine hinge to its URDF
// limits.
TEST_F(MapRobotJointsTest, PublicRobotsHaveTheirLimitsOnTheirHinges)
{
    struct Robot {
        std::string urdf;
        std::string package;
        std::string packageFolder;
    };
    const Robot robots[] = {
        {"urdf/KR5/KR5 sixx R650.urdf", "", ""},
        {"urdf/wam/wam.urdf", "herb_description", "urdf/wam"},
    };
    const auto directory = velmora::Plugins::Urdf::test::robotsDirectory();
    for (const auto& robot : robots) {
        SCOPED_TRACE(robot.urdf);
        std::ifstream in(directory / robot.urdf);
        std::ostringstream text;
        text << in.rdbuf();
        const auto model = urdf::parseURDF(text.str());
        ASSERT_TRUE(model);
        VelmoraToKvoMapper robotMapper(simulation.get(), "model.velmora");
        const auto assembly = robotMapper.mapObject(
            loadRobot(directory / robot.urdf, robot.package,
                      robot.package.empty() ? "" : (directory / robot.packageFolder).string()));
        EXPECT_EQ(errorsOf(robotMapper), std::vector<std::string>{});
        std::size_t revolute = 0;
        for (const auto& [name, joint] : model->joints_) {
            if (joint->type != urdf::Joint::REVOLUTE) {
                continue;
            }
            SCOPED_TRACE(name);
            ++revolute;
            const auto* hinge = dynamic_cast<kvo::Hinge*>(robotJoint(*assembly, name));
            ASSERT_NE(hinge, nullptr);
            EXPECT_EQ(hinge->getRange1D()->getRange(),
                      kvo::RangeReal(joint->limits->lower, joint->limits->upper));
        }
        EXPECT_GT(revolute, 0u);
    }
}

// A flexible joint left at its defaults: its drive train's gear has no shafts (error 2 at the
// bundle's gear) and its actuator no hinge; the joint's hinge and range have no connectors
// (error 2 each, the range on a hinge of its own).
TEST_F(MapRobotJointsTest, AFlexibleJointLeftAtItsDefaultsJoinsNothing)
{
    velmora::log::LogCapture capture(spdlog::level::err);
    mapper.mapObject(scenes.load(
        "Scene is Physics3D.System:\n    joint is Robotics.Joints.FlexibleTorqueJoint\n"));
    EXPECT_EQ(capture.texts(),
              std::vector<std::string>{
                  "Missing interaction for actuator: Scene.joint.drive_train.hinge_actuator"});
    const std::string joints = VELMORA_BUNDLE_Robotics_MODEL_DIR "/Joints/";
    const std::string missing =
        ":5 Interaction must have at least one mateconnector belonging to a RigidBody";
    EXPECT_EQ(errors(), (std::vector<std::string>{joints + "FlexibleJoints.velmora:6" + missing,
                                                  joints + "Joints.velmora:21" + missing,
                                                  joints + "Joints.velmora:22" + missing}));
}

const char* const urdfDotted = R"(<?xml version="1.0"?>
<robot name="dotted">
  <link name="c.x">
    <inertial><mass value="1"/><inertia ixx="1" ixy="0" ixz="0" iyy="1" iyz="0" izz="1"/></inertial>
  </link>
  <link name="x">
    <inertial><mass value="1"/><inertia ixx="1" ixy="0" ixz="0" iyy="1" iyz="0" izz="1"/></inertial>
  </link>
  <link name="link_1.001">
    <inertial><mass value="1"/><inertia ixx="1" ixy="0" ixz="0" iyy="1" iyz="0" izz="1"/></inertial>
  </link>
  <joint name="a" type="continuous">
    <parent link="c.x"/><child link="x"/><axis xyz="0 0 1"/>
  </joint>
  <joint name="a.b" type="continuous">
    <parent link="x"/><child link="link_1.001"/><axis xyz="0 0 1"/>
  </joint>
  <link name="l3">
    <inertial><mass value="1"/><inertia ixx="1" ixy="0" ixz="0" iyy="1" iyz="0" izz="1"/></inertial>
  </link>
  <joint name="a.mate" type="continuous">
    <parent link="link_1.001"/><child link="l3"/><axis xyz="0 1 0"/>
  </joint>
</robot>
)";

// A body of a 0.1 m box of water, so that the engine has mass properties from its shape.
std::string waterBox(const std::string& name, const std::string& indent)
{
    return indent + name + " is Physics3D.Bodies.RigidBody:\n" + indent +
           "    shape is Physics3D.Charges.Box:\n" + indent +
           "        size: Math.Vec3.from_xyz(0.1, 0.1, 0.1)\n";
}

template <typename T>
std::vector<std::string> sortedKeys(const kvoSDK::Assembly& assembly)
{
    std::vector<std::string> keys;
    for (const auto& entry : assembly.getKeyed<T>()) {
        keys.push_back(entry.key);
        EXPECT_EQ(assembly.findNamed<T>(kvo::Name(entry.key), true).size(), 1u) << entry.key;
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

TEST_F(MapRobotJointsTest, NoTwoBodiesOrJointsShareAKey)
{
    const velmora::test::TempTree folder;
    struct Case {
        const char* what;
        std::shared_ptr<velmora::Core::Object> root;
        std::vector<std::string> bodies;
        std::vector<std::string> joints;
    };
    const Case cases[] = {
        {"a body a.b beside a body b",
         scenes.load("Scene is Physics3D.System:\n" + waterBox("`a.b`", "    ") +
                     waterBox("b", "    ")),
         {"`a.b`", "b"},
         {}},
        {"a system `a.b` beside a system a, each body reached by its own path",
         scenes.load("Sub is Physics3D.System:\n" + waterBox("b", "    ") +
                     "Scene is Physics3D.System:\n    a is Sub\n    `a.b` is Sub\n"
                     "    a.b.is_dynamic: false\n    `a.b`.b.is_dynamic: true\n"),
         {"`a.b`.b", "a.b"},
         {}},
        {"links c.x and x, joints a, a.b and a.mate (the hinge of a is a.mate) of a URDF",
         loadRobot(folder.write("dotted.urdf", urdfDotted)),
         {"arm.`c.x`", "arm.`link_1.001`", "arm.l3", "arm.x"},
         {"arm.`a.b`.mate", "arm.`a.mate`.mate", "arm.a.mate"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        VelmoraToKvoMapper own(simulation.get(), "model.velmora");
        const auto assembly = own.mapObject(test.root);
        EXPECT_EQ(errorsOf(own), std::vector<std::string>{});
        ASSERT_TRUE(assembly);
        EXPECT_EQ(sortedKeys<kvo::RigidBody>(*assembly), test.bodies);
        EXPECT_EQ(sortedKeys<kvo::Constraint>(*assembly), test.joints);
    }
}

} // namespace
} // namespace kvovelmora
