// Terrains: the grid bounds, the soil library, materials, the height-field geometry and
// shovels.

#include "kvoTerrain/Terrain.h"
#include "kvoCollide/HeightField.h"
#include "kvoSDK/Assembly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvoTerrain {
namespace {

// Constructs terrains at and beyond their limits, then checks the height field, soil materials,
// surface material and shovels they hold. Bad constructor values throw, whereas bad arguments to
// later calls return false and leave the terrain unchanged. Each test makes its own terrains, but
// the rows of the material table run in turn on a single terrain, so their order matters.
TEST(TerrainTest, GridsOutsideTheBoundsAreRefusedBeforeAllocating)
{
    const std::int64_t max = kvo::defaults::maxTerrainElements;
    EXPECT_EQ(max, 100'000'000);
    // Each row breaks one rule while its other values are valid. {max, 2} has sides that are each
    // within the cap, but a product of twice the cap. 10'000 x 10'000 meets the element cap
    // exactly, yet has 10'001 x 10'001 = 100'020'001 corners.
    const struct {
        std::int64_t x;
        std::int64_t y;
        double size;
        double depth;
    } refused[] = {
        {0, 10, 0.5, 2.0},          {10, 0, 0.5, 2.0},
        {-1, 10, 0.5, 2.0},         {max + 1, 1, 0.5, 2.0},
        {max, 2, 0.5, 2.0},         {INT64_MAX, INT64_MAX, 0.5, 2.0}, // the product overflows
        {10'000, 10'000, 0.5, 2.0}, // 10^8 elements, but more corners than samples
        {10, 10, 0.0, 2.0},         {10, 10, -0.5, 2.0},
        {10, 10, NAN, 2.0},         {10, 10, 0.5, -1.0},
        {10, 10, 0.5, HUGE_VAL},
    };
    for (const auto& r : refused) {
        EXPECT_THROW(Terrain(r.x, r.y, r.size, r.depth), std::invalid_argument)
            << r.x << " x " << r.y << " size " << r.size << " depth " << r.depth;
        // The 10 x 10 rows fail on their size or depth, the others on their grid.
        EXPECT_EQ(Terrain::fitsGrid(r.x, r.y), r.x == 10 && r.y == 10) << r.x << " x " << r.y;
    }
    EXPECT_TRUE(Terrain::fitsGrid(1, 1));
    // The accepted edge of the corner rule: 49'999'999 elements in a row have 2 x 50'000'000 =
    // 100'000'000 corners, exactly max.
    EXPECT_TRUE(Terrain::fitsGrid(1, max / 2 - 1));
    // A depth of zero is valid, unlike the -1.0 refused above.
    TerrainRef smallest(new Terrain(1, 1, 0.5, 0.0));
    EXPECT_EQ(smallest->getElementsX(), 1);
}

TEST(TerrainTest, TerrainKeepsItsGridAndCarriesAHeightField)
{
    TerrainRef terrain(new Terrain(10, 20, 0.5, 2.0));
    terrain->setName("ground");
    EXPECT_EQ(terrain->getName(), kvo::Name("ground"));
    EXPECT_EQ(terrain->getElementsX(), 10);
    EXPECT_EQ(terrain->getElementsY(), 20);
    EXPECT_EQ(terrain->getElementSize(), 0.5);
    EXPECT_EQ(terrain->getMaxDepth(), 2.0);
    // Asserted rather than expected, because the next statement dereferences the geometry; the
    // cast result is asserted for the same reason.
    ASSERT_NE(terrain->getGeometry(), nullptr);
    const auto* field =
        dynamic_cast<const kvoCollide::HeightField*>(terrain->getGeometry()->getShape());
    ASSERT_NE(field, nullptr);
    // Heights sit on element corners, so each side has one sample more than elements: 10 gives 11
    // and 20 gives 21. The size still counts elements: 10 x 0.5 = 5.0.
    EXPECT_EQ(field->getResolutionX(), 11u);
    EXPECT_EQ(field->getResolutionY(), 21u);
    EXPECT_EQ(field->getSizeX(), 5.0);
    EXPECT_EQ(field->getSizeY(), 10.0);

    // A terrain goes into an assembly before its body.
    kvoSDK::AssemblyRef assembly(new kvoSDK::Assembly("ground_RigidBody"));
    EXPECT_TRUE(assembly->add(terrain.get()));
    EXPECT_FALSE(assembly->add(terrain.get()));
    // The cast gives the null a type, so overload resolution treats it as a terrain pointer.
    EXPECT_FALSE(assembly->add(static_cast<Terrain*>(nullptr)));
    EXPECT_EQ(assembly->getTerrains(), (std::vector<TerrainRef>{terrain}));
}

TEST(TerrainTest, LibraryLoadsItsFiveMaterialsByNameAndNothingElse)
{
    EXPECT_EQ(
        Terrain::getLibraryMaterialNames(),
        (std::vector<std::string>{"dirt_1", "gravel_1", "iron_pellets", "sand_1", "wet_sand"}));
    // A row that fails to load expects the density left by the last row that loaded: "Sand_1"
    // still sees 1600 from "sand_1", and "dirt_1 " with its trailing space still sees 1300 from
    // "dirt_1". Moving a row means working out these densities again. Names must match exactly,
    // including case and spaces.
    const struct {
        const char* name;
        bool loaded;
        double density;
    } cases[] = {
        {"sand_1", true, 1600.0},   {"default", false, 1600.0}, {"Sand_1", false, 1600.0},
        {"", false, 1600.0},        {"wet_sand", true, 1900.0}, {"iron_pellets", true, 2200.0},
        {"gravel_1", true, 1700.0}, {"dirt_1", true, 1300.0},   {"dirt_1 ", false, 1300.0},
    };
    TerrainRef terrain(new Terrain(2, 2, 1.0, 1.0));
    EXPECT_TRUE(terrain->getTerrainMaterial()->getName().empty());
    EXPECT_EQ(terrain->getTerrainMaterial()->getBulkProperties()->getDensity(),
              kvo::defaults::terrainDensity);
    // Name of the last material that loaded; a failed load must leave it in place.
    std::string current;
    for (const auto& c : cases) {
        EXPECT_EQ(terrain->loadLibraryMaterial(c.name), c.loaded) << c.name;
        current = c.loaded ? c.name : current;
        EXPECT_EQ(terrain->getTerrainMaterial()->getName(), kvo::Name(current));
        EXPECT_EQ(terrain->getTerrainMaterial()->getBulkProperties()->getDensity(), c.density);
    }
    // A loaded material stays editable: the library supplies starting values and does not lock
    // them.
    terrain->getTerrainMaterial()->getBulkProperties()->setDensity(1234.0);
    EXPECT_EQ(terrain->getTerrainMaterial()->getBulkProperties()->getDensity(), 1234.0);
}

TEST(TerrainTest, MaterialOfTypeZeroAndShovels)
{
    TerrainRef terrain(new Terrain(2, 2, 1.0, 1.0));
    kvo::MaterialRef material(new kvo::Material("soil"));
    // Type 1 and a null material are both refused, and the null read afterwards shows that neither
    // call stored anything.
    EXPECT_FALSE(terrain->setMaterial(material.get(), 1));
    EXPECT_FALSE(terrain->setMaterial(nullptr, Terrain::TERRAIN));
    EXPECT_EQ(terrain->getMaterial(), nullptr);
    EXPECT_TRUE(terrain->setMaterial(material.get(), Terrain::TERRAIN));
    EXPECT_EQ(terrain->getMaterial(Terrain::TERRAIN), material.get());
    // Asking for another type gives null and does not fall back to the TERRAIN material.
    EXPECT_EQ(terrain->getMaterial(1), nullptr);

    // The two edges differ in height, so a shovel that swapped them would fail the comparisons
    // below.
    const kvo::Line top({0, 0, 1}, {1, 0, 1});
    const kvo::Line cutting({0, 0, 0}, {1, 0, 0});
    EXPECT_THROW(Shovel(nullptr, top, cutting, {0, 1, 0}), std::invalid_argument);
    kvo::RigidBodyRef bucket(new kvo::RigidBody("bucket"));
    ShovelRef shovel(new Shovel(bucket.get(), top, cutting, {0, 1, 0}));
    EXPECT_EQ(shovel->getRigidBody(), bucket.get());
    EXPECT_EQ(shovel->getTopEdge(), top);
    EXPECT_EQ(shovel->getCuttingEdge(), cutting);
    EXPECT_EQ(shovel->getCuttingDirection(), kvo::Vec3(0, 1, 0));

    // One shovel may dig in several terrains, once in each.
    TerrainRef other(new Terrain(3, 3, 1.0, 1.0));
    EXPECT_TRUE(terrain->add(shovel.get()));
    EXPECT_FALSE(terrain->add(shovel.get()));
    EXPECT_FALSE(terrain->add(nullptr));
    EXPECT_TRUE(other->add(shovel.get()));
    EXPECT_EQ(terrain->getShovels(), (std::vector<ShovelRef>{shovel}));
    EXPECT_EQ(other->getShovels(), (std::vector<ShovelRef>{shovel}));
}

} // namespace
} // namespace kvoTerrain
