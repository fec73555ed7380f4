// The Terrain bundle: terrains, terrain materials and their library, shovels; their listings,
// assignments by name, the default-material test and the registration.

#include "velmora/Terrain/Terrain.h"
#include "velmora/BundleRegistry.h"
#include "velmora/Math/Math.h"
#include "velmora/ModelClassChecks.h"
#include "velmora/Physics/Physics.h"
#include "velmora/Physics3D/Physics3D.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace velmora::Terrain {
namespace {

using Core::Any;
using Testing::object;
using Testing::plain;

using TerrainRegistry =
    Testing::BundleRegistry<&registerBundle, &Math::registerBundle, &Physics::registerBundle,
                            &Physics3D::registerBundle>;

// Three tests build on this list: the listings, the default-material test and the registration. A
// material added to the library needs its key here, or the factory count in the registration test
// no longer matches.
const std::vector<std::string> libraryKeys = {"Terrain::MaterialLibrary::defaultTerrainMaterial",
                                              "Terrain::MaterialLibrary::dirt_1",
                                              "Terrain::MaterialLibrary::gravel_1",
                                              "Terrain::MaterialLibrary::iron_pellets",
                                              "Terrain::MaterialLibrary::sand_1",
                                              "Terrain::MaterialLibrary::wet_sand"};

// The type names run from the root class down to TerrainMaterial. Library materials derive from it
// and add their own name at the end.
const std::vector<std::string> materialNames = {"velmora::Core::Object",
                                                "velmora::Physics::Charges::Material",
                                                "velmora::Terrain::TerrainMaterial"};

TEST_F(TerrainRegistry, ListingsFollowTheTables)
{
    // The list is not const because the loop below adds the six library materials to these three
    // rows. Terrain's row mixes the body fields inertia and kinematics alphabetically with its
    // own, and its numeric fields have no entry among the object fields.
    std::vector<Testing::ListingCase> cases = {
        {"Terrain::Terrain",
         {"element_size", "inertia", "kinematics", "material", "max_depth", "num_elements_x",
          "num_elements_y"},
         {{"inertia", "Physics3D::Bodies::Inertia"},
          {"kinematics", "Physics3D::Bodies::Kinematics"},
          {"material", "Terrain::MaterialLibrary::sand_1"}},
         {"velmora::Core::Object", "velmora::Physics::Bodies::Body",
          "velmora::Physics3D::Bodies::Body", "velmora::Terrain::Terrain"}},
        {"Terrain::TerrainMaterial", {"density", "unique_name"}, {}, materialNames},
        {"Terrain::Shovel",
         {"body", "cutting_direction", "cutting_edge", "top_edge"},
         {{"body", "Physics3D::Bodies::RigidBody"},
          {"cutting_direction", "Math::Vec3"},
          {"cutting_edge", "Math::Line"},
          {"top_edge", "Math::Line"}},
         {"velmora::Core::Object", "velmora::Terrain::Shovel"}},
    };
    for (const auto& key : libraryKeys) {
        // A copy per key keeps the shared chain at three names. For dirt_1 the fourth becomes
        // "velmora::Terrain::MaterialLibrary::dirt_1".
        auto names = materialNames;
        names.push_back("velmora::" + key);
        // The key is passed as a pointer into libraryKeys, which outlives the cases. Looping over
        // copies of the keys would leave such a pointer dangling.
        cases.push_back({key.c_str(), {"density", "unique_name"}, {}, names});
    }
    Testing::checkEach(m_registry, cases, &Testing::checkListing);
}

TEST_F(TerrainRegistry, AssignmentsByNameStoreConvertOrRaise)
{
    const char* terrain = "Terrain::Terrain";
    const char* shovel = "Terrain::Shovel";
    // The mark "=" means stored as given and "-" stored empty. A trailing Any is the expected
    // value where conversion changes it: Int 2 put into element_size reads back as Real 2.0.
    // Numbers convert in that direction only, so 2.0 raises for an element count although it is
    // whole. Object fields need the field's class or one derived from it: sand_1 fits "material",
    // but a plain Physics material, which is merely the base class, leaves it empty. Likewise a
    // Terrain is a body but no RigidBody. Names are case-sensitive, so "Material" makes a dynamic
    // field beside "material".
    const std::vector<Testing::AssignmentCase> cases = {
        {"an Int element size is a Real",
         terrain,
         "element_size",
         {plain(Any(std::int64_t(2)))},
         Testing::Form::Single,
         "=",
         nullptr,
         {},
         Any(2.0)},
        {"an Int depth is a Real",
         terrain,
         "max_depth",
         {plain(Any(std::int64_t(3)))},
         Testing::Form::Single,
         "=",
         nullptr,
         {},
         Any(3.0)},
        {"a Real is no element count",
         terrain,
         "num_elements_x",
         {plain(Any(2.0))},
         Testing::Form::Single,
         "",
         "Any does not represent an Int",
         {plain(Any(std::int64_t(40)))}},
        {"nor along y",
         terrain,
         "num_elements_y",
         {plain(Any(2.0))},
         Testing::Form::Single,
         "",
         "Any does not represent an Int",
         {plain(Any(std::int64_t(30)))}},
        {"an Int element count",
         terrain,
         "num_elements_y",
         {plain(Any(std::int64_t(64)))},
         Testing::Form::Single,
         "="},
        {"a library material is a terrain material",
         terrain,
         "material",
         {object("Terrain::MaterialLibrary::sand_1")},
         Testing::Form::Single,
         "="},
        {"a Physics material is none",
         terrain,
         "material",
         {object("Physics::Charges::Material")},
         Testing::Form::Single,
         "-"},
        {"the terrain's body fields stay the body's",
         terrain,
         "kinematics",
         {object("Physics3D::Bodies::Kinematics")},
         Testing::Form::Single,
         "="},
        {"other names become dynamic fields",
         terrain,
         "Material",
         {plain(Any(1.0))},
         Testing::Form::Single,
         "="},
        {"a vector is no edge",
         shovel,
         "top_edge",
         {object("Math::Vec3")},
         Testing::Form::Single,
         "-"},
        {"a line is an edge",
         shovel,
         "cutting_edge",
         {object("Math::Line")},
         Testing::Form::Single,
         "="},
        {"a body that is no rigid body is stored empty",
         shovel,
         "body",
         {object("Terrain::Terrain")},
         Testing::Form::Single,
         "-"},
        {"a rigid body digs",
         shovel,
         "body",
         {object("Physics3D::Bodies::RigidBody")},
         Testing::Form::Single,
         "="},
        {"a library material's density is the material's",
         "Terrain::MaterialLibrary::dirt_1",
         "density",
         {plain(Any(std::int64_t(1200)))},
         Testing::Form::Single,
         "=",
         nullptr,
         {},
         Any(1200.0)},
        {"and so is its name",
         "Terrain::MaterialLibrary::wet_sand",
         "unique_name",
         {plain(Any("mud"))},
         Testing::Form::Single,
         "="},
    };
    Testing::checkEach(m_registry, cases, &Testing::checkAssignment);
}

// The name alone decides, whatever the class: even defaultTerrainMaterial counts as default only
// while its unique_name is "default".
TEST_F(TerrainRegistry, TheDefaultMaterialIsExactlyTheOneNamedDefault)
{
    // The near misses rule out looser comparisons: ignoring case, trimming spaces on either side,
    // or matching a prefix in either direction ("default_1" is longer, "defaul" shorter). The
    // empty name is not the default either.
    const std::vector<std::pair<const char*, bool>> names = {
        {"default", true},    {"Default", false}, {"default ", false}, {" default", false},
        {"default_1", false}, {"defaul", false},  {"", false},         {"dirt_1", false}};
    std::vector<std::string> keys = libraryKeys;
    keys.push_back("Terrain::TerrainMaterial");
    for (const auto& key : keys) {
        for (const auto& [name, isDefault] : names) {
            SCOPED_TRACE(key + " named \"" + name + "\"");
            // A new material for each name keeps the previous name from carrying over. The cast
            // gives null for a class not derived from TerrainMaterial, and the assertion below
            // stops before that pointer is used.
            const auto material =
                std::dynamic_pointer_cast<TerrainMaterial>(Testing::make(m_registry, key));
            ASSERT_NE(material, nullptr);
            material->setDynamic("unique_name", Any(name));
            EXPECT_EQ(material->is_default_terrain_material(), isDefault);
            // The call by name finds the method only on TerrainMaterial itself. Library materials
            // inherit the C++ method, so the direct call above works on them, but their own method
            // tables are empty and the base class's table is not searched, which gives Undefined.
            const auto called = material->callDynamic("is_default_terrain_material", {});
            if (key == "Terrain::TerrainMaterial") {
                EXPECT_EQ(called, Any(isDefault));
                // Arguments are not read.
                EXPECT_EQ(material->callDynamic("is_default_terrain_material",
                                                {Any("default"), Any(1.0), Any(true)}),
                          Any(isDefault));
            } else {
                EXPECT_TRUE(called.isUndefined());
            }
        }
    }
    EXPECT_EQ(TerrainMaterial::s_methods.table.size(), 1u);
    // The derived classes declare tables of their own, separate from TerrainMaterial's. An entry
    // added to one of the library tables would change the Undefined result expected above.
    for (const auto* table :
         {&MaterialLibrary::defaultTerrainMaterial::s_methods, &MaterialLibrary::dirt_1::s_methods,
          &MaterialLibrary::gravel_1::s_methods, &MaterialLibrary::iron_pellets::s_methods,
          &MaterialLibrary::sand_1::s_methods, &MaterialLibrary::wet_sand::s_methods,
          &Terrain::s_methods, &Shovel::s_methods}) {
        EXPECT_TRUE(table->table.empty());
    }
}

TEST_F(TerrainRegistry, TypedAccessorsGiveTheStoredValues)
{
    Terrain terrain;
    const auto sand = std::make_shared<MaterialLibrary::sand_1>();
    terrain.setDynamic("num_elements_x", Any(std::int64_t(200)));
    terrain.setDynamic("num_elements_y", Any(std::int64_t(100)));
    // Both 0.25 and 2.0 have exact binary representations, and the values are stored as Reals
    // already, so exact comparison is fitting here.
    terrain.setDynamic("element_size", Any(0.25));
    terrain.setDynamic("max_depth", Any(2.0));
    terrain.setDynamic("material", Any(sand));
    // The value comparisons below would also pass with another integer width or a pointer to a
    // derived class, so the exact return types are pinned at compile time.
    static_assert(std::is_same_v<decltype(terrain.num_elements_x()), std::int64_t>);
    static_assert(std::is_same_v<decltype(terrain.material()), std::shared_ptr<TerrainMaterial>>);
    EXPECT_EQ(terrain.num_elements_x(), 200);
    EXPECT_EQ(terrain.num_elements_y(), 100);
    EXPECT_EQ(terrain.element_size(), 0.25);
    EXPECT_EQ(terrain.max_depth(), 2.0);
    // The accessor returns a pointer to the base class, yet it must point to the very sand_1
    // object that was stored, not to a copy.
    EXPECT_EQ(terrain.material(), sand);
    // No unique_name was assigned here, so this also shows that a new sand_1 does not start out
    // named "default".
    EXPECT_FALSE(terrain.material()->is_default_terrain_material());

    Shovel shovel;
    const auto body = std::make_shared<Physics3D::Bodies::RigidBody>();
    // The two edges have the same class, so separate objects are needed to notice if the accessors
    // or the fields were swapped.
    const auto top = std::make_shared<Math::Line>();
    const auto cutting = std::make_shared<Math::Line>();
    const auto direction = std::make_shared<Math::Vec3>();
    shovel.setDynamic("body", Any(body));
    shovel.setDynamic("top_edge", Any(top));
    shovel.setDynamic("cutting_edge", Any(cutting));
    shovel.setDynamic("cutting_direction", Any(direction));
    EXPECT_EQ(shovel.body(), body);
    EXPECT_EQ(shovel.top_edge(), top);
    EXPECT_EQ(shovel.cutting_edge(), cutting);
    EXPECT_EQ(shovel.cutting_direction(), direction);
}

TEST(TerrainRegistration, RegistersTheNineFactoriesAndOneMethod)
{
    std::vector<std::string> keys = libraryKeys;
    // Six library keys and these three make nine, so the registry must count nine factories and no
    // static functions or operators, even after registering twice.
    keys.insert(keys.end(), {"Terrain::Shovel", "Terrain::Terrain", "Terrain::TerrainMaterial"});
    Core::Registry registry;
    Testing::checkRegistersOnly(registry, &registerBundle, keys);
    EXPECT_EQ(TerrainMaterial::s_methods.table.size(), 1u);
    // The size alone would accept one method under a wrong name, so the name is checked too. The
    // method belongs to the class's table and does not appear among the registry's static
    // functions.
    EXPECT_EQ(TerrainMaterial::s_methods.table.count("is_default_terrain_material"), 1u);
}

} // namespace
} // namespace velmora::Terrain
