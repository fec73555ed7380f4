#include "RobotDescriptions.h"
#include "UrdfPluginImpl.h"
#include "UrdfScene.h"
#include "UrdfTestSupport.h"

#include "velmora/ErrorFormatter.h"
#include "velmora/ErrorReporter.h"
#include "velmora/LogCapture.h"
#include "velmora/StringParameterError.h"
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

struct MeshCase {
    const char* name;
    std::string fileName;
    std::string path; // "$" stands for the URDF's canonical directory; empty: rejected
};

// Written "path" of a visual mesh named `fileName`, or the reason of the rejection.
std::string meshPath(UrdfPluginImpl& impl, const std::string& fileName, const ImportPtr& import)
{
    ErrorReporter reporter;
    const auto document =
        unboundAtExit(impl.parse(robot("<link name=\"l\"><visual><geometry><mesh filename=\"" +
                                       fileName + "\"/></geometry></visual></link>"),
                                 import, reporter));
    if (!document) {
        const auto error =
            std::dynamic_pointer_cast<StringParameterError>(reporter.getErrors().at(0));
        return "rejected: " + error->getParameter();
    }
    const auto text = printed(document);
    const auto start = text.find("path: ") + 6;
    return text.substr(start, text.find('\n', start) - start);
}

// The path written, or, for an empty expected path, a rejection of the link's mesh that says
// `reason`.
void expectWritten(const std::string& written, const std::string& path, const fs::path& urdf,
                   const std::string& reason)
{
    if (path.empty()) {
        EXPECT_TRUE(written.starts_with("rejected: " + urdf.string() + ": link l: the mesh "))
            << written.substr(0, 200);
        EXPECT_NE(written.find(reason), std::string::npos) << written.substr(0, 200);
    } else {
        EXPECT_EQ(written, path);
    }
}

// Relative names resolve inside the URDF's own directory, judged on canonical paths; every
// other name stays as written.
TEST(UrdfMeshPaths, RelativeNamesResolveInsideTheUrdfsDirectory)
{
    TestDirectory directory;
    const auto urdf = directory.write("robots/arm/arm.urdf", "");
    directory.write("robots/arm/meshes/a.stl", "");
    directory.write("robots/other/b.stl", "");
    fs::create_directory_symlink(directory.path() / "robots/other",
                                 directory.path() / "robots/arm/outside");
    fs::create_directory_symlink(directory.path() / "robots/arm/meshes",
                                 directory.path() / "robots/arm/inside");
    const auto dir = fs::canonical(urdf.parent_path()).string();
    const std::vector<MeshCase> cases{
        {"relative", "meshes/a.stl", "\"" + dir + "/meshes/a.stl\""},
        {"relative, not yet there", "meshes/new.stl", "\"" + dir + "/meshes/new.stl\""},
        {"with dots inside", "./meshes/../meshes/a.stl", "\"" + dir + "/meshes/a.stl\""},
        {"already in double quotes", "&quot;meshes/a.stl&quot;", "\"" + dir + "/meshes/a.stl\""},
        {"through a link that stays inside", "inside/a.stl", "\"" + dir + "/meshes/a.stl\""},
        {"beginning with an at sign", "@a.stl", "\"" + dir + "/@a.stl\""},
        {"package", "package://robot/meshes/a.stl", "\"package://robot/meshes/a.stl\""},
        {"other scheme", "file:///meshes/a.stl", "\"file:///meshes/a.stl\""},
        {"absolute", "/data/a.stl", "\"/data/a.stl\""},
        {"up and out", "../other/b.stl", ""},
        {"out through a link", "outside/b.stl", ""},
        {"the directory itself", ".", ""},
        {"its parent", "..", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UrdfPluginImpl impl;
        expectWritten(meshPath(impl, c.fileName, importOf(urdf.string())), c.path, urdf,
                      " lies outside the directory of the URDF file");
    }
}

TEST(UrdfMeshPaths, WithoutAnImportEveryNameStaysAsWritten)
{
    for (const std::string name : {"meshes/a.stl", "../b.stl", "package://r/a.stl"}) {
        SCOPED_TRACE(name);
        UrdfPluginImpl impl;
        EXPECT_EQ(meshPath(impl, name, nullptr), "\"" + name + "\"");
    }
}

// A mesh name of a megabyte is judged in one pass over it: a name without a scheme fails to
// resolve (no file system takes a name that long) and is rejected naming the reason, a name with
// a scheme stays as written.
TEST(UrdfMeshPaths, AMegabyteNameIsJudgedWithoutRecursion)
{
    TestDirectory directory;
    const auto urdf = directory.write("arm.urdf", "");
    const std::string letters(std::size_t{1} << 20, 'a');
    const std::vector<MeshCase> cases{
        {"letters", letters, ""},
        {"letters and a dot", letters + ".stl", ""},
        {"a scheme of a million letters", letters + "://a.stl", letters + "://a.stl"},
        {"a package of a million letters", "package://" + letters + "/a.stl",
         "package://" + letters + "/a.stl"},
        {"a scheme cut short by a letter past the colon", "ab:" + letters, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UrdfPluginImpl impl;
        expectWritten(meshPath(impl, c.fileName, importOf(urdf.string())),
                      c.path.empty() ? "" : "\"" + c.path + "\"", urdf, " cannot be resolved: ");
    }
}

// A name that no model string can carry is rejected, naming the link.
TEST(UrdfMeshPaths, ANameWithADoubleQuoteInsideOrALineBreakIsRejected)
{
    for (const std::string name : {"a&quot;b.stl", "a&#10;b.stl", "&quot;a&quot;b&quot;"}) {
        SCOPED_TRACE(name);
        UrdfPluginImpl impl;
        const auto written = meshPath(impl, name, nullptr);
        EXPECT_TRUE(written.starts_with("rejected: urdf: link l: the name ")) << written;
        EXPECT_TRUE(written.ends_with("holds a double quote or a line break, which a model "
                                      "string cannot"))
            << written;
    }
}

struct MissingMeshCase {
    const char* name;
    fs::path urdf;
    std::string package; // a package path named missing_package to this folder, if any
    std::vector<std::string> warnings;
};

// Once every package path ran, a mesh that names no file and a package reference that no
// package path of the model resolves get one warning each, naming the link and the mesh: one for
// a link's contact and visual of the same name.
TEST(UrdfMeshPaths, MissingMeshesAreWarnedOfNamingLinkAndMesh)
{
    const auto tests = robotsDirectory() / "urdf/test";
    TestDirectory directory;
    const auto package = directory.path() / "package";
    directory.write("package/foo.stl", "solid foo\nendsolid foo\n");
    const auto emptyPackage = directory.path() / "empty";
    fs::create_directories(emptyPackage);
    const auto twoMeshes = directory.write(
        "two.urdf", robot("<link name=\"base\"><visual><geometry><mesh filename=\"gone.stl\"/>"
                          "</geometry></visual><collision><geometry><mesh filename=\"gone.stl\"/>"
                          "</geometry></collision></link>"));
    const auto otherMeshes = directory.write(
        "other.urdf", robot("<link name=\"base\"><visual><geometry><mesh filename=\"look.stl\"/>"
                            "</geometry></visual><collision><geometry>"
                            "<mesh filename=\"touch.stl\"/></geometry></collision></link>"));
    const auto here = fs::canonical(directory.path()).string();
    const std::vector<MissingMeshCase> cases{
        {"a missing file",
         tests / "missing_mesh.urdf",
         "",
         {"Link base_link: the mesh file " + fs::canonical(tests).string() +
          "/this_file_does_not_exist.stl does not exist"}},
        {"a package no package path resolves",
         tests / "missing_package.urdf",
         "",
         {"Link base_link: no package path resolves the mesh package://missing_package/foo.stl"}},
        {"the package resolved", tests / "missing_package.urdf", package.string(), {}},
        {"the package resolved to a missing file",
         tests / "missing_package.urdf",
         emptyPackage.string(),
         {"Link base_link: the mesh file " + emptyPackage.string() + "/foo.stl does not exist"}},
        {"a missing file for the contact and the visual",
         twoMeshes,
         "",
         {"Link base: the mesh file " + here + "/gone.stl does not exist"}},
        {"missing files of their own for the contact and the visual",
         otherMeshes,
         "",
         {"Link base: the mesh file " + here + "/look.stl does not exist",
          "Link base: the mesh file " + here + "/touch.stl does not exist"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string scene =
            "import \"" + c.urdf.string() + "\" as Robots.Arm\nScene is Physics3D.System:\n";
        if (!c.package.empty()) {
            scene += "    package is Urdf.PackagePath:\n        name: \"missing_package\"\n"
                     "        path: \"" +
                     c.package + "\"\n";
        }
        scene += "    arm is Robots.Arm\n";
        Core::Api::VelmoraContext context({});
        registerBuiltinBundles(context);
        registerUrdfPlugin(context);
        const log::LogCapture capture(spdlog::level::warn);
        EXPECT_TRUE(Core::Api::loadModelFromString(scene, std::nullopt, context));
        for (const auto& error : context.getErrors()) {
            ADD_FAILURE() << ErrorFormatter().format(*error);
        }
        EXPECT_EQ(capture.texts(), c.warnings);
    }
}

} // namespace
} // namespace velmora::Plugins::Urdf
