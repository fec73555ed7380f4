// The Visuals bundle: render-only geometries and materials, their listings, assignments by name,
// typed accessors and registration.

#include "velmora/Visuals/Visuals.h"
#include "velmora/BundleRegistry.h"
#include "velmora/Math/Math.h"
#include "velmora/ModelClassChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::Visuals {
namespace {

using Core::Any;
using Testing::object;
using Testing::plain;

using VisualsRegistry = Testing::BundleRegistry<&registerBundle, &Math::registerBundle>;

// Type name lists run from base to derived class, so every geometry's list starts with this one
// entry. The two material cases spell their lists out because they have a different root.
const std::vector<std::string> geometryTail = {"velmora::Visuals::Geometries::Geometry"};

// Builds the expected type names of a class derived from Geometry: the shared root first, then
// `own` in the order given. For example, passing only the Box name gives {Geometry, Box}, and
// ConvexMesh passes TriMeshGeometry before itself to give three names.
std::vector<std::string> geometry(const std::vector<std::string>& own)
{
    // Works on a copy, so the shared constant keeps its single entry for the next case.
    auto names = geometryTail;
    names.insert(names.end(), own.begin(), own.end());
    return names;
}

// Each case gives a class key, its full entry names, the entries that hold an object of a named
// class, and its type names from root to leaf. Entry names include the inherited ones and are in
// alphabetical order, so Cylinder has height before local_transform. A field added to Geometry
// would change seven of the nine cases.
TEST_F(VisualsRegistry, ListingsFollowTheTables)
{
    // The class here is a registry key without the "velmora::" prefix, unlike the type names in
    // the last column. Entries that hold numbers, strings or the vertices list have no such pair.
    const std::pair<std::string, std::string> transform = {"local_transform",
                                                           "Math::AffineTransform"};
    const std::pair<std::string, std::string> material = {"material",
                                                          "Visuals::Materials::Material"};
    // ConvexMesh and ExternalTriMeshGeometry carry TriMeshGeometry as a middle type, while Box,
    // Cylinder and Sphere derive from Geometry directly.
    const std::vector<Testing::ListingCase> cases = {
        {"Visuals::Geometries::Geometry",
         {"local_transform", "material"},
         {transform, material},
         geometryTail},
        {"Visuals::Geometries::TriMeshGeometry",
         {"local_transform", "material"},
         {transform, material},
         geometry({"velmora::Visuals::Geometries::TriMeshGeometry"})},
        {"Visuals::Geometries::Box",
         {"local_transform", "material", "size"},
         {transform, material, {"size", "Math::Vec3"}},
         geometry({"velmora::Visuals::Geometries::Box"})},
        {"Visuals::Geometries::Cylinder",
         {"height", "local_transform", "material", "radius"},
         {transform, material},
         geometry({"velmora::Visuals::Geometries::Cylinder"})},
        {"Visuals::Geometries::Sphere",
         {"local_transform", "material", "radius"},
         {transform, material},
         geometry({"velmora::Visuals::Geometries::Sphere"})},
        {"Visuals::Geometries::ConvexMesh",
         {"local_transform", "material", "vertices"},
         {transform, material},
         geometry({"velmora::Visuals::Geometries::TriMeshGeometry",
                   "velmora::Visuals::Geometries::ConvexMesh"})},
        {"Visuals::Geometries::ExternalTriMeshGeometry",
         {"local_transform", "material", "path", "scale"},
         {transform, material, {"scale", "Math::Vec3"}},
         geometry({"velmora::Visuals::Geometries::TriMeshGeometry",
                   "velmora::Visuals::Geometries::ExternalTriMeshGeometry"})},
        {"Visuals::Materials::Material", {}, {}, {"velmora::Visuals::Materials::Material"}},
        {"Visuals::Materials::TextureMaterial",
         {"path", "repeat", "scale_u", "scale_v"},
         {},
         {"velmora::Visuals::Materials::Material", "velmora::Visuals::Materials::TextureMaterial"}},
    };
    Testing::checkEach(m_registry, cases, &Testing::checkListing);
}

// Covers the outcomes of assigning by name: the value is stored, an Int is widened to a Real, an
// object of an unrelated class leaves an empty entry, or a value of the wrong kind raises. A name
// the class does not declare is not an error but makes a new field.
TEST_F(VisualsRegistry, AssignmentsByNameStoreConvertOrRaise)
{
    // The outcome string has one mark for each element that arrives: "=" for the given value, "-"
    // for an empty entry. So {Vec3, Quat, Vec3} gives "=-=", and three vectors before an Int give
    // "===" along with the raise. An empty string goes with a raise that lets no given value
    // through. Trailing columns may be left out; the first case writes them only to reach its
    // expected value, the Real 1.0 for the Int 1.
    const std::vector<Testing::AssignmentCase> cases = {
        {"an Int radius is a Real",
         "Visuals::Geometries::Sphere",
         "radius",
         {plain(Any(std::int64_t(1)))},
         Testing::Form::Single,
         "=",
         nullptr,
         {},
         Any(1.0)},
        {"a cylinder takes radius and height",
         "Visuals::Geometries::Cylinder",
         "height",
         {plain(Any(2.5))},
         Testing::Form::Single,
         "="},
        {"an Int is no Bool",
         "Visuals::Materials::TextureMaterial",
         "repeat",
         {plain(Any(std::int64_t(1)))},
         Testing::Form::Single,
         "",
         "Any does not represent a Bool",
         {plain(Any(true))}},
        {"a texture material is a material",
         "Visuals::Geometries::Box",
         "material",
         {object("Visuals::Materials::TextureMaterial")},
         Testing::Form::Single,
         "="},
        {"a plain material too",
         "Visuals::Geometries::Cylinder",
         "material",
         {object("Visuals::Materials::Material")},
         Testing::Form::Single,
         "="},
        {"a quaternion is no transform",
         "Visuals::Geometries::Box",
         "local_transform",
         {object("Math::Quat")},
         Testing::Form::Single,
         "-"},
        {"a path is a String",
         "Visuals::Geometries::ExternalTriMeshGeometry",
         "path",
         {plain(Any("meshes/wheel.obj"))},
         Testing::Form::Single,
         "="},
        {"a Real is no path",
         "Visuals::Geometries::ExternalTriMeshGeometry",
         "path",
         {plain(Any(1.0))},
         Testing::Form::Single,
         "",
         "Any does not represent a String",
         {plain(Any("kept.obj"))}},
        {"a Real is no size",
         "Visuals::Geometries::Box",
         "size",
         {plain(Any(1.0))},
         Testing::Form::Single,
         "",
         "Any does not represent an Object",
         {object("Math::Vec3")}},
        {"vertices keep the vectors before an Int",
         "Visuals::Geometries::ConvexMesh",
         "vertices",
         {object("Math::Vec3"), object("Math::Vec3"), object("Math::Vec3"),
          plain(Any(std::int64_t(4)))},
         Testing::Form::Array,
         "===",
         "Any does not represent an Object"},
        {"a vertex of another class is an empty entry",
         "Visuals::Geometries::ConvexMesh",
         "vertices",
         {object("Math::Vec3"), object("Math::Quat"), object("Math::Vec3")},
         Testing::Form::Array,
         "=-="},
        {"vertices that are no Array are emptied",
         "Visuals::Geometries::ConvexMesh",
         "vertices",
         {plain(Any(2.0))},
         Testing::Form::NoArray,
         "",
         "Any does not represent an Array",
         {object("Math::Vec3")}},
        {"an unknown name becomes a dynamic field",
         "Visuals::Materials::Material",
         "shininess",
         {plain(Any(0.5))},
         Testing::Form::Single,
         "="},
        {"names match exactly",
         "Visuals::Geometries::Sphere",
         "Radius",
         {plain(Any("big"))},
         Testing::Form::Single,
         "="},
    };
    Testing::checkEach(m_registry, cases, &Testing::checkAssignment);
}

// Neither class declares a radius, so that assignment must add a dynamic field, listed next to the
// declared entries. The material is never assigned here and must be listed all the same.
TEST_F(VisualsRegistry, TriMeshGeometryAnswersAsGeometry)
{
    const auto transform = Testing::make(m_registry, "Math::AffineTransform");
    for (const auto* key :
         {"Visuals::Geometries::Geometry", "Visuals::Geometries::TriMeshGeometry"}) {
        SCOPED_TRACE(key);
        const auto shape = Testing::make(m_registry, key);
        shape->setDynamic("local_transform", Any(transform));
        shape->setDynamic("radius", Any(1.0));
        // The comparison is by identity: reading the entry must return the very object that was
        // assigned, not an equal copy.
        EXPECT_EQ(shape->getDynamic("local_transform").asObject(), transform);
        EXPECT_EQ(Testing::entryNames(*shape),
                  (std::vector<std::string>{"local_transform", "material", "radius"}));
    }
}

// Writes through setDynamic by name and reads back through the typed C++ accessors, which shows
// that both reach the same storage. The objects are constructed directly rather than made by the
// registry.
TEST_F(VisualsRegistry, TypedAccessorsGiveTheStoredValues)
{
    const auto transform = std::make_shared<Math::AffineTransform>();
    const auto texture = std::make_shared<Materials::TextureMaterial>();
    const auto vertex = std::make_shared<Math::Vec3>();
    const auto scale = std::make_shared<Math::Vec3>();

    Geometries::Box box;
    box.setDynamic("local_transform", Any(transform));
    box.setDynamic("material", Any(texture));
    box.setDynamic("size", Any(scale));
    EXPECT_EQ(box.local_transform(), transform);
    EXPECT_EQ(box.material(), texture);
    EXPECT_EQ(box.size(), scale);

    Geometries::Cylinder cylinder;
    cylinder.setDynamic("radius", Any(0.25));
    cylinder.setDynamic("height", Any(2.0));
    // Exact comparison is sound because the values used in this test, such as 0.25 and 2.0, have
    // exact binary forms.
    EXPECT_EQ(cylinder.radius(), 0.25);
    EXPECT_EQ(cylinder.height(), 2.0);

    Geometries::Sphere sphere;
    // An Int given to a Real field reads back as a Real, here 3 as 3.0.
    sphere.setDynamic("radius", Any(std::int64_t(3)));
    EXPECT_EQ(sphere.radius(), 3.0);

    Geometries::ConvexMesh mesh;
    // The transform is no Vec3, so its place holds a null pointer instead of being dropped. The
    // list keeps its length of two, and callers of vertices() must check each element for null.
    mesh.setDynamic("vertices", Any(std::vector<Any>{Any(vertex), Any(transform)}));
    EXPECT_EQ(mesh.vertices(), (std::vector<std::shared_ptr<Math::Vec3>>{vertex, nullptr}));

    Geometries::ExternalTriMeshGeometry external;
    external.setDynamic("path", Any("meshes/track.obj"));
    external.setDynamic("scale", Any(scale));
    EXPECT_EQ(external.path(), "meshes/track.obj");
    EXPECT_EQ(external.scale(), scale);

    // This is the same object the box took as its material above, now filled through its own
    // fields.
    texture->setDynamic("path", Any("textures/steel.png"));
    texture->setDynamic("repeat", Any(true));
    texture->setDynamic("scale_u", Any(2.0));
    texture->setDynamic("scale_v", Any(std::int64_t(4)));
    EXPECT_EQ(texture->path(), "textures/steel.png");
    EXPECT_TRUE(texture->repeat());
    EXPECT_EQ(texture->scale_u(), 2.0);
    EXPECT_EQ(texture->scale_v(), 4.0);
}

// Uses a registry of its own because the fixture's also registers the Math bundle, whose keys
// would break the check that nothing else is registered.
TEST(VisualsRegistration, RegistersTheNineFactoriesAndNothingElse)
{
    const std::vector<std::string> keys = {"Visuals::Geometries::Box",
                                           "Visuals::Geometries::ConvexMesh",
                                           "Visuals::Geometries::Cylinder",
                                           "Visuals::Geometries::ExternalTriMeshGeometry",
                                           "Visuals::Geometries::Geometry",
                                           "Visuals::Geometries::Sphere",
                                           "Visuals::Geometries::TriMeshGeometry",
                                           "Visuals::Materials::Material",
                                           "Visuals::Materials::TextureMaterial"};
    Core::Registry registry;
    Testing::checkRegistersOnly(registry, &registerBundle, keys, [](Core::Object& created) {
        // None of these classes has a method of this name, and calling it must give an undefined
        // value rather than raise.
        EXPECT_TRUE(created.callDynamic("is_default_terrain_material", {}).isUndefined());
    });
    // The tables are taken by address so that those of all nine classes can be walked in one loop.
    for (const auto* table :
         {&Geometries::Geometry::s_methods, &Geometries::Box::s_methods,
          &Geometries::Cylinder::s_methods, &Geometries::Sphere::s_methods,
          &Geometries::TriMeshGeometry::s_methods, &Geometries::ConvexMesh::s_methods,
          &Geometries::ExternalTriMeshGeometry::s_methods, &Materials::Material::s_methods,
          &Materials::TextureMaterial::s_methods}) {
        // No class here offers a method of its own to models, so adding one to any of the nine
        // means changing this expectation.
        EXPECT_TRUE(table->table.empty());
    }
}

} // namespace
} // namespace velmora::Visuals
