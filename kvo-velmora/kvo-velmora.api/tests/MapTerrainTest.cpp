/*
 * Maps scenes with terrains and checks the engine terrain, the body that carries it, its materials
 * and the shovels that dig in it. Scenes are written as model text, loaded through the fixture and
 * mapped; the engine objects are then reached by their names in the assembly, or from the model's
 * terrain through getKvoTerrainFor. Errors with a position are read from the mapper, while
 * messages that have none are read from a log capture that must be in place before the mapping.
 * Cases that run in a loop use a mapper of their own, because errors and terrains are kept per
 * mapper, while the simulation is shared.
 */
#include "MapperFixture.h"
#include "kvo/Defaults.h"
#include "velmora/LogCapture.h"
#include "velmora/Terrain/Terrain.h"
#include "velmora/Terrain/TerrainMaterial.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvovelmora {
namespace {

using test::MapperFixture;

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
        // Gives null if the object at that path isn't a terrain. The path starts at the scene, so
        // it works for every scene here that has a member ground.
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

    // The terrain and its body share an assembly named after the terrain with _RigidBody added,
    // and the body has that same name.
    const auto* holder = assembly->getAssembly("ground_RigidBody");
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->getTerrains().size(), 1u);
    const auto& terrain = holder->getTerrains().front();
    EXPECT_EQ(terrain->getName().str(), "ground");
    EXPECT_EQ(terrain->getElementsX(), 10);
    EXPECT_EQ(terrain->getElementsY(), 20);
    EXPECT_EQ(terrain->getElementSize(), 0.5);
    EXPECT_EQ(terrain->getMaxDepth(), 2.0);
    // The lookup must give the very object in the assembly, not an equal one.
    EXPECT_EQ(mapper.getKvoTerrainFor(groundOf(root)), terrain);

    ASSERT_EQ(holder->getRigidBodies().size(), 1u);
    const auto& body = holder->getRigidBodies().front();
    EXPECT_EQ(body->getName().str(), "ground_RigidBody");
    EXPECT_EQ(body->getMotionControl(), kvo::RigidBody::KINEMATICS);
    EXPECT_EQ(body->getFrame()->getLocalTranslate(), kvo::Vec3(1, 2, 3));
    ASSERT_EQ(body->getGeometries().size(), 1u);
    // The terrain's geometry hangs on the body, so the position given in the model reaches the
    // terrain through the body's frame.
    EXPECT_EQ(body->getGeometries().front(), terrain->getGeometry());
}

TEST_F(MapTerrainTest, AModelTerrainWithoutAnEngineTerrainHasNone)
{
    // Something else is mapped first, so the lookup is tried on a mapper that has done its work
    // but has never seen this terrain. A null terrain is also answered with null.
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
        {"elements of a volume past the shapes' range", "    element_size: 1e51\n",
         "<no file>:2:5 element_size 1e+51 is out of range"},
        {"elements of 1e150 m", "    element_size: 1e150\n",
         "<no file>:2:5 element_size 1e+150 is out of range"},
        {"elements of a volume below the shapes' range", "    element_size: 1e-51\n",
         "<no file>:2:5 element_size 1e-51 is out of range"},
        {"a negative depth", "    max_depth: -1\n", "<no file>:2:5 max_depth -1 is out of range"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        // A mapper for each row, since the errors of earlier rows would otherwise stay in the list
        // that is compared.
        VelmoraToKvoMapper rangeMapper(simulation.get(), "model.velmora");
        const auto root = scenes.loadSystem("Ground is Terrain.Terrain:\n" + row.lines +
                                            "\nScene is Physics3D.System:\n    ground is Ground\n");
        const auto assembly = rangeMapper.mapObject(root);
        EXPECT_EQ(errorsOf(rangeMapper), std::vector<std::string>{row.error});
        // Not even the assembly and body that would hold the terrain are left behind.
        EXPECT_EQ(assembly->getAssembly("ground_RigidBody"), nullptr);
        EXPECT_EQ(rangeMapper.getKvoTerrainFor(groundOf(root)), nullptr);
    }
}

TEST_F(MapTerrainTest, ASizeSetInAMembersOwnBlockIsReportedThere)
{
    mapper.mapObject(scenes.loadSystem(groundScene("        num_elements_x: 0\n")));
    EXPECT_EQ(errors(), std::vector<std::string>{"<no file>:3:9 num_elements_x 0 is out of range"});
}

TEST_F(MapTerrainTest, ATerrainTakesTheLibraryMaterialItsMaterialNames)
{
    struct Case {
        const char* title;
        std::string models;
        std::string material;
        // The library material loaded (empty for the engine's own) and the engine material set.
        std::string library;
        // Null means that the terrain has no engine material set at all, which is expected only
        // when the model names no material.
        const char* engineMaterial;
        double density;
        std::vector<std::string> errors;
    };
    const double engineDensity = kvo::defaults::terrainDensity;
    // The annotation chooses the library material, the unique_name the name of the engine
    // material: gravel_1 and mine. The density comes from the model's material, so that row
    // expects 1000 though its text gives none. For clay the error is at 6:5, the terrain that uses
    // it: three lines of material, an empty line, the scene, then ground.
    const std::vector<Case> cases{
        {"the default material", "", "", "", nullptr, engineDensity, {}},
        {"a library material through a const model",
         "const soil is Terrain.MaterialLibrary.sand_1\n",
         "soil",
         "sand_1",
         "sand_1",
         1600.0,
         {}},
        {"the library name an annotation gives, with the material's own density",
         "const soil is Terrain.TerrainMaterial:\n    .kvo_terrain_material: \"gravel_1\"\n"
         "    unique_name: \"mine\"\n",
         "soil",
         "gravel_1",
         "mine",
         1000.0,
         {}},
        {"an annotation that is no string leaves the unique name",
         "const soil is Terrain.TerrainMaterial:\n    .kvo_terrain_material: 3\n"
         "    unique_name: \"wet_sand\"\n    density: 1950\n",
         "soil",
         "wet_sand",
         "wet_sand",
         1950.0,
         {}},
        {"a name the library does not know still sets the material and density",
         "const clay is Terrain.TerrainMaterial:\n    unique_name: \"clay\"\n"
         "    density: 1800\n",
         "clay",
         "",
         "clay",
         1800.0,
         {"<no file>:6:5 TerrainMaterial \"clay\" does not have an KVO configuration file"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        const std::string material =
            row.material.empty() ? "" : "        material: " + row.material + "\n";
        const auto root = scenes.loadSystem(row.models + "\n" +
                                            groundScene("        num_elements_x: 2\n" + material));
        velmora::log::LogCapture capture(spdlog::level::err);
        VelmoraToKvoMapper own(simulation.get(), "model.velmora");
        own.mapObject(root);
        EXPECT_EQ(errorsOf(own), row.errors);
        // An unknown library name is reported through the mapper alone and doesn't log an error as
        // well.
        EXPECT_EQ(capture.texts(), std::vector<std::string>{});
        const auto terrain = own.getKvoTerrainFor(groundOf(root));
        ASSERT_TRUE(terrain);
        EXPECT_EQ(terrain->getTerrainMaterial()->getName().str(), row.library);
        EXPECT_EQ(terrain->getTerrainMaterial()->getBulkProperties()->getDensity(), row.density);
        if (row.engineMaterial == nullptr) {
            EXPECT_EQ(terrain->getMaterial(), nullptr);
        } else {
            ASSERT_NE(terrain->getMaterial(), nullptr);
            EXPECT_EQ(terrain->getMaterial()->getName().str(), row.engineMaterial);
        }
    }
}

TEST_F(MapTerrainTest, TwoLibraryAnnotationsLeaveTheUniqueName)
{
    // Model text keeps one annotation of a key per object; a second comes only from code.
    const auto root = scenes.loadSystem(
        "const soil is Terrain.TerrainMaterial:\n    .kvo_terrain_material: \"gravel_1\"\n"
        "    unique_name: \"dirt_1\"\n\n" +
        groundScene("        material: soil\n"));
    const auto material = groundOf(root)->material();
    // Adds the same annotation again. Two of them count as none, so the library material is looked
    // up by the unique_name, dirt_1, and not by gravel_1.
    material->addAnnotation(material->findAnnotations("kvo_terrain_material").front());
    mapper.mapObject(root);
    EXPECT_EQ(errors(), std::vector<std::string>{});
    EXPECT_EQ(mapper.getKvoTerrainFor(groundOf(root))->getTerrainMaterial()->getName().str(),
              "dirt_1");
}

TEST_F(MapTerrainTest, AShovelDigsInEveryTerrainOnItsBodysEngineBody)
{
    // The blade gives the bucket a geometry; the bucket of the last case below has none and gets
    // no engine body.
    const std::string shovel = R"(    bucket is Physics3D.Bodies.RigidBody:
        blade is Physics3D.Charges.Box
    dig is Terrain.Shovel:
        body: bucket
        top_edge: Math.Line.from_points(Math.Vec3.from_xyz(0, 0, 1), Math.Vec3.from_xyz(1, 0, 1))
        cutting_edge: Math.Line.from_points(Math.Vec3.from_xyz(0, 0, 0), Math.Vec3.from_xyz(1, 0, 0))
        cutting_direction: Math.Vec3.from_xyz(0, 1, 0)
)";
    const std::string terrains = "    near is Terrain.Terrain:\n        num_elements_x: 2\n"
                                 "    far is Terrain.Terrain:\n        num_elements_x: 3\n";
    const auto root = scenes.loadSystem("Scene is Physics3D.System:\n" + terrains + shovel);
    velmora::log::LogCapture capture(spdlog::level::warn);
    const auto assembly = mapper.mapObject(root);
    EXPECT_EQ(errors(), std::vector<std::string>{});
    EXPECT_EQ(capture.texts(), std::vector<std::string>{});
    const auto* bucket = assembly->getRigidBody("bucket");
    ASSERT_NE(bucket, nullptr);
    const auto& shovels =
        assembly->getAssembly("near_RigidBody")->getTerrains().front()->getShovels();
    ASSERT_EQ(shovels.size(), 1u);
    // Both terrains hold the same shovel object, not one each, as the lists are compared by
    // pointer.
    EXPECT_EQ(assembly->getAssembly("far_RigidBody")->getTerrains().front()->getShovels(), shovels);
    const auto& dig = *shovels.front();
    EXPECT_EQ(dig.getRigidBody(), bucket);
    EXPECT_EQ(dig.getTopEdge(), kvo::Line(kvo::Vec3(0, 0, 1), kvo::Vec3(1, 0, 1)));
    EXPECT_EQ(dig.getCuttingEdge(), kvo::Line(kvo::Vec3(0, 0, 0), kvo::Vec3(1, 0, 0)));
    EXPECT_EQ(dig.getCuttingDirection(), kvo::Vec3(0, 1, 0));

    struct Case {
        const char* title;
        std::string text;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases{
        {"a shovel without terrain",
         "Scene is Physics3D.System:\n" + shovel,
         {"No terrains found to add shovel to!"}},
        {"a shovel whose body has no engine body",
         "Scene is Physics3D.System:\n" + terrains +
             "    dig is Terrain.Shovel:\n        body: bucket\n"
             "    bucket is Physics3D.Bodies.RigidBody\n",
         {"Internal error: Shovel body not found - shovel can't be added to terrain."}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        const auto scene = scenes.loadSystem(row.text);
        // Drops what the earlier rows and the loading of this scene have logged, so only the
        // mapping's messages are compared.
        capture.clear();
        VelmoraToKvoMapper own(simulation.get(), "model.velmora");
        own.mapObject(scene);
        EXPECT_EQ(capture.texts(), row.log);
    }
}

} // namespace
} // namespace kvovelmora
