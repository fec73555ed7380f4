// Visuals of geometries and bodies: one drawable per shape with the engine's dimensions, placed
// where the object is, with its colour, material and texture; axes.

#include "NodeTree.h"
#include "TempFolder.h"

#include "kvoCollide/Box.h"
#include "kvoCollide/Capsule.h"
#include "kvoCollide/Convex.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/HeightField.h"
#include "kvoCollide/ShapeGroup.h"
#include "kvoCollide/Sphere.h"
#include "kvoCollide/Trimesh.h"
#include "kvoOSG/Visual.h"
#include "velmora/LogCapture.h"

#include <osg/Material>
#include <osg/Texture2D>
#include <osgDB/WriteFile>

#include <gtest/gtest.h>

#include <numbers>

namespace kvoOSG {
namespace {

using namespace kvoCollide;
using test::describe;
using test::describeAll;

// Corners 0 to 3 go round the bottom face and 4 to 7 lie above them in the same order, so {0, 1,
// 2, 0, 2, 3} is the bottom square as two triangles.
const std::vector<kvo::Vec3> cube = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                     {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

// Gives the shape a mesh of four vertices and six indices, hence the two triangles expected of it
// below. The reference returned takes hold of the raw pointer passed in.
ShapeRef withMesh(Shape* shape)
{
    RenderDataRef data = new RenderData();
    data->setMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 2, 1, 0, 1, 3},
                  {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    shape->setRenderData(data.get());
    return shape;
}

TEST(VisualTest, EachShapeIsDrawnWithTheEngineDimensions)
{
    // Boxes are given by half extents and drawn with full ones: {1, 2, 3} becomes 2 4 6. The
    // cube's six faces make 12 triangles, and index 99 lies beyond its eight vertices, which
    // leaves one of two triangles. The sphere of radius 0 shows that the mesh is used whatever the
    // shape's own size.
    const struct {
        ShapeRef shape;
        std::string drawn;
    } cases[] = {
        {new Box({1, 2, 3}), "Box 2 4 6"},
        {new Sphere(0.5), "Sphere 0.5"},
        {new Cylinder(0.5, 2.0), "Cylinder 0.5 2 along (0, 1, 0)"},
        {new Capsule(0.25, 1.0), "Capsule 0.25 1 along (0, 1, 0)"},
        {new Convex(cube), "Mesh of 12 triangles, flat"},
        {new Trimesh(cube, {0, 1, 2, 0, 2, 3}, 0), "Mesh of 2 triangles, flat"},
        // A triangle that names a vertex that is not there is not drawn.
        {new Trimesh(cube, {0, 1, 2, 0, 2, 99}, 0), "Mesh of 1 triangles, flat"},
        {new HeightField(3, 2, 2.0, 1.0), "HeightField 3x2"},
        // Render data with a mesh is drawn in place of the shape's own form.
        {withMesh(new Sphere(0.0)), "Mesh of 2 triangles, shared"},
        {withMesh(new Box({1, 1, 1})), "Mesh of 2 triangles, shared"},
    };
    for (const auto& c : cases) {
        // A new root for each case, so the single child counted below can only come from this
        // call.
        osg::ref_ptr<osg::Group> root = new osg::Group();
        GeometryRef geometry = new Geometry(c.shape.get());
        geometry->setName("g");
        // The root holds the node; the pointer returned is good only as long as the root keeps it.
        osg::MatrixTransform* visual = createVisual(geometry.get(), root.get());
        ASSERT_NE(visual, nullptr) << c.drawn;
        EXPECT_EQ(root->getNumChildren(), 1u);
        EXPECT_EQ(root->getChild(0), visual);
        EXPECT_EQ(visual->getName(), "g");
        // Comparing whole lists also proves that there is exactly one drawable.
        EXPECT_EQ(describeAll(*visual), std::vector<std::string>{c.drawn});
        // The drawable carries the shape's UUID as its name, which ties it back to the shape it
        // was made from.
        EXPECT_EQ(test::drawablesOf(*visual).front()->getName(), c.shape->getUuid().str());
    }
}

TEST(VisualTest, VisualsStandWhereTheirObjectsAreInTheWorld)
{
    osg::ref_ptr<osg::Group> root = new osg::Group();
    kvo::RigidBodyRef body = new kvo::RigidBody("cart");
    body->setLocalTransform(kvo::AffineMatrix4x4(kvo::Quat(), {1, 2, 3}));
    // A box turned about z and moved in its geometry, which is moved in the body.
    ShapeGroupRef group = new ShapeGroup();
    ShapeRef box = new Box({0.5, 0.5, 0.5});
    // A quaternion holds the half angle, so pi / 8 below means a turn by pi / 4. It takes the x
    // axis to (cos 45°, sin 45°, 0), both about 0.707, so one value serves for both.
    const double c = std::cos(std::numbers::pi / 4.0);
    box->setLocalTransform(kvo::AffineMatrix4x4(
        kvo::Quat(0, 0, std::sin(std::numbers::pi / 8.0), std::cos(std::numbers::pi / 8.0)),
        {0, 0, 1}));
    group->add(box.get());
    group->add(ShapeRef(new Sphere(0.1)).get());
    GeometryRef geometry = new Geometry(group.get());
    geometry->setName("shell");
    ASSERT_TRUE(body->add(geometry.get(), kvo::AffineMatrix4x4(kvo::Quat(), {0, 1, 0}), false));

    osg::MatrixTransform* shell = createVisual(geometry.get(), root.get());
    ASSERT_NE(shell, nullptr);
    // The geometry's own node stands in the world: the body's (1, 2, 3) plus the geometry's (0, 1,
    // 0) gives (1, 3, 3). The box's shift within the group is not part of it.
    EXPECT_TRUE(test::nearlyEqual(shell->getMatrix(), osg::Matrixd::translate(1, 3, 3)));
    // The group's children drawn at their places in the geometry.
    const auto drawables = test::drawablesOf(*shell);
    // Has to hold before the casts below, which take the first drawable for a box without
    // checking.
    ASSERT_EQ(describeAll(*shell), (std::vector<std::string>{"Box 1 1 1", "Sphere 0.1"}));
    const auto* drawnBox =
        static_cast<const osg::Box*>(static_cast<osg::ShapeDrawable*>(drawables[0])->getShape());
    // The shape's local transform ends up in the drawn box itself, relative to the geometry's
    // node, and not in a node of its own.
    EXPECT_EQ(drawnBox->getCenter(), osg::Vec3(0, 0, 1));
    EXPECT_EQ(test::direction(drawnBox->getRotation() * osg::Vec3(1, 0, 0)),
              test::direction(osg::Vec3(static_cast<float>(c), static_cast<float>(c), 0)));

    // The body form: the body's place, each geometry's place in it below.
    osg::MatrixTransform* cart = createVisual(body.get(), root.get(), 1.0f, true);
    ASSERT_NE(cart, nullptr);
    EXPECT_EQ(cart->getName(), "cart");
    EXPECT_TRUE(test::nearlyEqual(cart->getMatrix(), osg::Matrixd::translate(1, 2, 3)));
    ASSERT_EQ(cart->getNumChildren(), 2u);
    auto* place = dynamic_cast<osg::MatrixTransform*>(cart->getChild(0));
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->getName(), "shell");
    // Only the place within the body, since the parent node already holds (1, 2, 3); together they
    // give the same (1, 3, 3) as the geometry drawn alone.
    EXPECT_TRUE(test::nearlyEqual(place->getMatrix(), osg::Matrixd::translate(0, 1, 0)));
    EXPECT_EQ(describeAll(*place), (std::vector<std::string>{"Box 1 1 1", "Sphere 0.1"}));
    // The axes asked for.
    EXPECT_EQ(test::describe(*cart->getChild(1)->asGeode()->getDrawable(0)), "Lines of 3 segments");

    // The offset is relative to the body: (0, 0, 2) on top of (1, 2, 3) gives (1, 2, 5).
    osg::MatrixTransform* axes =
        createAxes(body.get(), kvo::AffineMatrix4x4(kvo::Quat(), {0, 0, 2}), root.get(), 0.1, 3.0f);
    ASSERT_NE(axes, nullptr);
    EXPECT_EQ(axes->getName(), "cart_axes");
    EXPECT_TRUE(test::nearlyEqual(axes->getMatrix(), osg::Matrixd::translate(1, 2, 5)));
    // Each call hangs its node directly under the root, in call order. Drawing the body made a new
    // node for the geometry and left the earlier "shell" in place.
    EXPECT_EQ(test::childNames(*root), (std::vector<std::string>{"shell", "cart", "cart_axes"}));
}

TEST(VisualTest, NothingIsMadeWithoutObjectRootOrForAnUndrawnSensor)
{
    osg::ref_ptr<osg::Group> root = new osg::Group();
    GeometryRef sensor = new Geometry(ShapeRef(new Sphere(0.001)).get());
    sensor->setSensor(true, false);
    kvo::RigidBodyRef body = new kvo::RigidBody();
    // The cast picks the overload: a bare nullptr would fit both the geometry and the body form.
    EXPECT_EQ(createVisual(static_cast<Geometry*>(nullptr), root.get()), nullptr);
    EXPECT_EQ(createVisual(sensor.get(), nullptr), nullptr);
    // The last argument decides whether sensors are drawn; the same call with true gives a node
    // below.
    EXPECT_EQ(createVisual(sensor.get(), root.get(), 1.0f, false, false), nullptr);
    EXPECT_EQ(createVisual(static_cast<kvo::RigidBody*>(nullptr), root.get()), nullptr);
    EXPECT_EQ(createVisual(body.get(), nullptr), nullptr);
    EXPECT_EQ(createAxes(nullptr, kvo::AffineMatrix4x4(), root.get()), nullptr);
    // The refused calls must also leave the root untouched, not merely return null.
    EXPECT_EQ(root->getNumChildren(), 0u);
    // Drawn when asked to, and a geometry without a shape gets its node all the same.
    EXPECT_NE(createVisual(sensor.get(), root.get(), 1.0f, false, true), nullptr);
    GeometryRef shapeless = new Geometry();
    osg::MatrixTransform* empty = createVisual(shapeless.get(), root.get());
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(test::drawablesOf(*empty).empty());
}

using TextureTest = test::TempFolderTest;

TEST_F(TextureTest, MaterialGivesDiffuseColourAndTextureToTheDrawable)
{
    osg::ref_ptr<osg::Image> image = new osg::Image();
    image->allocateImage(2, 2, 1, GL_RGB, GL_UNSIGNED_BYTE);
    std::fill(image->data(), image->data() + image->getTotalSizeInBytes(), 200);
    const std::string png = (m_dir / "wood.png").string();
    // Without the file the textured cases would fail for a reason that has nothing to do with
    // visuals.
    ASSERT_TRUE(osgDB::writeImageFile(*image, png));

    const struct {
        const char* what;
        std::string texture;
        Color colour;
        RenderMaterial::TextureMode mode;
        bool textured;
        Color drawn;
    } cases[] = {
        {"colour alone", "", {0.5, 0.25, 1, 1}, RenderMaterial::MODULATE, false, {0.5, 0.25, 1, 1}},
        {"texture and white", png, {1, 1, 1, 1}, RenderMaterial::MODULATE, true, {1, 1, 1, 1}},
        {"texture replacing", png, {1, 1, 1, 1}, RenderMaterial::REPLACE, true, {1, 1, 1, 1}},
        {"unreadable texture",
         (m_dir / "missing.png").string(),
         {1, 0, 0, 1},
         RenderMaterial::MODULATE,
         false,
         {1, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        // One capture per case, so the count at the end of the loop covers only this case's
        // warnings.
        velmora::log::LogCapture log(spdlog::level::warn);
        ShapeRef box = new Box({1, 1, 1});
        // Every case below sets a texture or a colour other than white and so gets a material. The
        // 0.1 grey given here must therefore never appear: the material's diffuse colour goes
        // before it.
        RenderDataRef data = new RenderData({0.1, 0.1, 0.1, 1});
        if (!c.texture.empty() || c.colour != Color{1, 1, 1, 1}) {
            RenderMaterialRef material = new RenderMaterial();
            material->setTexturePath(c.texture, c.mode);
            material->setDiffuseColor(c.colour);
            data->setRenderMaterial(material.get());
        }
        box->setRenderData(data.get());
        osg::ref_ptr<osg::Group> root = new osg::Group();
        GeometryRef geometry = new Geometry(box.get());
        // The state set belongs to the drawable, which the root keeps alive to the end of the
        // iteration.
        const osg::StateSet* state =
            test::drawablesOf(*createVisual(geometry.get(), root.get())).front()->getStateSet();
        ASSERT_NE(state, nullptr) << c.what;
        const auto* material =
            dynamic_cast<const osg::Material*>(state->getAttribute(osg::StateAttribute::MATERIAL));
        ASSERT_NE(material, nullptr) << c.what;
        // Compared exactly, which works because 0, 0.25, 0.5 and 1 have exact float values.
        EXPECT_EQ(material->getDiffuse(osg::Material::FRONT),
                  osg::Vec4(static_cast<float>(c.drawn.r), static_cast<float>(c.drawn.g),
                            static_cast<float>(c.drawn.b), static_cast<float>(c.drawn.a)))
            << c.what;
        const auto* texture = dynamic_cast<const osg::Texture2D*>(
            state->getTextureAttribute(0, osg::StateAttribute::TEXTURE));
        // A texture that can't be read leaves the drawable without one, yet the material's colour
        // still applies: the missing file gives plain red.
        EXPECT_EQ(texture != nullptr, c.textured) << c.what;
        if (texture) {
            EXPECT_EQ(texture->getName(), c.texture);
            ASSERT_NE(texture->getImage(), nullptr);
            // Two pixels wide, as the image written above, so the file's contents were loaded and
            // not just its path noted.
            EXPECT_EQ(texture->getImage()->s(), 2);
        }
        // The condition reads as (no texture asked for, or texture loaded) ? 0 : 1, so only the
        // missing file is expected to warn, and exactly once.
        EXPECT_EQ(log.texts(spdlog::level::warn).size(), c.texture.empty() || c.textured ? 0u : 1u)
            << c.what;
    }
}

TEST(VisualTest, ShapeWithoutRenderDataIsWhite)
{
    osg::ref_ptr<osg::Group> root = new osg::Group();
    GeometryRef geometry = new Geometry(ShapeRef(new Sphere(1.0)).get());
    const osg::StateSet* state =
        test::drawablesOf(*createVisual(geometry.get(), root.get())).front()->getStateSet();
    const auto* material =
        dynamic_cast<const osg::Material*>(state->getAttribute(osg::StateAttribute::MATERIAL));
    // Even without render data a material is set on the drawable, with opaque white as its diffuse
    // colour.
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->getDiffuse(osg::Material::FRONT), osg::Vec4(1, 1, 1, 1));
}

} // namespace
} // namespace kvoOSG
