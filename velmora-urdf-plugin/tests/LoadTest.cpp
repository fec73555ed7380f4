/*
 * Loads URDF files through a scene that imports them and checks the evaluated objects, not the
 * printed model. The helpers read these objects by dotted paths: field walks to an object, real
 * reads a number from the object that field finds, and lastType names an object's type. Each test
 * writes its file to a temporary directory before the scene loads it, then looks at the scene's
 * errors.
 */
#include "UrdfScene.h"
#include "UrdfTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::Plugins::Urdf {
namespace {

using namespace test;

// Looks up one part of the path after the other and returns the object at its end, or null when
// the start is null or a part holds no object.
std::shared_ptr<Core::Object> field(const std::shared_ptr<Core::Object>& object,
                                    const std::string& path)
{
    auto current = object;
    std::size_t start = 0;
    while (current) {
        const auto dot = path.find('.', start);
        // On the last part `dot` is npos and substr cuts the count at the end of the text. For
        // "a.b" the rounds read "a" (start 0, dot 1) and "b" (start 2, no dot).
        const auto value = current->getDynamic(path.substr(start, dot - start));
        if (dot == std::string::npos) {
            return value.isObject() ? value.asObject() : nullptr;
        }
        current = value.isObject() ? value.asObject() : nullptr;
        start = dot + 1;
    }
    return nullptr;
}

// Splits at the last dot: "inertia.tensor.e01" reads e01 from the object at "inertia.tensor". A
// missing owner is a recorded failure, so the 0 returned then cannot pass for a real value.
double real(const std::shared_ptr<Core::Object>& object, const std::string& path)
{
    const auto dot = path.rfind('.');
    const auto owner = dot == std::string::npos ? object : field(object, path.substr(0, dot));
    EXPECT_TRUE(owner) << path;
    return owner ? owner->getDynamic(path.substr(dot + 1)).asReal() : 0;
}

std::string lastType(const std::shared_ptr<Core::Object>& object)
{
    return object ? object->getTypeNames().back() : "<none>";
}

// Every kind of geometry and the mass properties reach the evaluated links.
TEST(UrdfLoad, ASceneImportingARobotEvaluatesItsLinks)
{
    TestDirectory directory;
    const auto urdf = directory.write(
        "robots/arm.urdf",
        robot("<link name=\"base\"><inertial><origin xyz=\"0 0 0.1\"/><mass value=\"2\"/>"
              "<inertia ixx=\"0.1\" ixy=\"0.01\" ixz=\"0\" iyy=\"0.2\" iyz=\"0\" izz=\"0.3\"/>"
              "</inertial><collision><geometry><box size=\"1 1 0.2\"/></geometry></collision>"
              "<visual><geometry><sphere radius=\"0.5\"/></geometry></visual></link>"
              "<link name=\"tip\"><collision><geometry><cylinder radius=\"0.1\" length=\"0.4\"/>"
              "</geometry></collision><visual><geometry><mesh filename=\"meshes/tip.stl\"/>"
              "</geometry></visual></link>"
              "<joint name=\"j1\" type=\"fixed\"><parent link=\"base\"/><child link=\"tip\"/>"
              "</joint>"));
    UrdfScene scene;
    const auto arm = scene.load(urdf);
    // Compared before the check of `arm`, so a failed load shows its messages. No file is written
    // for meshes/tip.stl, and still no error is expected.
    EXPECT_EQ(scene.errors(), std::vector<std::string>{});
    ASSERT_TRUE(arm);
    EXPECT_EQ(lastType(arm), "velmora::Robotics::Robots::Robot");
    const auto base = field(arm, "base");
    EXPECT_EQ(lastType(base), "velmora::Robotics::Links::RigidLink");
    EXPECT_EQ(real(base, "inertia.mass"), 2.0);
    EXPECT_EQ(real(base, "inertia.tensor.e01"), 0.01);
    EXPECT_EQ(real(base, "inertia.tensor.e10"), 0.01);
    EXPECT_EQ(real(base, "kinematics.local_cm_transform.position.z"), 0.1);
    EXPECT_EQ(lastType(field(base, "contact_geometry")), "velmora::Physics3D::Charges::Box");
    EXPECT_EQ(real(base, "contact_geometry.size.z"), 0.2);
    EXPECT_EQ(lastType(field(base, "visual")), "velmora::Visuals::Geometries::Sphere");
    const auto tip = field(arm, "tip");
    EXPECT_EQ(lastType(field(tip, "contact_geometry")), "velmora::Physics3D::Charges::Cylinder");
    EXPECT_EQ(real(tip, "contact_geometry.height"), 0.4);
    const auto mesh = field(tip, "visual");
    EXPECT_EQ(lastType(mesh), "velmora::Visuals::Geometries::ExternalTriMeshGeometry");
    ASSERT_TRUE(mesh);
    // The directory is made canonical because the mesh path is; a temporary directory reached
    // through a symbolic link would differ otherwise.
    EXPECT_EQ(mesh->getDynamic("path").asString(),
              (std::filesystem::canonical(directory.path()) / "robots/meshes/tip.stl").string());
}

// A rejected file is 10024 at the import's path token of the importing text.
TEST(UrdfLoad, ARejectedFileIsReportedAtTheImport)
{
    TestDirectory directory;
    // The link is never closed. The robot tag takes 18 characters and the link tag 15, so the
    // wrong end tag starts at column 34, the column in the expected message.
    const auto urdf = directory.write("arm.urdf", "<robot name=\"arm\"><link name=\"a\"></robot>");
    UrdfScene scene;
    scene.load(urdf);
    const auto errors = scene.errors();
    ASSERT_FALSE(errors.empty());
    // Column 8 is where the path begins behind "import " in the importing text.
    EXPECT_EQ(errors[0], "<no file>:1:8 Invalid URDF file " + urdf.string() +
                             ": Error reading end tag. (line 1, column 34)");
}

} // namespace
} // namespace velmora::Plugins::Urdf
