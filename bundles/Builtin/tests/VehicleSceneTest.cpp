// Model text using the Simulation, Vehicles, Terrain and Visuals bundles together, and the
// classes of these bundles that share a short name with a class of another bundle.

#include "velmora/BuiltinBundles.h"

#include "velmora/LoadingContext.h"
#include "velmora/Math/Math.h"
#include "velmora/Physics/Physics.h"
#include "velmora/Physics3D/Physics3D.h"
#include "velmora/Simulation/Simulation.h"
#include "velmora/Terrain/Terrain.h"
#include "velmora/Vehicles/Vehicles.h"
#include "velmora/Visuals/Visuals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace velmora {
namespace {

using Core::Any;

// Registers the bundles into the context its base owns, so one registry serves both ways the tests
// get objects: load() evaluates model text into a root object, and make() builds a single object
// from its registry key. The base gets an empty list where DriveLineLoad passes model directories.
// Each test creates its own instance, so factories and recorded errors do not carry over from one
// test to the next.
class BuiltinContext : public Testing::LoadingContext {
public:
    BuiltinContext()
        : LoadingContext({})
    {
        // Has to wait for the constructor body, since context() belongs to the base and can be
        // used once the base is built. Any load() or make() relies on this having run.
        registerBuiltinBundles(context());
    }

    // Looks the factory up and calls it at once, without evaluating any model text, so the object
    // holds just what the factory gives it. Keys use "::" and omit the leading "velmora", as in
    // "Terrain::Terrain", whereas model text writes dots. The key must be registered, because an
    // unknown one yields a null factory.
    std::shared_ptr<Core::Object> make(const std::string& key)
    {
        return registry().findTypeFactory(key)();
    }
};

// The numbers and names here are repeated as literals in the first test (40 elements, radius 0.3,
// 60 links, width 0.4, box size 2.0), so both have to change together. The lists and groups refer
// to other members by name, which lets the test check that a reference leads to the same object
// and not to a copy.
const char* const scene = R"(Scene is Physics3D.System:
    ground is Terrain.Terrain:
        num_elements_x: 40
        num_elements_y: 20
        material becomes Terrain.MaterialLibrary.sand_1
    chassis is Physics3D.Bodies.RigidBody:
        visual is Visuals.Geometries.Box:
            size: Math.Vec3.from_xyz(2.0, 1.0, 0.5)
    sprocket is Vehicles.Tracks.RigidCylindricalSprocket:
        radius: 0.3
        width: 0.2
    idler is Vehicles.Tracks.RigidCylindricalIdler:
        radius: 0.25
        width: 0.2
    track is Vehicles.Tracks.System:
        road_wheels: [sprocket, idler]
        belt becomes Vehicles.Tracks.FixedLinkCountBelt:
            link_count: 60
            link_description becomes Vehicles.Tracks.BoxLinkDescription:
                width: 0.4
                height: 0.05
    wheels is Simulation.CollisionGroup:
        systems: [sprocket, idler]
    hull is Simulation.CollisionGroup:
        bodies: [chassis]
    no_self_contact is Simulation.DisableCollisionPair:
        group1: wheels
        group2: hull
)";

// Walks from the root into each part of the loaded scene. A cast is followed by a fatal assertion
// wherever the next lines dereference its result.
TEST(VehicleScene, ATrackedVehicleOnTerrainEvaluatesAndInitialises)
{
    BuiltinContext context;
    const auto root = context.load(scene);
    ASSERT_TRUE(root);
    // Comparing with an empty vector, instead of asking for emptiness, makes a failure print the
    // messages themselves.
    EXPECT_EQ(context.errors(), std::vector<std::string>{});

    // The path lookup returns the base object type, and casting a null pointer gives null again,
    // so the one assertion below covers both a missing member and a member of the wrong class.
    const auto ground =
        std::dynamic_pointer_cast<Terrain::Terrain>(root->resolveObjectPath("ground"));
    ASSERT_TRUE(ground);
    EXPECT_EQ(ground->num_elements_x(), 40);
    ASSERT_TRUE(ground->material());
    // Type names run from base to most derived, so the last one is the object's own class.
    EXPECT_EQ(ground->material()->getTypeNames().back(),
              "velmora::Terrain::MaterialLibrary::sand_1");
    // The scene sets no unique_name, so this value has to come from the library material.
    EXPECT_EQ(ground->material()->unique_name(), "sand_1");
    EXPECT_FALSE(ground->material()->is_default_terrain_material());

    const auto track =
        std::dynamic_pointer_cast<Vehicles::Tracks::System>(root->resolveObjectPath("track"));
    ASSERT_TRUE(track);
    const auto wheels = track->road_wheels();
    ASSERT_EQ(wheels.size(), 2u);
    // Shared pointers compare by address, so this proves that the list holds the scene's own
    // sprocket, and in the order written.
    EXPECT_EQ(wheels[0], root->resolveObjectPath("sprocket"));
    EXPECT_EQ(wheels[1], root->resolveObjectPath("idler"));
    const auto sprocket =
        std::dynamic_pointer_cast<Vehicles::Tracks::RigidCylindricalSprocket>(wheels[0]);
    ASSERT_TRUE(sprocket);
    // The scene gives the sprocket a radius and a width but no body, so the body must come from
    // the class's own model.
    ASSERT_TRUE(sprocket->body());
    // Exact comparison of doubles works here because the value should arrive as the same literal,
    // with no arithmetic on the way.
    EXPECT_EQ(sprocket->radius(), 0.3);
    const auto belt =
        std::dynamic_pointer_cast<Vehicles::Tracks::FixedLinkCountBelt>(track->belt());
    ASSERT_TRUE(belt);
    EXPECT_EQ(belt->link_count(), 60);
    const auto links =
        std::dynamic_pointer_cast<Vehicles::Tracks::BoxLinkDescription>(belt->link_description());
    ASSERT_TRUE(links);
    EXPECT_EQ(links->width(), 0.4);

    // Kept as a plain object because the field search below needs nothing more; it is cast to a
    // body only for the comparison with the hull's list.
    const auto chassis = root->resolveObjectPath("chassis");
    const auto visual = std::dynamic_pointer_cast<Visuals::Geometries::Box>(
        root->resolveObjectPath("chassis.visual"));
    ASSERT_TRUE(visual);
    EXPECT_EQ(visual->size()->x(), 2.0);
    // No transform is written for the visual, so these lines check the default one. A w of 1 is
    // that of an identity rotation in quaternion form.
    ASSERT_TRUE(visual->local_transform());
    ASSERT_TRUE(visual->local_transform()->rotation());
    EXPECT_EQ(visual->local_transform()->rotation()->w(), 1.0);
    // The search must return exactly this one box; finding it twice, or finding another box as
    // well, fails the comparison.
    const auto boxes = chassis->findObjectFieldsOfType<Visuals::Geometries::Box>();
    EXPECT_EQ(boxes, (std::vector<std::shared_ptr<Visuals::Geometries::Box>>{visual}));

    const auto pair = std::dynamic_pointer_cast<Simulation::DisableCollisionPair>(
        root->resolveObjectPath("no_self_contact"));
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->group1(), root->resolveObjectPath("wheels"));
    EXPECT_EQ(pair->group2(), root->resolveObjectPath("hull"));
    // The group's list is typed by the general body class, so the chassis is cast to that class to
    // let the two vectors compare.
    EXPECT_EQ(pair->group2()->bodies(),
              (std::vector<std::shared_ptr<Physics::Bodies::Body>>{
                  std::dynamic_pointer_cast<Physics::Bodies::Body>(chassis)}));

    // Dotted paths such as "chassis.visual" step into a nested object. The trace adds the path to
    // a failure message, which would otherwise not tell which object was left uninitialised.
    for (const auto* path : {"ground", "ground.material", "track", "sprocket", "idler", "wheels",
                             "no_self_contact", "chassis.visual"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(root->resolveObjectPath(path)->isInitialized());
    }
}

// Covers the ways a material gets its unique_name: left to the class, overridden in the text, and
// set by a library class.
TEST(VehicleScene, TerrainMaterialsKeepTheMaterialsInitialisation)
{
    BuiltinContext context;
    const auto root = context.load("Use:\n"
                                   "    plain is Terrain.TerrainMaterial\n"
                                   "    named is Terrain.TerrainMaterial:\n"
                                   "        unique_name: \"clay\"\n"
                                   "    library is Terrain.MaterialLibrary.gravel_1\n"
                                   "    terrain is Terrain.Terrain\n");
    ASSERT_TRUE(root);
    EXPECT_EQ(context.errors(), std::vector<std::string>{});
    // Reads through the dynamic interface, so one helper serves the three materials without a cast
    // for each; the results are compared as Any values.
    const auto name = [&](const char* path) {
        return root->resolveObjectPath(path)->getDynamic("unique_name");
    };
    // With no name given, the material carries its class name in the dotted form of model text.
    EXPECT_EQ(name("plain"), Any("Terrain.TerrainMaterial"));
    EXPECT_EQ(name("named"), Any("clay"));
    EXPECT_EQ(name("library"), Any("gravel_1"));
    // A terrain without a material of its own is made of the engine's default one.
    const auto terrain =
        std::dynamic_pointer_cast<Terrain::Terrain>(root->resolveObjectPath("terrain"));
    // The second operand is evaluated only if the cast succeeded, so a null terrain fails the
    // assertion instead of being dereferenced.
    ASSERT_TRUE(terrain && terrain->material());
    EXPECT_TRUE(terrain->material()->is_default_terrain_material());
}

// The default material must stay first in both the model text and the path list, because the loop
// recognises it by position.
TEST(VehicleScene, EveryLibraryMaterialHasANameOfItsOwnAndOnlyTheDefaultOneIsDefault)
{
    BuiltinContext context;
    const auto root = context.load("Use:\n"
                                   "    a is Terrain.MaterialLibrary.defaultTerrainMaterial\n"
                                   "    b is Terrain.MaterialLibrary.dirt_1\n"
                                   "    c is Terrain.MaterialLibrary.gravel_1\n"
                                   "    d is Terrain.MaterialLibrary.iron_pellets\n"
                                   "    e is Terrain.MaterialLibrary.sand_1\n"
                                   "    f is Terrain.MaterialLibrary.wet_sand\n");
    ASSERT_TRUE(root);
    EXPECT_EQ(context.errors(), std::vector<std::string>{});
    // Collects the names for the final comparison and also tells the loop whether it is on its
    // first pass.
    std::vector<std::string> names;
    for (const auto* path : {"a", "b", "c", "d", "e", "f"}) {
        const auto material =
            std::dynamic_pointer_cast<Terrain::TerrainMaterial>(root->resolveObjectPath(path));
        ASSERT_TRUE(material);
        // The list is empty only for "a", so true is expected there; from "b" on it holds at least
        // one name and false is expected. The push_back therefore has to stay after this check.
        EXPECT_EQ(material->is_default_terrain_material(), names.empty()) << path;
        EXPECT_GT(material->density(), 0.0);
        names.push_back(material->unique_name());
    }
    // Six different literals in a fixed order prove the names distinct. The default material's
    // name is "default", not its class name.
    EXPECT_EQ(names, (std::vector<std::string>{"default", "dirt_1", "gravel_1", "iron_pellets",
                                               "sand_1", "wet_sand"}));
}

TEST(VehicleScene, LikeNamedClassesOfOtherBundlesStayApart)
{
    BuiltinContext context;
    // One assignment to try: the value's class is put into the holder's field, and stored tells
    // whether the field should keep it.
    struct Case {
        const char* holder;
        const char* field;
        const char* value;
        bool stored;
    };
    // The rejected values are mostly visual classes whose short names, such as Box, Sphere or
    // Material, also exist in a physics bundle. The two stored rows show that the same fields do
    // accept a class of the right bundle, so a field that refused everything would fail too.
    const std::vector<Case> cases = {
        {"Vehicles::Tracks::ContactGeometryLinkDescription", "contact_geometry",
         "Visuals::Geometries::Box", false},
        {"Vehicles::Tracks::ContactGeometryLinkDescription", "contact_geometry",
         "Visuals::Geometries::Sphere", false},
        {"Vehicles::Tracks::ContactGeometryLinkDescription", "contact_geometry",
         "Visuals::Geometries::ExternalTriMeshGeometry", false},
        {"Vehicles::Tracks::ContactGeometryLinkDescription", "contact_geometry",
         "Physics3D::Charges::Sphere", true},
        {"Vehicles::Tracks::BoxLinkDescription", "contact_geometry", "Visuals::Geometries::Box",
         false},
        {"Vehicles::Tracks::RigidCylindricalRoadWheelBody", "geometry",
         "Visuals::Geometries::Cylinder", false},
        {"Terrain::Terrain", "material", "Visuals::Materials::Material", false},
        {"Physics3D::Charges::Box", "material", "Visuals::Materials::TextureMaterial", false},
        {"Physics3D::Charges::Box", "material", "Terrain::MaterialLibrary::dirt_1", true},
        {"Visuals::Geometries::Box", "material", "Physics::Charges::Material", false},
        {"Physics3D::Bodies::RigidBody", "inertia", "Vehicles::Tracks::BoxLinkDescription", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.holder) + "." + test.field + " given " + test.value);
        // A new holder for each case means no value from an earlier row can be read back.
        const auto holder = context.make(test.holder);
        const auto value = context.make(test.value);
        // A value of the wrong class raises nothing here; the refusal shows only when the field is
        // read back as undefined.
        holder->setDynamic(test.field, Any(value));
        const auto read = holder->getDynamic(test.field);
        if (test.stored) {
            EXPECT_EQ(read.asObject(), value);
        } else {
            EXPECT_TRUE(read.isUndefined());
        }
    }

    const auto group = context.make("Simulation::CollisionGroup");
    // In a list, an element of the wrong class leaves an undefined entry in its place. The three
    // inputs still give three entries, and the physics box keeps index 2.
    group->setDynamic("geometries",
                      Any(std::vector<Any>{Any(context.make("Visuals::Geometries::Box")),
                                           Any(context.make("Visuals::Geometries::Cylinder")),
                                           Any(context.make("Physics3D::Charges::Box"))}));
    const auto geometries = group->getDynamic("geometries").asArray();
    ASSERT_EQ(geometries.size(), 3u);
    EXPECT_TRUE(geometries[0].isUndefined());
    EXPECT_TRUE(geometries[1].isUndefined());
    EXPECT_TRUE(geometries[2].isObject());

    // One-dimensional bodies are bodies to a group too.
    const auto shaft = context.make("Physics1D::Bodies::RotationalBody");
    group->setDynamic("bodies", Any(std::vector<Any>{Any(shaft)}));
    ASSERT_EQ(group->getDynamic("bodies").asArray().size(), 1u);
    EXPECT_EQ(group->getDynamic("bodies").asArray()[0].asObject(), shaft);

    // The track system is a structural plane, a system of every kind a group takes.
    const auto track = context.make("Vehicles::Tracks::System");
    EXPECT_NE(std::dynamic_pointer_cast<Physics3D::StructuralPlane>(track), nullptr);
    const auto& names = track->getTypeNames();
    // Guards the index below: with a single name, size() - 2 would wrap round to a huge unsigned
    // value.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "velmora::Physics3D::StructuralPlane");
    EXPECT_EQ(names.back(), "velmora::Vehicles::Tracks::System");
    group->setDynamic(
        "systems", Any(std::vector<Any>{
                       Any(track), Any(context.make("Vehicles::Tracks::RigidCylindricalRoller"))}));
    // Both elements must survive, which shows that the field takes a track system and a roller
    // side by side.
    const auto systems = group->getDynamic("systems").asArray();
    ASSERT_EQ(systems.size(), 2u);
    EXPECT_EQ(systems[0].asObject(), track);
    EXPECT_TRUE(systems[1].isObject());
}

} // namespace
} // namespace velmora
