// The visual builder: one collision-less engine geometry per visual geometry, its shape by the
// visual's class or from the shape cache, its node under the root; bodies reached twice; markers;
// mesh errors with their positions; textures; terrains.

#include "OsgFixture.h"

#include "Collada.h"
#include "TempTree.h"
#include "kvoCollide/Box.h"
#include "kvoCollide/Convex.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/Sphere.h"
#include "kvoCollide/Trimesh.h"
#include "kvoOSG/TerrainVoxelRenderer.h"
#include "kvovelmora/VisualMeshFiles.h"
#include "velmora/LogCapture.h"

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <set>

namespace kvovelmora {
namespace {

using kvoOSG::test::childNamed;
using kvoOSG::test::childNames;
using kvoOSG::test::describeAll;
using test::OsgFixture;

// "<kind> <dimensions>" of an engine shape, as the visuals' tests tell their drawables.
std::string engineShape(const kvoCollide::Shape* shape)
{
    // The engine stores half sizes, so a visual of size 2, 4, 6 reads "Box 1 2 3" here, while its
    // drawable is described with the full "Box 2 4 6".
    if (const auto* box = dynamic_cast<const kvoCollide::Box*>(shape)) {
        const kvo::Vec3 h = box->getHalfExtents();
        return fmt::format("Box {} {} {}", h.x, h.y, h.z);
    }
    if (const auto* sphere = dynamic_cast<const kvoCollide::Sphere*>(shape)) {
        return fmt::format("Sphere {}", sphere->getRadius());
    }
    if (const auto* cylinder = dynamic_cast<const kvoCollide::Cylinder*>(shape)) {
        return fmt::format("Cylinder {} {}", cylinder->getRadius(), cylinder->getHeight());
    }
    // Only the number of points is given, so two different hulls with equally many points read the
    // same.
    if (const auto* convex = dynamic_cast<const kvoCollide::Convex*>(shape)) {
        return fmt::format("Convex of {} points", convex->getVertices().size());
    }
    // A null shape comes through all the casts above, as dynamic_cast of a null pointer gives
    // null, and ends as "none".
    return shape ? "other" : "none";
}

// The body's geometries made by the builder: all but its contact box "hull".
std::vector<const kvoCollide::Geometry*> visualGeometries(const kvo::RigidBody& body)
{
    // Keeps the body's own order, because the tests pick entries by index. A debug marker counts
    // as one of them; a contact geometry is left out only when it is named exactly "hull".
    std::vector<const kvoCollide::Geometry*> found;
    for (const auto& geometry : body.getGeometries()) {
        if (geometry->getName().str() != "hull") {
            found.push_back(geometry.get());
        }
    }
    return found;
}

using VisualBuilderTest = OsgFixture;

TEST_F(VisualBuilderTest, EachVisualGeometryGetsACollisionlessGeometryAndANode)
{
    // The geometries are matched to these rows by index. The names box, can, gem, plain, sphere
    // are sorted as well as declared in this order, so a new row should keep both orders.
    const struct {
        const char* member;
        std::string engine;
        std::string drawn;
    } cases[] = {
        {"box is Visuals.Geometries.Box:\n            size: Math.Vec3.from_xyz(2, 4, 6)",
         "Box 1 2 3", "Box 2 4 6"},
        {"can is Visuals.Geometries.Cylinder:\n            radius: 0.25\n            height: 1.5",
         "Cylinder 0.25 1.5", "Cylinder 0.25 1.5 along (0, 1, 0)"},
        {"gem is Visuals.Geometries.ConvexMesh:\n            vertices: [Math.Vec3.from_xyz(0, 0, "
         "0), "
         "Math.Vec3.from_xyz(1, 0, 0), Math.Vec3.from_xyz(0, 1, 0), Math.Vec3.from_xyz(0, 0, 1)]",
         "Convex of 4 points", "Mesh of 4 triangles, flat"},
        {"plain is Visuals.Geometries.TriMeshGeometry", "none", ""},
        {"sphere is Visuals.Geometries.Sphere:\n            radius: 0.5", "Sphere 0.5",
         "Sphere 0.5"},
    };
    // Eight spaces put each member at the level of "hull"; the rows indent their own properties by
    // twelve to sit below it.
    std::string members;
    for (const auto& c : cases) {
        members += std::string("        ") + c.member + "\n";
    }
    EXPECT_TRUE(build("Scene is Physics3D.System:\n    cart is Physics3D.Bodies.RigidBody:\n"
                      "        hull is Physics3D.Charges.Box\n" +
                      members));
    EXPECT_EQ(errors(), std::vector<std::string>{});
    const auto geometries = visualGeometries(body("cart"));
    // Must stop the test on a mismatch, since the loop uses the same index for both lists.
    ASSERT_EQ(geometries.size(), std::size(cases));
    for (std::size_t i = 0; i < geometries.size(); ++i) {
        const std::string name = geometries[i]->getName().str();
        SCOPED_TRACE(name);
        // Confirms that the row belongs to this geometry before its shapes are compared; otherwise
        // a changed order would show up as puzzling shape differences.
        EXPECT_TRUE(std::string(cases[i].member).starts_with(name + " is"));
        EXPECT_FALSE(geometries[i]->getEnableCollisions());
        EXPECT_FALSE(geometries[i]->getEnableMassProperties());
        EXPECT_EQ(engineShape(geometries[i]->getShape()), cases[i].engine);
        const osg::MatrixTransform* node = childNamed(*root, name);
        // "plain" has no shape, yet it must have a node too; the node is just empty, hence the
        // empty list below and not a list with an empty string.
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(describeAll(*node), cases[i].drawn.empty()
                                          ? std::vector<std::string>{}
                                          : std::vector<std::string>{cases[i].drawn});
    }
    // The contact box keeps its collisions.
    EXPECT_TRUE(body("cart").getGeometry(kvo::Name("hull"))->getEnableCollisions());
}

TEST_F(VisualBuilderTest, BodyReachedTwiceIsMappedOnceAndASecondMapAddsNothing)
{
    // The cart is reached once as a member of "left" and once through "reference_body", which
    // names the same object. Mapping it per path would give two "look" geometries and two nodes.
    EXPECT_TRUE(build(R"(Scene is Physics3D.System:
    left is Physics3D.System:
        cart is Physics3D.Bodies.RigidBody:
            hull is Physics3D.Charges.Box
            look is Visuals.Geometries.Sphere
    reference_body: left.cart
)"));
    EXPECT_EQ(visualGeometries(body("cart")).size(), 1u);
    EXPECT_EQ(childNames(*root), std::vector<std::string>{"look"});
    // A repeated map finds the body already done: it returns false, and the counts below must
    // still be those of the first pass.
    EXPECT_FALSE(builder->map(scene));
    EXPECT_EQ(visualGeometries(body("cart")).size(), 1u);
    EXPECT_EQ(root->getNumChildren(), 1u);
}

TEST_F(VisualBuilderTest, CachedTrimeshIsDrawnAtOnceFromAClone)
{
    // One triangle, so that the drawn result "Mesh of 1 triangles" can come only from this shape.
    kvoCollide::TrimeshRef cached =
        new kvoCollide::Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, 0);
    cached->setRenderData(new kvoCollide::RenderData({0.2, 0.4, 0.6, 1}));
    // A shift of 2 along z, unlike the default transform, so the check on the clone fails if the
    // local transform is not carried over.
    const kvo::AffineMatrix4x4 cachedPlace(kvo::Quat(), {0, 0, 2});
    cached->setLocalTransform(cachedPlace);
    cache->writeCollisionShape(cached);
    // A cached shape without render data is not taken.
    kvoCollide::ShapeRef bare = new kvoCollide::Sphere(1.0);
    cache->writeCollisionShape(bare);

    // The first shape can be used, the second exists but has no render data, and the third is not
    // in the cache. The last two must end alike: not consumed, and a geometry without a shape.
    const struct {
        std::string uuid;
        bool taken;
    } cases[] = {
        {cached->getUuid().str(), true}, {bare->getUuid().str(), false}, {"no-such-shape", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uuid);
        // Each case begins with a new scene but relies on the cache still holding the two shapes
        // written above.
        startOver();
        const bool mapped = build(R"(Scene is Physics3D.System:
    cart is Physics3D.Bodies.RigidBody:
        hull is Physics3D.Charges.Box
        mesh is Visuals.Geometries.TriMeshGeometry:
            .uuid: ")" + c.uuid + R"("
)",
                                  true);
        // Nothing is waiting for a shape when the cache gave it: the result is false, and the
        // body gets the marker.
        EXPECT_EQ(mapped, !c.taken);
        EXPECT_EQ(cache->isConsumed(c.uuid), c.taken);
        const auto geometries = visualGeometries(body("cart"));
        // With a shape taken, the mesh comes first and the marker second; otherwise the mesh
        // geometry stands alone. The indexing below depends on this order.
        ASSERT_EQ(geometries.size(), c.taken ? 2u : 1u);
        const kvoCollide::Geometry& mesh = *geometries[0];
        EXPECT_EQ(mesh.getName().str(), "mesh");
        EXPECT_FALSE(mesh.getEnableCollisions());
        EXPECT_FALSE(mesh.getEnableMassProperties());
        EXPECT_EQ(describeAll(*childNamed(*root, "mesh")),
                  c.taken ? std::vector<std::string>{"Mesh of 1 triangles, flat"}
                          : std::vector<std::string>{});
        // Without a shape there is nothing further to compare, and the checks below would go
        // through a null pointer.
        if (!c.taken) {
            EXPECT_EQ(mesh.getShape(), nullptr);
            continue;
        }
        ASSERT_NE(mesh.getShape(), nullptr);
        // The body gets its own shape object, but the render data is the very same object as the
        // cached one: the clone shares it, so changing it through one would show in the other.
        EXPECT_NE(mesh.getShape(), cached.get());
        EXPECT_EQ(mesh.getShape()->getRenderData(), cached->getRenderData());
        EXPECT_EQ(mesh.getShape()->getLocalTransform(), cachedPlace);
        const kvoCollide::Geometry& marker = *geometries[1];
        EXPECT_EQ(engineShape(marker.getShape()), "Sphere 0.001");
        EXPECT_TRUE(marker.isSensor());
        EXPECT_FALSE(marker.getEnableCollisions());
        EXPECT_FALSE(marker.getEnableMassProperties());
        // The marker has a node as well, with an empty name, placed after the mesh's node.
        EXPECT_EQ(childNames(*root), (std::vector<std::string>{"mesh", ""}));
    }
}

TEST_F(VisualBuilderTest, MarkerOnlyWithDebugRenderFramesAndOnlyForBodiesWithoutNewVisuals)
{
    // One body without visuals beside one with a sphere. "bare" has one geometry only in debug
    // mode, its marker; "drawn" has one in both modes, its sphere, so a marker added there would
    // make two.
    const std::string text = R"(Scene is Physics3D.System:
    bare is Physics3D.Bodies.RigidBody:
        hull is Physics3D.Charges.Box
    drawn is Physics3D.Bodies.RigidBody:
        hull is Physics3D.Charges.Box
        look is Visuals.Geometries.Sphere
)";
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        startOver();
        EXPECT_TRUE(build(text, debug));
        EXPECT_EQ(visualGeometries(body("bare")).size(), debug ? 1u : 0u);
        EXPECT_EQ(visualGeometries(body("drawn")).size(), 1u);
    }
}

TEST_F(VisualBuilderTest, ExternalMeshPathsGiveErrorsAtTheirDeclaration)
{
    const velmora::test::TempTree files;
    // The faces 1 3 2 and 1 2 4 give the two triangles expected below. The second vertex, (1, 0,
    // 0), becomes (2, 0, 0) under the scale of 2.
    const std::string mesh =
        files.write("cup.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\n").string();
    const std::string collada =
        files.write("cup.dae", kvoOSG::test::collada(kvoOSG::test::colladaTriangle)).string();
    const std::string missing = (files.root() / "missing.obj").string();
    // An empty `error` marks a mesh that is read. The position 3:5 is where "look" is declared in
    // the text below: third line, after four spaces. Moving lines in that text moves the expected
    // position.
    const struct {
        std::string path;
        std::string error;
        std::string drawn;
        kvo::Vec3 second;
    } cases[] = {
        {mesh, "", "Mesh of 2 triangles, shared", {2, 0, 0}},
        // Through the scene graph's plug-in.
        {collada, "", "Mesh of 1 triangles, shared", {2, 0, 4}},
        {"meshes/cup.obj", "<no file>:3:5 Path meshes/cup.obj is not absolute", "", {}},
        {missing, "<no file>:3:5 Invalid .obj file", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        startOver();
        // The result is true for the failing paths too: a bad path is reported as an error, and
        // the visual still gets its geometry and node.
        EXPECT_TRUE(build(R"(Cart is Physics3D.Bodies.RigidBody:
    hull is Physics3D.Charges.Box
    look is Visuals.Geometries.ExternalTriMeshGeometry:
        path: ")" + c.path +
                          R"("
        scale: Math.Vec3.from_xyz(2, 2, 2)

Scene is Physics3D.System:
    cart is Cart
)"));
        EXPECT_EQ(errors(),
                  c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
        const auto geometries = visualGeometries(body("cart"));
        // One geometry whether or not the file was read; a failure shows only in its null shape.
        ASSERT_EQ(geometries.size(), 1u);
        // A mesh that was read is carried by a sphere of no size, scaled as the model says.
        const kvoCollide::Shape* shape = geometries[0]->getShape();
        EXPECT_EQ(shape != nullptr, c.error.empty());
        if (shape) {
            // The triangles are in the render data and not in the sphere, so the engine shape
            // alone says nothing about the mesh.
            EXPECT_EQ(engineShape(shape), "Sphere 0");
            EXPECT_EQ(shape->getRenderData()->getVertices()[1], c.second);
        }
        EXPECT_EQ(describeAll(*childNamed(*root, "look")),
                  c.drawn.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.drawn});
    }
}

TEST_F(VisualBuilderTest, BodiesThatShowNoVisualOfTheirOwnShowTheirCollisionGeometries)
{
    const velmora::test::TempTree files;
    const std::string cup = files.write("cup.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n").string();
    const std::string missing = (files.root() / "missing.dae").string();
    // `drawn` says whether the body falls back to its collision geometries. One visual that is not
    // read is enough for that, even beside a sphere that shows, as in "unread".
    const struct {
        std::string body;
        std::string visuals;
        bool drawn;
    } cases[] = {
        {"bare", "", true},
        {"looked", "look is Visuals.Geometries.Sphere", false},
        {"meshed",
         "look is Visuals.Geometries.ExternalTriMeshGeometry:\n            path: \"" + cup + "\"",
         false},
        // A visual without a shape shows nothing.
        {"shapeless", "look is Visuals.Geometries.TriMeshGeometry", true},
        // A visual mesh that is not read, beside one that shows.
        {"unread",
         "look is Visuals.Geometries.Sphere\n        mesh is "
         "Visuals.Geometries.ExternalTriMeshGeometry:\n            path: \"" +
             missing + "\"",
         true},
        {"relative",
         "mesh is Visuals.Geometries.ExternalTriMeshGeometry:\n            path: \"cup.obj\"",
         true},
    };
    std::string text = "Scene is Physics3D.System:\n";
    std::vector<std::string> drawn;
    for (const auto& c : cases) {
        text += "    " + c.body + " is Physics3D.Bodies.RigidBody:\n        " + c.body +
                "_hull is Physics3D.Charges.Box\n        " + c.body +
                "_tip is Physics3D.Charges.Sphere\n        " + c.visuals + "\n";
        // Collects the names in declaration order, hull before tip: four bodies are drawn, so
        // eight names are expected.
        if (c.drawn) {
            drawn.insert(drawn.end(), {c.body + "_hull", c.body + "_tip"});
        }
    }
    for (const bool collisionGeometries : {false, true}) {
        SCOPED_TRACE(collisionGeometries);
        startOver();
        velmora::log::LogCapture log(spdlog::level::warn);
        // Loading and mapping are separate steps here, so that the setting is in place on the
        // builder before it maps.
        load(text);
        builder->setDrawCollisionGeometries(collisionGeometries);
        EXPECT_TRUE(builder->map(scene));
        std::vector<std::string> names;
        for (const auto& node : builder->getCollisionGeometryNodes()) {
            names.push_back(node->getName());
            // The listed nodes must also hang under the root; a node that is only in the list
            // would not be drawn.
            EXPECT_TRUE(root->containsNode(node.get()));
        }
        EXPECT_EQ(names, collisionGeometries ? drawn : std::vector<std::string>{});
        // The mesh not read is an error when nothing is drawn in its place, else a warning.
        const std::string relative = "Physics3D.Bodies.RigidBody:28:9 Path cup.obj is not absolute";
        const std::vector<std::string> withUnread = {
            "Physics3D.Bodies.RigidBody:23:9 Invalid .obj file", relative};
        // Only the missing file changes from error to warning when something is drawn in its
        // place. The relative path is a mistake in the model itself and stays an error in both
        // modes.
        EXPECT_EQ(errors(), collisionGeometries ? std::vector<std::string>{relative} : withUnread);
        EXPECT_EQ(log.texts(spdlog::level::warn),
                  collisionGeometries
                      ? std::vector<std::string>{"Cannot read the visual mesh " + missing +
                                                 " (it does not exist): collision geometries "
                                                 "are drawn in its place"}
                      : std::vector<std::string>{});
    }
}

TEST_F(VisualBuilderTest, AVisualMeshNotReadIsOneWarningForAllItsBodies)
{
    // Two bodies from one model share the unreadable path. The warning comes once, but each body
    // still gets its own hull drawn, which makes two nodes.
    const velmora::test::TempTree files;
    const std::string missing = (files.root() / "missing.dae").string();
    velmora::log::LogCapture log(spdlog::level::warn);
    load(R"(Cart is Physics3D.Bodies.RigidBody:
    hull is Physics3D.Charges.Box
    look is Visuals.Geometries.ExternalTriMeshGeometry:
        path: ")" +
         missing +
         R"("

Scene is Physics3D.System:
    left is Cart
    right is Cart
)");
    builder->setDrawCollisionGeometries(true);
    EXPECT_TRUE(builder->map(scene));
    EXPECT_EQ(errors(), std::vector<std::string>{});
    EXPECT_EQ(log.texts(spdlog::level::warn).size(), 1u);
    EXPECT_EQ(builder->getCollisionGeometryNodes().size(), 2u);
}

// Every object the root reaches through its object members, the root first.
std::vector<std::shared_ptr<velmora::Core::Object>>
objectsUnder(const std::shared_ptr<velmora::Core::Object>& root)
{
    // Serves as result and work queue at once: members found are appended and visited later, so
    // the objects come out level by level.
    std::vector<std::shared_ptr<velmora::Core::Object>> found{root};
    // Starts with the root, so that an object referring back to it is not added again; this set is
    // what ends the walk when objects refer to each other in a circle.
    std::set<const velmora::Core::Object*> seen{root.get()};
    // Goes by index because push_back may move the vector's storage, which would invalidate
    // iterators and references into it.
    for (std::size_t i = 0; i < found.size(); ++i) {
        std::vector<std::shared_ptr<velmora::Core::Object>> members;
        found[i]->extractObjectFieldsTo(members);
        found[i]->extractArrayObjectsTo(members);
        for (auto& member : members) {
            // Null members are skipped, and an object reached by several paths is kept only the
            // first time. The raw pointer is recorded before the shared pointer is moved away.
            if (member && seen.insert(member.get()).second) {
                found.push_back(std::move(member));
            }
        }
    }
    return found;
}

// A visual mesh file that the readers refuse unread gives one warning with why, the same where
// the view draws collision geometries in its place and where `velmora --check` looks for it, and
// no reader's error beside it.
TEST_F(VisualBuilderTest, AnUnreadableVisualMeshIsTheSameWarningInTheViewAndTheCheck)
{
    const velmora::test::TempTree files;
    // A folder with a mesh file's extension: the path exists, so a test for existence alone would
    // not find it unreadable.
    files.mkdir("folder.stl");
    const struct {
        const char* file;
        const char* why;
    } cases[] = {
        {"missing.obj", "it does not exist"},
        {"missing.dae", "it does not exist"},
        {"folder.stl", "it is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        startOver();
        const std::string path = (files.root() / c.file).string();
        const std::vector<std::string> warning{"Cannot read the visual mesh " + path + " (" +
                                               c.why +
                                               "): collision geometries are drawn in its place"};
        {
            // This capture lives in its own block, so it has ended before the check's capture
            // starts and neither sees the other's warning.
            velmora::log::LogCapture log(spdlog::level::warn);
            load("Cart is Physics3D.Bodies.RigidBody:\n    hull is Physics3D.Charges.Box\n"
                 "    look is Visuals.Geometries.ExternalTriMeshGeometry:\n        path: \"" +
                 path + "\"\n\nScene is Physics3D.System:\n    left is Cart\n    right is Cart\n");
            builder->setDrawCollisionGeometries(true);
            EXPECT_TRUE(builder->map(scene));
            // Compares the whole log with one line, so a second warning for the other body or a
            // message from a reader would fail it.
            EXPECT_EQ(log.texts(), warning);
        }
        velmora::log::LogCapture log(spdlog::level::warn);
        // Walks the loaded objects without the builder and must arrive at one warning for the two
        // bodies, worded exactly as in the view.
        EXPECT_EQ(warnUnreadVisualMeshes(objectsUnder(scene)), 1u);
        EXPECT_EQ(log.texts(), warning);
    }
}

TEST_F(VisualBuilderTest, MeshDeclaredInABlockTakesItsOwnDeclarationToken)
{
    // The mesh is a member of the body's block, not of the body's model (the bundle's rigid
    // body), so its declaring assignment is found through the block.
    EXPECT_TRUE(build(R"(Scene is Physics3D.System:
    cart is Physics3D.Bodies.RigidBody:
        hull is Physics3D.Charges.Box
        look is Visuals.Geometries.ExternalTriMeshGeometry:
            path: "cup.obj"
)"));
    EXPECT_EQ(errors(), std::vector<std::string>{
                            "Physics3D.Bodies.RigidBody:4:9 Path cup.obj is not absolute"});
}

TEST_F(VisualBuilderTest, TexturesOnlyFromAbsolutePathsOnShapesWithRenderData)
{
    const velmora::test::TempTree files;
    const std::string mesh =
        files.write("cup.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n").string();
    // Just a path: no such image is written, and the absolute case still expects a material, so
    // the builder records the path without needing the file.
    const std::string texture = (files.root() / "wood.png").string();
    // An empty `logged` means that nothing at error level may appear, which includes the relative
    // texture: it is left out without an error. The other two rows name what the visual lacks to
    // carry a texture.
    const struct {
        const char* what;
        std::string visual;
        std::string texturePath;
        std::string logged;
        bool textured;
    } cases[] = {
        {"mesh with an absolute texture",
         "Visuals.Geometries.ExternalTriMeshGeometry:\n"
         "            path: \"" +
             mesh + "\"",
         texture, "", true},
        {"mesh with a relative texture",
         "Visuals.Geometries.ExternalTriMeshGeometry:\n"
         "            path: \"" +
             mesh + "\"",
         "wood.png", "", false},
        {"box without render data", "Visuals.Geometries.Box:", texture,
         "Missing render data in visual geometry look", false},
        {"trimesh without shape", "Visuals.Geometries.TriMeshGeometry:", texture,
         "Missing shape in visual geometry look", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startOver();
        velmora::log::LogCapture log(spdlog::level::err);
        EXPECT_TRUE(build(R"(Scene is Physics3D.System:
    cart is Physics3D.Bodies.RigidBody:
        hull is Physics3D.Charges.Box
        look is )" + c.visual +
                          R"(
            material is Visuals.Materials.TextureMaterial:
                path: ")" +
                          c.texturePath + R"("
)"));
        EXPECT_EQ(log.texts(), c.logged.empty() ? std::vector<std::string>{}
                                                : std::vector<std::string>{c.logged});
        // The first entry exists in every case, since a visual without a shape gets a geometry
        // too; only its shape is null.
        const kvoCollide::Shape* shape = visualGeometries(body("cart"))[0]->getShape();
        // Both the shape and its render data may be missing, so each is tested before the material
        // is asked for.
        const kvoCollide::RenderMaterial* material =
            shape && shape->getRenderData() ? shape->getRenderData()->getRenderMaterial() : nullptr;
        ASSERT_EQ(material != nullptr, c.textured);
        if (material) {
            EXPECT_EQ(material->getTexturePath(), texture);
            // MODULATE multiplies the texture by the diffuse colour, so plain white leaves the
            // texture's own colours as they are.
            EXPECT_EQ(material->getTextureMode(), kvoCollide::RenderMaterial::MODULATE);
            EXPECT_EQ(material->getDiffuseColor(), (kvoCollide::Color{1, 1, 1, 1}));
        }
    }
}

TEST_F(VisualBuilderTest, TerrainGetsARendererInTheSimulation)
{
    EXPECT_TRUE(build(R"(Scene is Physics3D.System:
    ground is Terrain.Terrain:
        num_elements_x: 4
        num_elements_y: 2
)"));
    // The renderer is not returned by the builder, so it is looked up by its type among the
    // simulation's listeners.
    const auto listeners = simulation->getEventListeners();
    const auto renderer = std::find_if(listeners.begin(), listeners.end(), [](const auto& l) {
        return dynamic_cast<kvoOSG::TerrainVoxelRenderer*>(l.get()) != nullptr;
    });
    // Has to stop the test when nothing was found, because the next line dereferences the
    // iterator; the static_cast there relies on the type test in the search.
    ASSERT_NE(renderer, listeners.end());
    const auto& terrainRenderer = static_cast<const kvoOSG::TerrainVoxelRenderer&>(**renderer);
    EXPECT_FALSE(terrainRenderer.getRenderHeights());
    EXPECT_TRUE(terrainRenderer.getRenderSoilParticlesMesh());
    // The scene has no bodies, so the terrain's node must be the only child of the root.
    EXPECT_EQ(childNames(*root), std::vector<std::string>{"ground"});
}

TEST_F(VisualBuilderTest, WhatTheEngineMapperDidNotMapIsLoggedAndNothingElseIsMapped)
{
    // A body of visuals alone has no mass properties: the engine mapper leaves it out.
    toKvoMapper = std::make_shared<VelmoraToKvoMapper>(simulation.get(), "model.velmora", cache);
    // Only loaded: the new engine mapper never maps this scene, so the builder finds no
    // counterpart for the body or the terrain.
    scene = scenes.load(R"(Scene is Physics3D.System:
    ghost is Physics3D.Bodies.RigidBody:
        look is Visuals.Geometries.Sphere
    ground is Terrain.Terrain
)");
    // The builder must be made anew as well, so that it asks the replaced engine mapper and not
    // the one from the fixture.
    builder = std::make_unique<VelmoraToOsgMapper>(toKvoMapper, root.get(), reporter, false);
    velmora::log::LogCapture log(spdlog::level::err);
    // Nothing mapped into the engine: no engine body, no engine terrain.
    EXPECT_FALSE(builder->map(scene));
    // One line for each object, in declaration order: a missing body does not keep the builder
    // from going on to the terrain.
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               "Missing KVO rigid body for Scene.ghost",
                               "kvoTerrain not found for Velmora terrain named Scene.ground"}));
    EXPECT_EQ(root->getNumChildren(), 0u);

    // Neither a system nor a rigid body.
    const auto vector = scenes.load("V is Math.Vec3");
    // A root object of another kind is no failure to report; the builder just has nothing to map
    // and returns false.
    EXPECT_FALSE(builder->map(vector));
}

} // namespace
} // namespace kvovelmora
