// What a shape is drawn with (colour, mesh, material), copied with the shape; sensors; and
// geometries placed as a body takes them.

#include "kvoCollide/RenderData.h"
#include "kvo/RigidBody.h"
#include "kvoCollide/Box.h"
#include "kvoCollide/Sphere.h"

#include <gtest/gtest.h>

#include <limits>

namespace kvoCollide {
namespace {

using Points = std::vector<kvo::Vec3>;
using Indices = std::vector<std::uint32_t>;

// Checks that a mesh is taken whole or not at all, that a cloned shape gets render data and a
// material of its own, and that a body places a geometry only when it takes it. These three
// vertices are shared by the mesh and clone tests; they make 3 the first index out of range.
// Refusals are tried on objects whose state is already known, so that it can be read back
// unchanged.
const Points corners = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

TEST(RenderDataTest, MeshIsRefusedWhenItWouldReadOutOfRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        Points vertices;
        Indices indices;
        Points normals;
        bool taken;
    } cases[] = {
        {"triangle", corners, {0, 1, 2}, {}, true},
        {"with a normal per vertex", corners, {0, 1, 2}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, true},
        {"nothing", {}, {}, {}, true},
        {"index at the vertex count", corners, {0, 1, 3}, {}, false},
        {"index count not a multiple of 3", corners, {0, 1}, {}, false},
        {"fewer normals than vertices", corners, {0, 1, 2}, {{0, 0, 1}}, false},
        {"non-finite vertex", {{nan, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {}, false},
        {"non-finite normal", corners, {0, 1, 2}, {{0, 0, 1}, {0, 0, 1}, {nan, 0, 1}}, false},
    };
    for (const auto& c : cases) {
        RenderDataRef data = new RenderData();
        // Every case starts from a one-vertex mesh at (5, 5, 5), a point found in none of the
        // cases, so a mesh that survived a refusal is recognised.
        ASSERT_TRUE(data->setMesh({{5, 5, 5}}, {0, 0, 0}));
        EXPECT_EQ(data->setMesh(c.vertices, c.indices, c.normals), c.taken) << c.what;
        // A refused mesh leaves the earlier one.
        EXPECT_EQ(data->getVertices(), (c.taken ? c.vertices : Points{{5, 5, 5}})) << c.what;
        // An empty mesh is accepted and takes the earlier one away, so hasMesh is false only
        // there; after a refusal the earlier mesh still counts.
        EXPECT_EQ(data->hasMesh(), !c.taken || !c.indices.empty()) << c.what;
    }
}

TEST(RenderDataTest, CloneCopiesMeshAndMaterialDeeply)
{
    SphereRef sphere = new Sphere(0.0);
    RenderDataRef data = new RenderData({0.5, 0.5, 0.5, 1.0});
    ASSERT_TRUE(data->setMesh(corners, {0, 1, 2}));
    RenderMaterialRef material = new RenderMaterial();
    material->setTexturePath("/textures/wood.png", RenderMaterial::REPLACE);
    material->setDiffuseColor({1, 0, 0, 1});
    data->setRenderMaterial(material.get());
    sphere->setRenderData(data.get());

    const ShapeRef copy = sphere->clone();
    const RenderData* copied = copy->getRenderData();
    ASSERT_NE(copied, nullptr);
    // Equal contents alone would also hold for shared data; the differing pointers show a separate
    // object, for the material below as well.
    EXPECT_NE(copied, data.get());
    EXPECT_EQ(copied->getColor(), data->getColor());
    EXPECT_EQ(copied->getVertices(), corners);
    EXPECT_EQ(copied->getIndices(), (Indices{0, 1, 2}));
    ASSERT_NE(copied->getRenderMaterial(), nullptr);
    EXPECT_NE(copied->getRenderMaterial(), material.get());
    EXPECT_EQ(copied->getRenderMaterial()->getTexturePath(), "/textures/wood.png");
    EXPECT_EQ(copied->getRenderMaterial()->getTextureMode(), RenderMaterial::REPLACE);
    // The original turns green after the clone was made; the copy must stay red.
    material->setDiffuseColor({0, 1, 0, 1});
    EXPECT_EQ(copied->getRenderMaterial()->getDiffuseColor(), (Color{1, 0, 0, 1}));
}

TEST(RenderDataTest, BodyPlacesAGeometryItTakesAndNotOneItRefuses)
{
    kvo::RigidBodyRef body = new kvo::RigidBody();
    kvo::RigidBodyRef other = new kvo::RigidBody();
    GeometryRef geometry = new Geometry(BoxRef(new Box({1, 1, 1})).get());
    const kvo::AffineMatrix4x4 place(kvo::Quat(), {1, 2, 3});
    ASSERT_TRUE(body->add(geometry.get(), place, false));
    EXPECT_EQ(geometry->getRigidBody(), body.get());
    EXPECT_EQ(geometry->getLocalTransform(), place);
    // The geometry already belongs to body, so other refuses it. The identity transform offered
    // with the refused call must not overwrite (1, 2, 3).
    EXPECT_FALSE(other->add(geometry.get(), kvo::AffineMatrix4x4(), false));
    EXPECT_EQ(geometry->getLocalTransform(), place);
    EXPECT_FALSE(body->add(nullptr, place, false));

    EXPECT_FALSE(geometry->isSensor());
    geometry->setSensor(true, false);
    EXPECT_TRUE(geometry->isSensor());
    EXPECT_FALSE(geometry->getSensorContactPoints());
}

} // namespace
} // namespace kvoCollide
