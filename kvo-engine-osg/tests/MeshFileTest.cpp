// Meshes of files to be drawn: the engine's formats through its reader, COLLADA through the scene
// graph's plug-in (nodes placed, unit applied, up axis not), and what is not read.

#include "Collada.h"
#include "TempFolder.h"

#include "kvoOSG/MeshFile.h"
#include "kvoOSG/NotifyToLog.h"
#include "velmora/LogCapture.h"

#include <osg/Notify>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvoOSG {
namespace {

using Points = std::vector<kvo::Vec3>;

using MeshFileTest = test::TempFolderTest;

TEST_F(MeshFileTest, FilesReadByTheirFormatAndPlaced)
{
    const struct {
        std::string name;
        std::string bytes;
        Points vertices;
    } files[] = {
        // Unit half a metre, then the transform's 2: the file's own numbers.
        {"part.dae", test::collada(test::colladaTriangle), {{0, 0, 4}, {2, 0, 4}, {0, 2, 4}}},
        {"PART.DAE", test::collada(test::colladaTriangle), {{0, 0, 4}, {2, 0, 4}, {0, 2, 4}}},
        {"part.obj", "v 0 0 4\nv 2 0 4\nv 0 2 4\nf 1 2 3\n", {{0, 0, 8}, {4, 0, 8}, {0, 4, 8}}},
    };
    for (const auto& file : files) {
        const auto data =
            readRenderData(write(file.name, file.bytes), kvo::Matrix3x3::diagonal(2, 2, 2));
        ASSERT_TRUE(data) << file.name;
        EXPECT_EQ(data->getVertices(), file.vertices) << file.name;
        EXPECT_EQ(data->getIndices(), (std::vector<std::uint32_t>{0, 1, 2})) << file.name;
        EXPECT_EQ(data->getNormals(), (Points{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}})) << file.name;
    }
}

// What the COLLADA plug-in warns of while it reads a file names the file: here a triangle of a
// material symbol the geometry's instance binds to nothing.
TEST_F(MeshFileTest, ThePlugInsWarningsNameTheFile)
{
    const std::string unbound = R"(<triangles count="1" material="paint">
          <input semantic="VERTEX" source="#part-vertices" offset="0"/>
          <p>0 1 2</p>
        </triangles>)";
    std::string text = test::collada(unbound);
    const std::string plain = R"(<instance_geometry url="#part"/>)";
    text.replace(text.find(plain), plain.size(), R"(<instance_geometry url="#part">
          <bind_material><technique_common>
            <instance_material symbol="varnish" target="#varnish"/>
          </technique_common></bind_material>
        </instance_geometry>)");
    const auto path = write("unbound.dae", text);
    velmora::log::LogCapture log(spdlog::level::warn);
    logSceneGraphNotifications();
    EXPECT_TRUE(readRenderData(path));
    osg::setNotifyHandler(new osg::StandardNotifyHandler());
    osg::setNotifyLevel(osg::NOTICE);
    const auto warnings = log.texts(spdlog::level::warn);
    ASSERT_FALSE(warnings.empty());
    for (const auto& warning : warnings) {
        EXPECT_EQ(warning.rfind(path + ": ", 0), 0u) << warning;
    }
}

TEST_F(MeshFileTest, WhatIsNotReadGivesNothing)
{
    const std::string lines = R"(<lines count="1">
          <input semantic="VERTEX" source="#part-vertices" offset="0"/>
          <p>0 1</p>
        </lines>)";
    std::filesystem::create_directories(m_dir / "folder.dae");
    const std::string refused[] = {
        (m_dir / "missing.dae").string(),
        (m_dir / "folder.dae").string(),
        write("broken.dae", test::collada(test::colladaTriangle).substr(0, 200)),
        write("lines.dae", test::collada(lines)),
        write("part.nosuchformat", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"),
        write("broken.obj", "v 0 0 0\nf 1 1 x\n"),
    };
    for (const auto& path : refused) {
        EXPECT_FALSE(readRenderData(path)) << path;
    }
}

} // namespace
} // namespace kvoOSG
