#pragma once

// The public robot descriptions (Debian's dart-doc) as scenes that import them, and what their
// mapping must give: every link an engine body, collision meshes triangle meshes, every joint an
// engine joint between two of those bodies.

#include "RobotDescriptions.h"
#include "kvo/Constraint.h"
#include "kvoCollide/Shape.h"
#include "kvoSDK/Assembly.h"
#include "kvovelmora/VelmoraToKvoMapper.h"
#include "velmora/Robotics/Links/RigidLink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvovelmora::test {

struct PublicRobot {
    std::string urdf;
    // The package the description's meshes are named by, and its folder; empty for none.
    std::string package;
    std::string packageFolder;
};

inline const std::vector<PublicRobot>& publicRobots()
{
    static const std::vector<PublicRobot> robots{
        {"urdf/KR5/KR5 sixx R650.urdf", "", ""},
        {"urdf/wam/wam.urdf", "herb_description", "urdf/wam"},
        {"urdf/drchubo/drchubo.urdf", "drchubo", "urdf/drchubo"},
        {"sdf/atlas/atlas_v3_no_head.urdf", "", ""},
    };
    return robots;
}

// A system "Scene" holding the robot as "arm", with the package path its meshes need.
inline std::string publicRobotScene(const PublicRobot& robot)
{
    const auto directory = velmora::Plugins::Urdf::test::robotsDirectory();
    std::string scene = "import \"" + (directory / robot.urdf).string() +
                        "\" as Robots.Arm\nScene is Physics3D.System:\n";
    if (!robot.package.empty()) {
        scene += "    package is Urdf.PackagePath:\n        name: \"" + robot.package +
                 "\"\n        path: \"" + (directory / robot.packageFolder).string() + "\"\n";
    }
    return scene + "    arm is Robots.Arm\n";
}

// The joints of an assembly and of the assemblies in it.
inline void collectRobotJoints(const kvoSDK::Assembly& assembly,
                               std::vector<const kvo::Constraint*>& joints)
{
    for (const auto& joint : assembly.getConstraints()) {
        joints.push_back(joint.get());
    }
    for (const auto& child : assembly.getAssemblies()) {
        collectRobotJoints(*child, joints);
    }
}

// Every link of the tree has an engine body, the bodies of the assembly's sub-assemblies have
// shapes, triangle meshes among them, and the links are a tree of joints, each between two
// bodies.
inline void expectRobotMapped(const VelmoraToKvoMapper& mapper, const velmora::Core::Object& root,
                              const kvoSDK::Assembly& assembly)
{
    const auto links = root.findNestedObjectsOfType<velmora::Robotics::Links::RigidLink>();
    std::size_t mapped = 0;
    for (const auto& link : links) {
        mapped += mapper.lookupKvoRigidBody(link) ? 1 : 0;
    }
    EXPECT_GT(links.size(), 0u);
    EXPECT_EQ(mapped, links.size());
    std::size_t meshes = 0;
    for (const auto& sub : assembly.getAssemblies()) {
        for (const auto& body : sub->getRigidBodies()) {
            for (const auto& geometry : body->getGeometries()) {
                ASSERT_NE(geometry->getShape(), nullptr) << body->getName().str();
                meshes += geometry->getShape()->getType() == kvoCollide::Shape::TRIMESH;
            }
        }
    }
    EXPECT_GT(meshes, 0u);
    std::vector<const kvo::Constraint*> joints;
    collectRobotJoints(assembly, joints);
    EXPECT_EQ(joints.size() + 1, links.size());
    for (const auto* joint : joints) {
        EXPECT_NE(joint->getBodyAt(0), nullptr) << joint->getName().str();
        EXPECT_NE(joint->getBodyAt(1), nullptr) << joint->getName().str();
    }
}

} // namespace kvovelmora::test
