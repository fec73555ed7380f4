/*
 * Maps small velmora scenes to kvoSDK assemblies and checks which collision geometries come out,
 * along with the errors, warnings and trace lines logged on the way. Scenes are built as text,
 * often one body per table row, and the resulting geometries are flattened to strings by
 * `describe` and `geometriesOf`, so a whole body can be compared with one list. Tests that read
 * errors by row use the shared mapper and find a row's body by its index, while those that read
 * the log make a mapper of their own and open a log capture before mapping. The cache test also
 * checks shape identity, since equal text cannot tell a shape from its copy.
 */
#include "MapperFixture.h"
#include "TempTree.h"
#include "kvoCollide/Box.h"
#include "kvoCollide/Capsule.h"
#include "kvoCollide/Convex.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/Sphere.h"
#include "kvoCollide/Trimesh.h"
#include "velmora/LogCapture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvovelmora {
namespace {

// The kind and size of a geometry's shape in one line; "no shape" for none.
std::string describe(const kvoCollide::Geometry& geometry)
{
    const kvoCollide::Shape* shape = geometry.getShape();
    // A geometry may exist without a shape: a refused mesh still leaves its geometry on the body,
    // and the tables below expect "no shape" for it.
    if (shape == nullptr) {
        return "no shape";
    }
    if (const auto* box = dynamic_cast<const kvoCollide::Box*>(shape)) {
        // Half extents are printed as stored, so a box written with size 2, 4, 6 reads "Box 1 2
        // 3".
        const kvo::Vec3& half = box->getHalfExtents();
        return fmt::format("Box {} {} {}", half.x, half.y, half.z);
    }
    // Cylinders and capsules share this branch, so the word in front comes from the shape's own
    // type name and tells the two apart.
    if (const auto* rounded = dynamic_cast<const kvoCollide::RoundedShape*>(shape)) {
        return fmt::format("{} {} {}", shape->getTypeName(), rounded->getRadius(),
                           rounded->getHeight());
    }
    if (const auto* sphere = dynamic_cast<const kvoCollide::Sphere*>(shape)) {
        return fmt::format("Sphere {}", sphere->getRadius());
    }
    if (const auto* convex = dynamic_cast<const kvoCollide::Convex*>(shape)) {
        return fmt::format("ConvexMesh {} points", convex->getVertices().size());
    }
    if (const auto* mesh = dynamic_cast<const kvoCollide::Trimesh*>(shape)) {
        // The last vertex stands for the placement of the whole mesh: scaling by (2, 3, 4) turns
        // (0, 1, 0) into (0, 3, 0), which the triangle count and indices would not show. The mesh
        // must have at least one vertex, as `back()` of an empty vector is undefined.
        const kvo::Vec3& last = mesh->getVertices().back();
        return fmt::format("TriMesh {} triangles {} of {} indices, last vertex {} {} {}",
                           mesh->getNumTriangles(), fmt::join(mesh->getIndices(), " "),
                           mesh->getIndices().size(), last.x, last.y, last.z);
    }
    // A shape of some other kind gives its bare type name, so an unexpected kind shows up as a
    // readable mismatch.
    return shape->getTypeName();
}

// GoogleTest builds a new fixture object for each test, so files written by one test are not
// carried over to another through `files`.
class MapGeometriesTest : public test::MapperFixture {
protected:
    // The geometries of the body `name` of the assembly, "name: shape" each.
    static std::vector<std::string> geometriesOf(const kvoSDK::Assembly& assembly,
                                                 const std::string& name)
    {
        const auto* body = assembly.getRigidBody(kvo::Name(name));
        // A missing body becomes an entry of its own, so the caller's comparison fails with a
        // clear text and no null pointer is followed.
        if (body == nullptr) {
            return {"no body"};
        }
        std::vector<std::string> texts;
        for (const auto& geometry : body->getGeometries()) {
            // Entries keep the order of the body's geometry list, which makes comparisons
            // sensitive to order as well as content.
            texts.push_back(geometry->getName().str() + ": " + describe(*geometry));
        }
        return texts;
    }

    // The geometries of a body made of `members`.
    std::vector<std::string> cartGeometries(VelmoraToKvoMapper& own, const std::string& members)
    {
        // Errors of the mapping are dropped here; a test that cares about them has to read them
        // another way.
        std::vector<std::vector<std::string>> ignored;
        // A single member list yields a single body, found as "cart0". The strings are returned by
        // value, so nothing in the result depends on the assembly, which may be gone after this
        // statement.
        return geometriesOf(*mapCarts(own, {members}, ignored), "cart0");
    }

    velmora::test::TempTree files;
};

// Each table row becomes one body of a shared scene, and both its geometries and its errors are
// compared. Since the rows are mapped together, a row that fails must not disturb the rows after
// it.
TEST_F(MapGeometriesTest, EachKindGetsItsShape)
{
    // The .obj format counts vertices from 1, so the face "1 2 3" is expected back as the indices
    // 0 1 2.
    const std::string obj =
        files.write("part.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n").string();
    // A folder whose name ends in .obj, so a path that exists and has the right extension still
    // has to be turned down.
    files.mkdir("folder.obj");
    const std::string stl = files
                                .write("part.stl", "solid part\n facet normal 0 0 1\n  outer loop\n"
                                                   "   vertex 0 0 0\n   vertex 1 0 0\n"
                                                   "   vertex 0 1 0\n  endloop\n endfacet\n"
                                                   "endsolid part\n")
                                .string();
    // A well-formed solid with no facets: it can be read, yet gives no triangle to build a mesh
    // from.
    const std::string emptyStl = files.write("empty.stl", "solid empty\nendsolid empty\n").string();
    // `members` is pasted into the body's text, so its indentation is part of the scene: members
    // start at four spaces and their fields lie deeper. Empty `errors` means the row must map
    // without any.
    struct Case {
        const char* title;
        std::string members;
        std::vector<std::string> geometries;
        std::vector<std::string> errors;
    };
    // Indices are cut to 32 bits before use: 4294967296 is 2^32 and becomes 0, a valid vertex,
    // while 4294967299 becomes 3, one past the last of three vertices, and the mesh is refused.
    // The pill sets no height, so its expected 1 is the default. Reading /dev/zero never reaches
    // an end, so the device row would hang if the loader tried to read the path to its end.
    const Case cases[]{
        {"a box: half its size",
         "    hull is Physics3D.Charges.Box:\n"
         "        size: Math.Vec3.from_xyz(2, 4, 6)\n",
         {"hull: Box 1 2 3"},
         {}},
        {"round shapes",
         "    drum is Physics3D.Charges.Cylinder:\n            radius: 0.25\n"
         "        height: 2\n"
         "    pill is Physics3D.Charges.Capsule:\n            radius: 0.125\n"
         "    ball is Physics3D.Charges.Sphere:\n            radius: 0.75\n",
         {"drum: Cylinder 0.25 2", "pill: Capsule 0.125 1", "ball: Sphere 0.75"},
         {}},
        {"a convex mesh",
         "    hull is Physics3D.Charges.ConvexMesh:\n"
         "        vertices: [Math.Vec3.from_xyz(0, 0, 0), Math.Vec3.from_xyz(1, 0, 0), "
         "Math.Vec3.from_xyz(0, 1, 0), Math.Vec3.from_xyz(0, 0, 1)]\n",
         {"hull: ConvexMesh 4 points"},
         {}},
        {"a triangle mesh; an index keeps its low 32 bits",
         "    skin is Physics3D.Charges.TriMesh:\n"
         "        vertices: [Math.Vec3.from_xyz(0, 0, 0), Math.Vec3.from_xyz(1, 0, 0), "
         "Math.Vec3.from_xyz(0, 1, 0)]\n"
         "        indices: [4294967296, 1, 2]\n",
         {"skin: TriMesh 1 triangles 0 1 2 of 3 indices, last vertex 0 1 0"},
         {}},
        {"a triangle mesh whose index cut to 32 bits lies past the vertices",
         "    skin is Physics3D.Charges.TriMesh:\n"
         "        vertices: [Math.Vec3.from_xyz(0, 0, 0), Math.Vec3.from_xyz(1, 0, 0), "
         "Math.Vec3.from_xyz(0, 1, 0)]\n"
         "        indices: [4294967299, 1, 2]\n",
         {"skin: no shape"},
         {"Unknown Error with error code 10"}},
        {"a triangle mesh without triangles",
         "    skin is Physics3D.Charges.TriMesh\n",
         {"skin: no shape"},
         {"Unknown Error with error code 10"}},
        {"an external mesh, scaled",
         "    part is Physics3D.Charges.ExternalTriMeshGeometry:\n"
         "        path: \"" +
             obj +
             "\"\n"
             "        scale: Math.Vec3.from_xyz(2, 3, 4)\n",
         {"part: TriMesh 1 triangles 0 1 2 of 3 indices, last vertex 0 3 0"},
         {}},
        {"an external mesh with a relative path",
         "    part is Physics3D.Charges.ExternalTriMeshGeometry:\n"
         "        path: \"meshes/part.obj\"\n",
         {"part: no shape"},
         {"Path meshes/part.obj is not absolute"}},
        {"an external mesh left at the bundle's empty path",
         "    part is Physics3D.Charges.ExternalTriMeshGeometry\n",
         {"part: no shape"},
         {"Path  is not absolute"}},
        {"an external mesh that does not exist",
         "    part is Physics3D.Charges.ExternalTriMeshGeometry:\n"
         "        path: \"" +
             files.path("missing.obj").string() + "\"\n",
         {"part: no shape"},
         {"Invalid .obj file"}},
        {"an external mesh path naming a device",
         "    part is Physics3D.Charges.ExternalTriMeshGeometry:\n"
         "        path: \"/dev/zero\"\n",
         {"part: no shape"},
         {"Invalid .obj file"}},
        {"an external STL mesh",
         "    part is Physics3D.Charges.ExternalTriMeshGeometry:\n"
         "        path: \"" +
             stl + "\"\n",
         {"part: TriMesh 1 triangles 0 1 2 of 3 indices, last vertex 0 1 0"},
         {}},
        {"an STL file without triangles keeps the .obj error text",
         "    part is Physics3D.Charges.ExternalTriMeshGeometry:\n"
         "        path: \"" +
             emptyStl + "\"\n",
         {"part: no shape"},
         {"Invalid .obj file"}},
        {"an external mesh path naming a folder",
         "    part is Physics3D.Charges.ExternalTriMeshGeometry:\n"
         "        path: \"" +
             files.path("folder.obj").string() + "\"\n",
         {"part: no shape"},
         {"Invalid .obj file"}},
    };
    std::vector<std::vector<std::string>> errorsByCart;
    // Fills `errorsByCart` with one list per row, in table order, so index i means the same row in
    // the table, the errors and the body names.
    const auto assembly = mapCartRows(mapper, cases, errorsByCart);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].title);
        EXPECT_EQ(geometriesOf(*assembly, "cart" + std::to_string(i)), cases[i].geometries);
        EXPECT_EQ(errorsByCart[i], cases[i].errors);
    }
}

// A triangle mesh the engine refuses is error 10, whose text names neither the mesh nor the
// fault; a warning at the same position says both.
TEST_F(MapGeometriesTest, ARefusedTriangleMeshIsNamedWithItsFaultBesideTheError)
{
    // The three vertices are the same for all rows, so valid indices are 0 to 2 and only the index
    // line decides the fault.
    const std::string vertices = "            vertices: [Math.Vec3.from_xyz(0, 0, 0), "
                                 "Math.Vec3.from_xyz(1, 0, 0), Math.Vec3.from_xyz(0, 1, 0)]\n";
    // `indices` is a whole line of scene text, or empty to leave the field out; `fault` is the
    // part of the warning that follows "is refused: ".
    struct Case {
        const char* title;
        std::string indices;
        const char* fault;
    };
    // The last row writes 4294967299 but expects the warning to speak of index 3: the message
    // reports the value after the cut to 32 bits, not the one in the scene.
    const Case cases[]{
        {"no indices", "", "it has no `indices`"},
        {"two indices", "            indices: [0, 1]\n", "its 2 corners make no whole triangles"},
        {"an index past the vertices", "            indices: [0, 1, 3]\n",
         "the index 3 is past the 3 vertices"},
        {"an index past the vertices once cut to 32 bits",
         "            indices: [4294967299, 1, 2]\n", "the index 3 is past the 3 vertices"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        // A mapper per row keeps the errors of one row out of the next row's comparison.
        VelmoraToKvoMapper own(simulation.get(), "model.velmora");
        // The capture has to be in place before `mapObject`, since the warning is logged while
        // mapping.
        velmora::log::LogCapture capture(spdlog::level::warn);
        own.mapObject(scenes.load("Scene is Physics3D.System:\n"
                                  "    cart is Physics3D.Bodies.RigidBody:\n"
                                  "        skin is Physics3D.Charges.TriMesh:\n" +
                                  vertices + row.indices));
        const std::string at = "<no file>:3:9 ";
        EXPECT_EQ(errorsOf(own), std::vector<std::string>{at + "Unknown Error with error code 10"});
        std::vector<std::string> hints;
        for (const auto& text : capture.texts(spdlog::level::warn)) {
            // Only texts that begin with a scene position are kept, so other warnings logged
            // during the mapping do not affect the comparison.
            if (text.starts_with("<no file>")) {
                hints.push_back(text);
            }
        }
        // Comparing the full list also demands that the hint is given once, not repeated for the
        // same mesh.
        EXPECT_EQ(hints,
                  std::vector<std::string>{
                      at + "TriMesh Scene.cart.skin is refused: " + row.fault +
                      "; its `indices` list each triangle as three indices into its `vertices`, "
                      "the first vertex 0"});
    }
}

// A convex mesh whose points span no volume is warned of at the mesh, naming it and its body:
// one of fewer than four points collides as nothing, one whose points lie on a point, a line or
// a plane has a hull without a volume. A hull of any size that has one is not.
TEST_F(MapGeometriesTest, AHullThatSpansNoVolumeIsWarnedOfNamingItsBody)
{
    struct Case {
        const char* title;
        const char* points;
        // Empty for a hull that must pass without a warning.
        std::string warning;
    };
    // Both texts start after the point count, so a row supplies the beginning: "it has 2" + `few`,
    // or "its 4" + `flat`.
    const std::string few = " of the four points a hull needs at least, and collides as nothing";
    const std::string flat = " points lie in one plane, and its hull spans no volume";
    // The slanted plane is z = x + y, which (0.5, 0.5, 1) also satisfies, so a check against the
    // axis planes alone would miss it. The points on a line are multiples of (1, 1, 1). The
    // nanometre tetrahedron has a volume of about 1.7e-28, so a fixed threshold suited to everyday
    // sizes would wrongly call it flat.
    const Case cases[]{
        {"no point", "", "it has 0" + few},
        {"one point", "(1, 2, 3)", "it has 1" + few},
        {"two points", "(-5, 0, 0), (5, 0, 0)", "it has 2" + few},
        {"a triangle", "(0, 0, 0), (1, 0, 0), (0, 1, 0)", "it has 3" + few},
        {"four points in a plane", "(0, 0, 0), (1, 0, 0), (0, 1, 0), (1, 1, 0)", "its 4" + flat},
        {"five points in a slanted plane",
         "(0, 0, 0), (1, 0, 1), (0, 1, 1), (1, 1, 2), (0.5, 0.5, 1)", "its 5" + flat},
        {"four points on a line", "(0, 0, 0), (1, 1, 1), (2, 2, 2), (-3, -3, -3)",
         "its 4 points lie on one line, and its hull spans no volume"},
        {"four times one point", "(1, 1, 1), (1, 1, 1), (1, 1, 1), (1, 1, 1)",
         "its 4 points are one point, and its hull spans no volume"},
        {"a tetrahedron", "(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1)", ""},
        {"a tetrahedron of a nanometre", "(0, 0, 0), (1e-9, 0, 0), (0, 1e-9, 0), (0, 0, 1e-9)", ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title);
        std::string points = row.points;
        // Puts the constructor name before each bracket, turning "(1, 2, 3)" into
        // "Math.Vec3.from_xyz(1, 2, 3)". The name has 18 characters, so the bracket moves to `at`
        // + 18 and the search goes on from `at` + 20, beyond it. A step of 18 or less would find
        // the same bracket again and never end.
        for (std::size_t at = points.find('('); at != std::string::npos;
             at = points.find('(', at + 20)) {
            points.insert(at, "Math.Vec3.from_xyz");
        }
        VelmoraToKvoMapper own(simulation.get(), "model.velmora");
        velmora::log::LogCapture capture(spdlog::level::warn);
        own.mapObject(scenes.load("Scene is Physics3D.System:\n"
                                  "    floor is Physics3D.Bodies.RigidBody:\n"
                                  "        is_dynamic: false\n"
                                  "        hull is Physics3D.Charges.ConvexMesh:\n"
                                  "            vertices: [" +
                                  points + "]\n"));
        // A hull without volume is reported as a warning alone; the error list stays empty even
        // with no points at all.
        EXPECT_EQ(errorsOf(own), std::vector<std::string>{});
        // The captured warnings are compared unfiltered, so any further warning from this scene
        // fails the row, including the two tetrahedra that expect none.
        EXPECT_EQ(
            capture.texts(spdlog::level::warn),
            row.warning.empty()
                ? std::vector<std::string>{}
                : std::vector<std::string>{
                      "<no file>:4:9 ConvexMesh Scene.floor.hull of Scene.floor: " + row.warning});
    }
}

// A shape the engine cannot build, of a size, radius or height that is not a positive, finite
// number, is an error at the shape; a capsule of height zero is a sphere. The geometry is made
// all the same.
TEST_F(MapGeometriesTest, AShapeOfASizeThatIsNotPositiveAndFiniteIsAnErrorAtTheShape)
{
    // `name` is the dotted member path and serves twice: as the field set in the scene and as the
    // end of the path in the error text. `zeroAllowed` excuses zero alone; a capsule height of
    // -0.5 is still an error.
    struct Dimension {
        const char* shape;
        const char* name;
        bool zeroAllowed;
    };
    const Dimension dimensions[]{{"Box", "size.x", false},      {"Box", "size.y", false},
                                 {"Box", "size.z", false},      {"Sphere", "radius", false},
                                 {"Cylinder", "radius", false}, {"Cylinder", "height", false},
                                 {"Capsule", "radius", false},  {"Capsule", "height", true}};
    // `text` is the expression written into the scene, `formatted` the number as the error prints
    // it. Infinity minus infinity is the way NaN is produced here.
    struct Value {
        const char* text;
        const char* formatted;
    };
    const Value values[]{{"0", "0"},
                         {"-0.5", "-0.5"},
                         {"Math.Functions.inf() - Math.Functions.inf()", "nan"},
                         {"Math.Functions.inf()", "inf"}};
    struct Case {
        std::string title;
        std::string members;
        std::vector<std::string> errors;
    };
    // Eight dimensions times four values give 32 rows, of which 31 expect an error; the capsule of
    // height zero is the exception.
    std::vector<Case> cases;
    for (const auto& dimension : dimensions) {
        for (const auto& value : values) {
            // The error names the body, so its name must be known before the row is added: the
            // current size is the index the new row will get. The fifth row, Box size.y 0, thus
            // expects "Scene.cart4.shape.size.y = 0".
            const std::string cart = "cart" + std::to_string(cases.size());
            // Converted to a string so that the characters are compared; two `const char*` would
            // compare addresses.
            const bool zero = std::string(value.text) == "0";
            cases.push_back({fmt::format("{} {} {}", dimension.shape, dimension.name, value.text),
                             fmt::format("    shape is Physics3D.Charges.{}:\n        {}: {}\n",
                                         dimension.shape, dimension.name, value.text),
                             zero && dimension.zeroAllowed
                                 ? std::vector<std::string>{}
                                 : std::vector<std::string>{fmt::format(
                                       "Shape size Scene.{}.shape.{} = {} must be a positive, "
                                       "finite number",
                                       cart, dimension.name, value.formatted)}});
        }
    }
    // The counterpart to the failing rows: a box with no size written must pass without an error
    // on its defaults.
    cases.push_back({"a box of the bundle's size", "    shape is Physics3D.Charges.Box\n", {}});
    std::vector<std::vector<std::string>> errorsByCart;
    const auto assembly = mapCartRows(mapper, cases, errorsByCart);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].title);
        EXPECT_EQ(errorsByCart[i], cases[i].errors);
        // Counts the geometries without looking at the shape: a bad size must not remove the
        // geometry from the body.
        EXPECT_EQ(geometriesOf(*assembly, "cart" + std::to_string(i)).size(), 1u);
    }
}

// Within a kind, the order the body lists its members in.
TEST_F(MapGeometriesTest, KindsComeInAFixedOrderWhateverTheTextSays)
{
    // The expected order is boxes, cylinders, capsules, spheres, then triangle meshes, although
    // the text starts with the mesh. Box `b` stays ahead of `a`, so names are not sorted within a
    // kind. The round brackets around the expected vector are needed because the macro would
    // otherwise split its arguments at the commas inside the braces.
    EXPECT_EQ(
        cartGeometries(mapper, R"(    skin is Physics3D.Charges.TriMesh:
        vertices: [Math.Vec3.from_xyz(0, 0, 0), Math.Vec3.from_xyz(1, 0, 0), Math.Vec3.from_xyz(0, 1, 0)]
        indices: [0, 1, 2]
    ball is Physics3D.Charges.Sphere
    b is Physics3D.Charges.Box
    pill is Physics3D.Charges.Capsule
    a is Physics3D.Charges.Box
    drum is Physics3D.Charges.Cylinder
)"),
        (std::vector<std::string>{"b: Box 0.5 0.5 0.5", "a: Box 0.5 0.5 0.5",
                                  "drum: Cylinder 0.5 1", "pill: Capsule 0.5 1", "ball: Sphere 0.5",
                                  "skin: TriMesh 1 triangles 0 1 2 of 3 indices, last "
                                  "vertex 0 1 0"}));
}

// The box inside the body must end up on that body with its switches and placement, while the one
// directly under the system must end up on the assembly with no body.
TEST_F(MapGeometriesTest, GeometriesTakeNamePlacementSwitchesAndFreeOnesGoToTheSystem)
{
    const auto assembly = mapper.mapObject(scenes.load(R"(Scene is Physics3D.System:
    cart is Physics3D.Bodies.RigidBody:
        ghost is Physics3D.Charges.Box:
            enable_collisions: false
            include_in_mass_properties: false
            local_transform.position: Math.Vec3.from_xyz(1, 2, 3)
    slab is Physics3D.Charges.Box:
        local_transform.position.z: -1
)"));
    EXPECT_EQ(errors(), std::vector<std::string>{});
    const auto* cart = assembly->getRigidBody(kvo::Name("cart"));
    // Asserted, not merely expected, because the lines below follow the pointer.
    ASSERT_NE(cart, nullptr);
    const auto* ghost = cart->getGeometry(kvo::Name("ghost"));
    ASSERT_NE(ghost, nullptr);
    EXPECT_FALSE(ghost->getEnableCollisions());
    EXPECT_FALSE(ghost->getEnableMassProperties());
    EXPECT_EQ(ghost->getFrame()->getLocalTranslate(), kvo::Vec3(1, 2, 3));
    // The scene names no material, and none is filled in.
    EXPECT_EQ(ghost->getMaterial(), nullptr);

    // The size has to be asserted first, as `front()` of an empty list is undefined.
    ASSERT_EQ(assembly->getGeometries().size(), 1u);
    const auto& slab = assembly->getGeometries().front();
    EXPECT_EQ(slab->getName().str(), "slab");
    EXPECT_EQ(slab->getRigidBody(), nullptr);
    // `slab` sets neither switch, so these two lines pin the defaults, the opposite of what
    // `ghost` asks for.
    EXPECT_TRUE(slab->getEnableCollisions());
    EXPECT_TRUE(slab->getEnableMassProperties());
    // Only z is written in the scene; x and y keep their zero.
    EXPECT_EQ(slab->getFrame()->getLocalTranslate(), kvo::Vec3(0, 0, -1));
}

// Shapes moved into the cache come back by the geometry's "uuid": the first claim takes the
// cached shape, each later claim a copy of its own, and each claim is one more geometry. A
// geometry taken from the cache is not made again from its fields.
TEST_F(MapGeometriesTest, CachedShapesAreTakenOnceAndClonedAfter)
{
    // Shared with the mapper, so the test can still ask the same cache afterwards which shapes
    // were consumed.
    const auto cache = std::make_shared<KvoCache>();
    // This reference is kept so that the shape's address can be compared with those of the mapped
    // geometries.
    kvoCollide::ShapeRef cached = new kvoCollide::Box(kvo::Vec3(1, 2, 3));
    kvo::AffineMatrix4x4 moved;
    // A placement of its own lets the test see whether a cached shape's transform is carried into
    // the geometry.
    moved.setTranslate(kvo::Vec3(5, 5, 5));
    cached->setLocalTransform(moved);
    cache->writeCollisionShape(cached);
    const std::string uuid = cached->getUuid().str();
    // Twelve spaces put the line below a geometry indented by eight, and also below `free`,
    // indented by four, so one text serves all four claims.
    const std::string claim = "            .uuid: \"" + uuid + "\"\n";
    VelmoraToKvoMapper own(simulation.get(), "model.velmora", cache);
    // `skin` gives neither vertices nor indices and would be refused if built from its fields, so
    // its success shows that the cache was used instead. `unknown` gives a uuid the cache does not
    // hold and one that is a number; neither may yield a geometry.
    const auto root =
        scenes.load("Scene is Physics3D.System:\n    cart is Physics3D.Bodies.RigidBody:\n"
                    "        first is Physics3D.Charges.ContactGeometry:\n" +
                    claim + "        second is Physics3D.Charges.TriMeshGeometry:\n" + claim +
                    "        skin is Physics3D.Charges.TriMesh:\n" + claim +
                    "        unknown is Physics3D.Charges.ContactGeometry:\n"
                    "            .uuid: \"not cached\"\n"
                    "            .uuid: 7\n"
                    "    free is Physics3D.Charges.ContactGeometry:\n" +
                    claim);
    // Opened after the scene is loaded, so the trace lines compared at the end come from the
    // mapping. The level must be trace, as the cache messages are logged there.
    velmora::log::LogCapture capture(spdlog::level::trace);
    const auto assembly = own.mapObject(root);
    EXPECT_EQ(errorsOf(own), std::vector<std::string>{});
    const auto* cart = assembly->getRigidBody(kvo::Name("cart"));
    ASSERT_NE(cart, nullptr);
    std::vector<std::string> names;
    for (const auto& geometry : cart->getGeometries()) {
        names.push_back(geometry->getName().str() + ": " + describe(*geometry));
        // The cached shape was moved to (5, 5, 5), so equality with a default matrix shows that
        // this transform is reset, for copies too.
        EXPECT_EQ(geometry->getShape()->getLocalTransform(), kvo::AffineMatrix4x4());
    }
    // `unknown` is absent from the list, and no error was raised for it above.
    EXPECT_EQ(names, (std::vector<std::string>{"first: Box 1 2 3", "second: Box 1 2 3",
                                               "skin: Box 1 2 3"}));
    ASSERT_EQ(assembly->getGeometries().size(), 1u);
    EXPECT_EQ(describe(*assembly->getGeometries().front()), "Box 1 2 3");

    // The free geometry of the system is mapped before the body.
    EXPECT_EQ(assembly->getGeometries().front()->getShape(), cached.get());
    // The three geometries of the body claim later, so each must hold a copy, though all of them
    // read "Box 1 2 3".
    for (const auto& geometry : cart->getGeometries()) {
        EXPECT_NE(geometry->getShape(), cached.get());
    }
    EXPECT_TRUE(cache->isConsumed(uuid));
    EXPECT_FALSE(cache->isConsumed("not cached"));
    // Four lines for four claims: `free`, `first`, `second` and `skin`. A copy logs the same text
    // as the original, and the unknown uuid logs nothing here.
    EXPECT_EQ(capture.texts(spdlog::level::trace),
              std::vector<std::string>(4, "Loading " + uuid + " from shape cache"));
}

} // namespace
} // namespace kvovelmora
