#include "BundlePaths.h"
#include "MapperFixture.h"
#include "velmora/Terrain/Terrain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using test::MapperFixture;
using test::withoutCheckout;

class MapTerrainTest : public MapperFixture {
protected:
    // A scene holding one terrain `ground` with the given lines in its block.
    static std::string groundScene(const std::string& lines)
    {
        return "Scene is Physics3D.System:\n    ground is Terrain.Terrain:\n" + lines;
    }

    std::shared_ptr<velmora::Terrain::Terrain>
    groundOf(const std::shared_ptr<velmora::Core::Object>& root)
    {
        return std::dynamic_pointer_cast<velmora::Terrain::Terrain>(
            root->resolveObjectPath("ground"));
    }
};

TEST_F(MapTerrainTest, ATerrainBecomesAnEngineTerrainOnAKinematicBodyInAnAssemblyOfItsName)
{
    const auto root = scenes.loadSystem(
        groundScene("        num_elements_x: 10\n"
                    "        num_elements_y: 20\n"
                    "        element_size: 0.5\n"
                    "        max_depth: 2\n"
                    "        kinematics.local_transform.position: Math.Vec3.from_xyz(1, 2, 3)\n"));
    const auto assembly = mapper.mapObject(root);
    EXPECT_EQ(errors(), std::vector<std::string>{});

    const auto* holder = assembly->getAssembly("ground_RigidBody");
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->getTerrains().size(), 1u);
    const auto& terrain = holder->getTerrains().front();
    EXPECT_EQ(terrain->getName().str(), "ground");
    EXPECT_EQ(terrain->getElementsX(), 10);
    EXPECT_EQ(terrain->getElementsY(), 20);
    EXPECT_EQ(terrain->getElementSize(), 0.5);
    EXPECT_EQ(terrain->getMaxDepth(), 2.0);
    EXPECT_EQ(mapper.getKvoTerrainFor(groundOf(root)), terrain);

    ASSERT_EQ(holder->getRigidBodies().size(), 1u);
    const auto& body = holder->getRigidBodies().front();
    EXPECT_EQ(body->getName().str(), "ground_RigidBody");
    EXPECT_EQ(body->getMotionControl(), kvo::RigidBody::KINEMATICS);
    EXPECT_EQ(body->getFrame()->getLocalTranslate(), kvo::Vec3(1, 2, 3));
    ASSERT_EQ(body->getGeometries().size(), 1u);
    EXPECT_EQ(body->getGeometries().front(), terrain->getGeometry());
}

TEST_F(MapTerrainTest, AModelTerrainWithoutAnEngineTerrainHasNone)
{
    mapper.mapObject(scenes.loadSystem("Scene is Physics3D.System\n"));
    const auto root = scenes.loadSystem(groundScene("        num_elements_x: 4\n"));
    EXPECT_EQ(mapper.getKvoTerrainFor(groundOf(root)), nullptr);
    EXPECT_EQ(mapper.getKvoTerrainFor(nullptr), nullptr);
}

TEST_F(MapTerrainTest, SizesOutOfRangeAreReportedAndMakeNoTerrain)
{
    struct Case {
        const char* title;
        std::string lines;
        std::string error;
    };
    const std::vector<Case> cases{
        {"no elements along x", "    num_elements_x: 0\n",
         "<no file>:2:5 num_elements_x 0 is out of range"},
        {"fewer than none along y", "    num_elements_y: -3\n",
         "<no file>:2:5 num_elements_y -3 is out of range"},
        {"more elements along x than a terrain may have",
         "    num_elements_x: 100000001\n    num_elements_y: 1\n",
         "<no file>:2:5 num_elements_x 100000001 is out of range"},
        {"a grid too large, though each axis is not",
         "    num_elements_y: 20000\n    num_elements_x: 20000\n",
         "<no file>:3:5 num_elements_x 20000 by num_elements_y 20000 is out of range"},
        {"an element size of 0", "    element_size: 0\n",
         "<no file>:2:5 element_size 0 is out of range"},
        {"a negative depth", "    max_depth: -1\n", "<no file>:2:5 max_depth -1 is out of range"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        VelmoraToKvoMapper rangeMapper(simulation.get(), "model.velmora");
        const auto root = scenes.loadSystem("Ground is Terrain.Terrain:\n" + row.lines +
                                            "\nScene is Physics3D.System:\n    ground is Ground\n");
        const auto assembly = rangeMapper.mapObject(root);
        EXPECT_EQ(errorsOf(rangeMapper), std::vector<std::string>{row.error});
        EXPECT_EQ(assembly->getAssembly("ground_RigidBody"), nullptr);
        EXPECT_EQ(rangeMapper.getKvoTerrainFor(groundOf(root)), nullptr);
    }
}

TEST_F(MapTerrainTest, ASizeSetInAMembersOwnBlockIsReportedAtTheMemberItsModelDeclares)
{
    mapper.mapObject(scenes.loadSystem(groundScene("        num_elements_x: 0\n")));
    EXPECT_EQ(withoutCheckout(errors()),
              std::vector<std::string>{
                  "bundles/Terrain/model/Terrain.velmora:5:5 num_elements_x 0 is out of range"});
}

} // namespace
} // namespace kvovelmora
