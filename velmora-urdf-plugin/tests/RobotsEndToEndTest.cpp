// Public robot descriptions (Debian's dart-doc) loaded end to end with their joints: a scene
// system holds the imported robot and, where the meshes are named by package, the package path
// that resolves them. Every joint of a supported type and every link arrives in the robot, and
// every mesh names an existing file inside its package or URDF folder.

#include "RobotDescriptions.h"

#include "velmora/BuiltinBundles.h"
#include "velmora/ErrorFormatter.h"
#include "velmora/Physics3D/Charges/ExternalTriMeshGeometry.h"
#include "velmora/Plugins/Urdf/UrdfPlugin.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"
#include "velmora/Visuals/Geometries/ExternalTriMeshGeometry.h"

#include <gtest/gtest.h>
#include <urdf_parser/urdf_parser.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::Plugins::Urdf {
namespace {

namespace fs = std::filesystem;
using test::robotsDirectory;

// The stream is copied whole and in binary, so the parser gets the file's bytes unchanged. A file
// that does not open gives an empty string here, not an exception.
std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One robot: its URDF below the folder, and the package its meshes name (none: relative names).
struct Robot {
    std::string urdf;
    // Empty means the scene gets no Urdf.PackagePath member.
    std::string package;
    // Serves twice: as the path of the package in the scene, and as the folder every checked mesh
    // has to lie in.
    std::string packageFolder;
    // When false, only the links and joints are compared and the mesh names are left alone.
    bool checkMeshes;
};

// Whether `path` lies in `folder`, both canonical.
bool inside(const fs::path& path, const fs::path& folder)
{
    // The folder has to exist, since canonical() throws otherwise. The path may end in names that
    // do not exist, which weakly_canonical() accepts, so a missing mesh shows up as a failed
    // expectation and not as an exception.
    const auto canonicalFolder = fs::canonical(folder);
    const auto canonicalPath = fs::weakly_canonical(path);
    // Paths are compared name by name, not as text: for the folder /r/wam, the path /r/wam2/a.stl
    // differs at the second name and is outside, though its text begins with the folder's. The
    // form with four iterators also stops at the end of a path shorter than the folder.
    const auto [end, ignored] = std::mismatch(canonicalFolder.begin(), canonicalFolder.end(),
                                              canonicalPath.begin(), canonicalPath.end());
    return end == canonicalFolder.end();
}

// The number of distinct objects among the object's entries whose type-name list holds
// `typeName` (the robot's reference body is one of its links, listed again).
std::size_t countOfType(const Core::Object& object, const std::string& typeName)
{
    std::vector<std::pair<std::string, Core::Any>> entries;
    object.extractEntriesTo(entries);
    // A set of addresses counts an object once however many entries lead to it. Without it the
    // link that is also the reference body would count twice and the comparison with the URDF's
    // links would be one too high.
    std::set<const Core::Object*> found;
    for (const auto& [name, value] : entries) {
        if (!value.isObject()) {
            continue;
        }
        const auto& types = value.asObject()->getTypeNames();
        if (std::find(types.begin(), types.end(), typeName) != types.end()) {
            found.insert(value.asObject().get());
        }
    }
    return found.size();
}

// Gathers the paths as the loaded meshes hold them, first those of the contact geometries, then
// those of the visuals. Two meshes naming one file give the path twice, which does no harm to
// checks made path by path.
std::vector<std::string> meshPaths(const Core::Object& robot)
{
    std::vector<std::string> paths;
    for (const auto& mesh :
         robot.findNestedObjectsOfType<Physics3D::Charges::ExternalTriMeshGeometry>()) {
        paths.push_back(mesh->path());
    }
    for (const auto& mesh :
         robot.findNestedObjectsOfType<Visuals::Geometries::ExternalTriMeshGeometry>()) {
        paths.push_back(mesh->path());
    }
    return paths;
}

// Each robot is read twice: by urdfdom directly, which gives the expected numbers of links and
// joints, and through a scene that imports the same file. The numbers therefore follow the
// installed descriptions and are not written down here.
TEST(RobotsEndToEnd, RealRobotsLoadWithTheirJointsLinksAndMeshes)
{
    const auto directory = robotsDirectory();
    const std::vector<Robot> robots = {
        {"urdf/KR5/KR5 sixx R650.urdf", "", "urdf/KR5", true},
        {"urdf/wam/wam.urdf", "herb_description", "urdf/wam", true},
        {"urdf/drchubo/drchubo.urdf", "drchubo", "urdf/drchubo", true},
        {"sdf/atlas/atlas_v3_no_head.urdf", "", "sdf/atlas", false},
    };
    for (const auto& robot : robots) {
        SCOPED_TRACE(robot.urdf);
        const auto urdfPath = directory / robot.urdf;
        const auto model = urdf::parseURDF(readText(urdfPath));
        // The counts below are read through this pointer, so a file that urdfdom cannot read ends
        // the test here.
        ASSERT_TRUE(model);
        const auto folder = directory / robot.packageFolder;
        // The path stands in quotes in the import, which a name such as "KR5 sixx R650.urdf" needs
        // for its spaces.
        std::string scene =
            "import \"" + urdfPath.string() + "\" as Robots.Arm\nScene is Physics3D.System:\n";
        if (!robot.package.empty()) {
            scene += "    package is Urdf.PackagePath:\n        name: \"" + robot.package +
                     "\"\n        path: \"" + folder.string() + "\"\n";
        }
        scene += "    arm is Robots.Arm\n";

        // A new context for each robot keeps the errors and registrations of one out of the next,
        // so a failure belongs to the robot named by the trace.
        Core::Api::VelmoraContext context({});
        registerBuiltinBundles(context);
        registerUrdfPlugin(context);
        const auto root = Core::Api::loadModelFromString(scene, std::nullopt, context);
        ASSERT_TRUE(root);
        // Every reported error becomes a failure of its own that does not end the test, so all the
        // messages are seen before the assertion on initialization can stop it.
        for (const auto& error : context.getErrors()) {
            ADD_FAILURE() << ErrorFormatter().format(*error);
        }
        ASSERT_TRUE(root->isInitialized());
        const auto arm = root->getDynamic("arm").asObject();
        ASSERT_TRUE(arm);
        EXPECT_EQ(countOfType(*arm, "velmora::Robotics::Links::RigidLink"), model->links_.size());
        // Hinge and fixed joints together have to make up all joints of the URDF. A prismatic
        // joint arrives as a PrismaticJoint, as the fixture test below shows, so a robot with one
        // would need that type added to the sum.
        EXPECT_EQ(countOfType(*arm, "velmora::Robotics::Joints::HingeJoint") +
                      countOfType(*arm, "velmora::Robotics::Joints::FixedJoint"),
                  model->joints_.size());
        if (robot.checkMeshes) {
            const auto paths = meshPaths(*arm);
            // The loop below checks nothing when there are no paths, so an import that lost all
            // its meshes would pass without this line.
            EXPECT_FALSE(paths.empty());
            for (const auto& path : paths) {
                EXPECT_TRUE(fs::is_regular_file(path)) << path;
                EXPECT_TRUE(inside(path, folder)) << path;
            }
        }
    }
}

// What the public robots lack: every joint kind, a joint named like a link, a massless chain on
// fixed joints, the ignored joint elements, and a package of meshes with one name that climbs
// out of it and one that leaves it through a symbolic link.
const char* const kFixture = R"(<?xml version="1.0"?>
<robot name="fixture">
  <link name="base">
    <inertial><mass value="2"/><inertia ixx="1" ixy="0" ixz="0" iyy="1" iyz="0" izz="1"/></inertial>
    <visual><geometry><mesh filename="package://kit/meshes/base.stl"/></geometry></visual>
    <collision><geometry><mesh filename="package://kit/meshes/base.stl"/></geometry></collision>
  </link>
  <link name="slider">
    <inertial><mass value="1"/><inertia ixx="1" ixy="0" ixz="0" iyy="1" iyz="0" izz="1"/></inertial>
    <visual><geometry><mesh filename="package://kit/../outside.stl"/></geometry></visual>
  </link>
  <link name="elbow">
    <inertial><mass value="1"/><inertia ixx="1" ixy="0" ixz="0" iyy="1" iyz="0" izz="1"/></inertial>
    <collision><geometry><mesh filename="package://kit/escape/outside.stl"/></geometry></collision>
  </link>
  <link name="wheel">
    <inertial><mass value="1"/><inertia ixx="1" ixy="0" ixz="0" iyy="1" iyz="0" izz="1"/></inertial>
  </link>
  <link name="floater"/>
  <link name="glider"/>
  <link name="plate"/>
  <link name="camera"/>
  <joint name="slide" type="prismatic">
    <parent link="base"/><child link="slider"/><axis xyz="1 0 0"/>
    <limit lower="0" upper="0.5" effort="20" velocity="1"/>
    <dynamics damping="0.1" friction="0.2"/>
    <safety_controller soft_lower_limit="0.01" soft_upper_limit="0.49" k_position="10" k_velocity="1"/>
  </joint>
  <joint name="elbow" type="revolute">
    <parent link="slider"/><child link="elbow"/><origin xyz="0 0 0.3" rpy="0 0 0"/>
    <axis xyz="0 1 0"/><limit lower="-1" upper="1" effort="5" velocity="1"/>
    <calibration rising="0.1"/>
  </joint>
  <joint name="spin" type="continuous">
    <parent link="elbow"/><child link="wheel"/><axis xyz="0 0 1"/>
    <limit effort="3" velocity="4"/>
    <mimic joint="elbow" multiplier="2" offset="0"/>
  </joint>
  <joint name="free" type="floating"><parent link="base"/><child link="floater"/></joint>
  <joint name="glide" type="planar">
    <parent link="base"/><child link="glider"/><axis xyz="0 0 1"/>
  </joint>
  <joint name="mount" type="fixed">
    <parent link="base"/><child link="plate"/><origin xyz="0 0 0.1" rpy="0 0 0"/>
  </joint>
  <joint name="lens" type="fixed"><parent link="plate"/><child link="camera"/></joint>
</robot>
)";

// A folder of its own for the running test, removed with the object.
class Folder {
public:
    // The object's address goes into the name, so two folders alive at once in one process differ.
    // A later run may get the same address again, which is why whatever stands at the path is
    // removed before the folder is made.
    Folder()
        : m_path(fs::temp_directory_path() /
                 ("velmora-urdf-fixture-" + std::to_string(reinterpret_cast<std::uintptr_t>(this))))
    {
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    // remove_all() deletes a symbolic link itself and does not follow it, so the link the fixture
    // makes back to this very folder does not lead the removal in a circle.
    ~Folder() { fs::remove_all(m_path); }
    // A copy would hold the same path, and the first of the two destroyed would delete the folder
    // under the other.
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // The name may hold subfolders, as in "kit/meshes/base.stl", which are made first because
    // ofstream makes none. The stream is a temporary, so the file is flushed and closed before its
    // path is returned.
    fs::path write(const std::string& name, const std::string& text) const
    {
        const auto file = m_path / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

TEST(RobotsEndToEnd, AFixtureWithEveryJointKindAndAPackageOfMeshes)
{
    const Folder folder;
    const auto urdfPath = folder.write("fixture.urdf", kFixture);
    folder.write("kit/meshes/base.stl", "solid base\nendsolid base\n");
    // The file exists beside the package, so the two names that lead to it fail for leaving the
    // package and not for a missing file.
    folder.write("outside.stl", "solid outside\nendsolid outside\n");
    // The link kit/escape points to the folder above kit, so kit/escape/outside.stl reads as a
    // name inside the package but reaches the file outside it. The folder kit has to exist by now;
    // writing base.stl made it.
    fs::create_directory_symlink(folder.path(), folder.path() / "kit" / "escape");
    const auto kit = (folder.path() / "kit").string();
    const auto scene = "import \"" + urdfPath.string() +
                       "\" as Robots.Fixture\nScene is Physics3D.System:\n"
                       "    kit is Urdf.PackagePath:\n        name: \"kit\"\n        path: \"" +
                       kit + "\"\n    robot is Robots.Fixture\n";

    Core::Api::VelmoraContext context({});
    registerBuiltinBundles(context);
    registerUrdfPlugin(context);
    const auto root = Core::Api::loadModelFromString(scene, std::nullopt, context);
    ASSERT_TRUE(root);
    std::vector<std::string> errors;
    for (const auto& error : context.getErrors()) {
        errors.push_back(ErrorFormatter().format(*error));
    }
    // The whole list is compared, so these two errors are the only ones allowed: the floating and
    // planar joints and the calibration, mimic, dynamics and safety_controller elements must load
    // without a report. The error of elbow comes before that of slider, though the file lists
    // slider first.
    EXPECT_EQ(errors,
              (std::vector<std::string>{
                  "urdf:0:0 Mesh path package://kit/escape/outside.stl of package kit leads "
                  "outside " +
                      kit,
                  "urdf:0:0 Mesh path package://kit/../outside.stl of package kit leads outside " +
                      kit}));
    const auto robot = root->getDynamic("robot").asObject();
    ASSERT_TRUE(robot);
    // All eight links arrive, also floater and glider, whose joints are counted in none of the
    // lines below.
    EXPECT_EQ(countOfType(*robot, "velmora::Robotics::Links::RigidLink"), 8u);
    EXPECT_EQ(countOfType(*robot, "velmora::Robotics::Joints::PrismaticJoint"), 1u);
    // The revolute joint elbow and the continuous joint spin both become hinges.
    EXPECT_EQ(countOfType(*robot, "velmora::Robotics::Joints::HingeJoint"), 2u);
    EXPECT_EQ(countOfType(*robot, "velmora::Robotics::Joints::FixedJoint"), 2u);
    // A link and a joint are both called elbow. The link keeps the plain name, by which its
    // contact geometry is read below, and the joint is found as "Joint elbow".
    EXPECT_TRUE(robot->resolveObjectPath("Joint elbow"));
    // The fixed joints mount and lens chain base, plate and camera into one group, and its single
    // lock is named after all three links from the group's root outwards.
    EXPECT_TRUE(robot->resolveObjectPath("base_plate_camera_kinematic_lock"));
    EXPECT_EQ(robot->resolveObjectPath("base.visual")->getDynamic("path"),
              Core::Any(kit + "/meshes/base.stl"));
    EXPECT_EQ(robot->resolveObjectPath("base.contact_geometry")->getDynamic("path"),
              Core::Any(kit + "/meshes/base.stl"));
    // A refused name stays in the mesh just as the URDF wrote it and is not turned into a path.
    EXPECT_EQ(robot->resolveObjectPath("slider.visual")->getDynamic("path"),
              Core::Any("package://kit/../outside.stl"));
    EXPECT_EQ(robot->resolveObjectPath("elbow.contact_geometry")->getDynamic("path"),
              Core::Any("package://kit/escape/outside.stl"));
}

} // namespace
} // namespace velmora::Plugins::Urdf
