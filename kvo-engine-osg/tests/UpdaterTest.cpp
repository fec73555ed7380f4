// What moves visuals after a step: the scene updater, the updater of a deformed mesh's visual,
// and the terrain renderer.

#include "NodeTree.h"

#include "kvoCollide/Box.h"
#include "kvoCollide/HeightField.h"
#include "kvoCollide/Trimesh.h"
#include "kvoOSG/SceneUpdater.h"
#include "kvoOSG/TerrainVoxelRenderer.h"
#include "kvoOSG/Visual.h"
#include "kvoOSG/VisualUpdater.h"
#include "kvoSDK/Simulation.h"
#include "kvoUtil/TrimeshDeformer.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kvoOSG {
namespace {

using test::asOsg;
using test::nearlyEqual;

TEST(UpdaterTest, SceneUpdaterMovesEveryVisualWithWhatItShows)
{
    osg::ref_ptr<osg::Group> root = new osg::Group();
    kvo::RigidBodyRef body = new kvo::RigidBody("cart");
    kvoCollide::GeometryRef geometry =
        new kvoCollide::Geometry(kvoCollide::ShapeRef(new kvoCollide::Box({1, 1, 1})).get());
    geometry->setName("hull");
    body->add(geometry.get(), kvo::AffineMatrix4x4(kvo::Quat(), {0, 0, 1}), false);
    kvo::RigidBodyRef gone = new kvo::RigidBody("gone");
    osg::MatrixTransform* hull = createVisual(geometry.get(), root.get());
    osg::MatrixTransform* cart = createVisual(body.get(), root.get());
    osg::MatrixTransform* axes =
        createAxes(body.get(), kvo::AffineMatrix4x4(kvo::Quat(), {2, 0, 0}), root.get());
    osg::MatrixTransform* stale = createVisual(gone.get(), root.get());
    // A child of the root that no visual function made keeps its matrix.
    osg::ref_ptr<osg::MatrixTransform> foreign =
        new osg::MatrixTransform(osg::Matrixd::scale(2, 2, 2));
    foreign->setUserData(new osg::Referenced());
    root->addChild(foreign.get());
    gone = nullptr;

    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    kvo::ref_ptr<SceneUpdater> updater = new SceneUpdater(root.get());
    EXPECT_EQ(updater->getActivationMask(), kvoSDK::EventListener::POST_STEP);
    ASSERT_TRUE(simulation->add(updater.get()));
    const kvo::AffineMatrix4x4 moved(kvo::Quat::fromAxisAngle({0, 0, 1}, 0.5), {4, 5, 6});
    body->setLocalTransform(moved);
    EXPECT_TRUE(nearlyEqual(cart->getMatrix(), osg::Matrixd()));
    simulation->stepForward();

    EXPECT_TRUE(nearlyEqual(cart->getMatrix(), asOsg(moved)));
    EXPECT_TRUE(nearlyEqual(hull->getMatrix(),
                            asOsg(kvo::AffineMatrix4x4(kvo::Quat(), {0, 0, 1}) * moved)));
    EXPECT_TRUE(nearlyEqual(axes->getMatrix(),
                            asOsg(kvo::AffineMatrix4x4(kvo::Quat(), {2, 0, 0}) * moved)));
    EXPECT_TRUE(nearlyEqual(stale->getMatrix(), osg::Matrixd()));
    EXPECT_TRUE(nearlyEqual(foreign->getMatrix(), osg::Matrixd::scale(2, 2, 2)));
    EXPECT_THROW(kvo::ref_ptr<SceneUpdater>(new SceneUpdater(nullptr)), std::invalid_argument);
}

TEST(UpdaterTest, DeformedMeshVisualTakesTheMeshAgainAfterEachStep)
{
    osg::ref_ptr<osg::Group> root = new osg::Group();
    kvoCollide::TrimeshRef mesh =
        new kvoCollide::Trimesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, 0);
    kvoCollide::GeometryRef geometry = new kvoCollide::Geometry(mesh.get());
    geometry->setName("cup_mesh");
    kvo::ref_ptr<kvoUtil::TrimeshDeformer> deformer =
        new kvoUtil::TrimeshDeformer(mesh.get(), geometry.get());

    const kvoSDK::EventListenerRef updater = createVisualUpdater(deformer.get(), root.get());
    ASSERT_TRUE(updater);
    EXPECT_EQ(updater->getActivationMask(), kvoSDK::EventListener::POST_STEP);
    osg::MatrixTransform* visual = test::childNamed(*root, "cup_mesh");
    ASSERT_NE(visual, nullptr);
    auto* drawable = test::drawablesOf(*visual).front()->asGeometry();
    auto* vertices = static_cast<osg::Vec3Array*>(drawable->getVertexArray());
    ASSERT_EQ(vertices->size(), 3u);
    // What the drawn mesh shows is overwritten: the step gives it the mesh's vertices again.
    (*vertices)[1].set(9, 9, 9);
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    simulation->add(updater.get(), 50);
    simulation->stepForward();
    vertices = static_cast<osg::Vec3Array*>(drawable->getVertexArray());
    ASSERT_EQ(vertices->size(), 3u);
    EXPECT_EQ((*vertices)[1], osg::Vec3(1, 0, 0));

    // A listener of another kind, and no root, give nothing.
    kvo::ref_ptr<SceneUpdater> other = new SceneUpdater(root.get());
    EXPECT_FALSE(createVisualUpdater(other.get(), root.get()));
    EXPECT_FALSE(createVisualUpdater(deformer.get(), nullptr));
    EXPECT_FALSE(createVisualUpdater(nullptr, root.get()));
    EXPECT_EQ(root->getNumChildren(), 1u);
}

TEST(UpdaterTest, TerrainRendererDrawsTheHeightFieldAndFollowsIt)
{
    osg::ref_ptr<osg::Group> root = new osg::Group();
    kvoTerrain::TerrainRef terrain = new kvoTerrain::Terrain(4, 2, 0.5, 1.0);
    terrain->setName("ground");
    kvo::RigidBodyRef body = new kvo::RigidBody("ground_RigidBody");
    body->add(terrain->getGeometry(), false);
    body->setLocalTransform(kvo::AffineMatrix4x4(kvo::Quat(), {0, 0, -1}));
    kvo::ref_ptr<TerrainVoxelRenderer> renderer =
        new TerrainVoxelRenderer(terrain.get(), root.get());
    renderer->setRenderHeights(false, -1.25, 1.25);
    renderer->setRenderSoilParticlesMesh(true);
    EXPECT_TRUE(renderer->getRenderSoilParticlesMesh());

    EXPECT_EQ(test::childNames(*root), std::vector<std::string>{"ground"});
    EXPECT_EQ(renderer->getNode(), root->getChild(0));
    EXPECT_TRUE(nearlyEqual(renderer->getNode()->getMatrix(), osg::Matrixd::translate(0, 0, -1)));
    // Five by three samples, centred; two triangles per element.
    auto* points = static_cast<osg::Vec3Array*>(renderer->getSurface()->getVertexArray());
    ASSERT_EQ(points->size(), 15u);
    EXPECT_EQ((*points)[0], osg::Vec3(-1, -0.5f, 0));
    EXPECT_EQ((*points)[14], osg::Vec3(1, 0.5f, 0));
    EXPECT_EQ(test::triangleCount(*renderer->getSurface()), 16u);

    auto* field = static_cast<kvoCollide::HeightField*>(terrain->getGeometry()->getShape());
    field->setHeight(4, 2, 1.25);
    field->setHeight(0, 0, -5.0);
    renderer->setRenderHeights(true, -1.25, 1.25);
    kvoSDK::SimulationRef simulation = new kvoSDK::Simulation();
    simulation->add(renderer.get(), 50);
    simulation->add(new SceneUpdater(root.get()), 50);
    body->setLocalTransform(kvo::AffineMatrix4x4(kvo::Quat(), {0, 0, -2}));
    simulation->stepForward();
    EXPECT_EQ((*points)[14].z(), 1.25f);
    const auto* colours = static_cast<osg::Vec4Array*>(renderer->getSurface()->getColorArray());
    // Red at the top of the range, blue at and below its bottom.
    EXPECT_EQ((*colours)[14], osg::Vec4(1, 0, 0, 1));
    EXPECT_EQ((*colours)[0], osg::Vec4(0, 0, 1, 1));
    EXPECT_TRUE(nearlyEqual(renderer->getNode()->getMatrix(), osg::Matrixd::translate(0, 0, -2)));

    using Renderer = kvo::ref_ptr<TerrainVoxelRenderer>;
    EXPECT_THROW(Renderer(new TerrainVoxelRenderer(nullptr, root.get())), std::invalid_argument);
    EXPECT_THROW(Renderer(new TerrainVoxelRenderer(terrain.get(), nullptr)), std::invalid_argument);
}

} // namespace
} // namespace kvoOSG
