// Tall boxes tipping back onto the face they stood on: the corners that bounce are pulled back onto
// the bounce's path, and the edge they pivot on stays on the floor.

#include "Scene.h"
#include "kvo/ContactMaterial.h"
#include "kvoCollide/HeightField.h"
#include "kvoTerrain/Terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kvoBullet::test {
namespace {

// How deep the box's lowest corner reaches below z = 0.
double depthOf(const kvo::RigidBody* body, const kvo::Vec3& half)
{
    const kvo::AffineMatrix4x4 frame = body->getFrame()->getMatrix();
    double lowest = 1e9;
    for (const double x : {-half.x, half.x}) {
        for (const double y : {-half.y, half.y}) {
            for (const double z : {-half.z, half.z}) {
                lowest = std::min(lowest, frame.transformPoint(kvo::Vec3(x, y, z)).z);
            }
        }
    }
    return -lowest;
}

TEST(TippingLandingTest, ATallBoxTippingOntoItsFaceLandsWithoutDepth)
{
    // A box standing on one edge of its base, tilted by less than it takes to topple, tips back
    // about that edge and lands on its base, the other edge bouncing (restitution 0.5). Found
    // ahead only where its move takes it, the far edge, which its turn alone brings down, was met
    // late and sank into a box floor in its landing step by up to 3.2 mm. Weighed from their
    // shapes, boxes of 0.41 × 0.73 × 0.70 m (at 185 kg/m³), 0.1 × 0.2 × 0.3 m and a squat one of
    // 0.4 × 0.4 × 0.2 m (at 1000 kg/m³) land on a box, a hull, a mesh and a terrain within
    // 0.05 mm of its surface at 1/60, 1/240 s, 1 ms and 0.5 ms, but for the squat box and the
    // 0.70 m tall one on a terrain at 1/60 s, whose faces land across the terrain's triangles: of
    // the points found on them, the four kept are those its turn brings down, and the edge it
    // pivots on is left with one of its corners, which reaches 0.4 mm in (a known limit). The tall
    // box rocks on its bounce and pivots so on its other edge, 0.19 mm in: a block solve of its
    // contacts that kept its impulses where the rows passing their bounds had pushed them stopped
    // it dead within a step instead.
    struct Body {
        const char* name;
        // Half its width (across the edge it stands on), length (along it) and height.
        kvo::Vec3 half;
        double tilt;
        double density;
        // Whether it lands across a terrain's triangles at 1/60 s.
        bool acrossTriangles;
    };
    const Body bodies[] = {
        {"0.41 × 0.73 × 0.70 m", {0.203, 0.366, 0.352}, 0.3, 185.0, true},
        {"0.1 × 0.2 × 0.3 m", {0.05, 0.1, 0.15}, 0.2, 1000.0, false},
        {"0.4 × 0.4 × 0.2 m", {0.2, 0.2, 0.1}, 0.6, 1000.0, true},
    };
    enum Floor { box, hull, mesh, terrain };
    const char* const floorNames[] = {"box", "hull", "mesh", "terrain"};
    for (const double h : {1.0 / 60.0, 1.0 / 240.0, 1e-3, 5e-4}) {
        for (const Body& shape : bodies) {
            for (const Floor floor : {box, hull, mesh, terrain}) {
                SCOPED_TRACE(testing::Message() << shape.name << " on a " << floorNames[floor]
                                                << " floor, step " << h);
                Scene scene;
                scene.simulation->setTimeStep(h);
                kvo::RigidBody* ground = nullptr;
                kvoTerrain::TerrainRef field;
                switch (floor) {
                case box:
                    ground = scene.ground();
                    break;
                case hull:
                    ground = scene.hullGround();
                    break;
                case mesh:
                    ground = scene.meshGround(1);
                    break;
                case terrain:
                    // A flat terrain 4 m across, cells of 0.5 m, whose surface is z = 0.
                    field = new kvoTerrain::Terrain(8, 8, 0.5, 1.0);
                    scene.assembly->add(field.get());
                    break;
                }
                // Turned about y by the tilt, standing on the lowest edge of its base, over
                // (0.1, 0.15).
                const kvo::Quat turn = kvo::Quat::fromAxisAngle(kvo::Vec3(0, 1, 0), shape.tilt);
                kvo::RigidBody* body = scene.body("box", new kvoCollide::Box(shape.half),
                                                  kvo::Vec3(), kvo::RigidBody::DYNAMICS, turn);
                body->getFrame()->setLocalTranslate(
                    kvo::Vec3(0.1, 0.15, depthOf(body, shape.half) + 1e-6));
                kvo::ContactMaterial* contact = nullptr;
                if (ground) {
                    contact = scene.contact(body, ground);
                } else {
                    kvo::MaterialRef stuff(new kvo::Material("stuff"));
                    body->getGeometries().front()->setMaterial(stuff.get());
                    field->getGeometry()->setMaterial(stuff.get());
                    kvo::ContactMaterialRef made(
                        new kvo::ContactMaterial(stuff.get(), stuff.get()));
                    scene.simulation->getMaterialManager()->add(made.get());
                    contact = made.get();
                }
                contact->setRestitution(0.5);
                body->getGeometries().front()->getMaterial()->getBulkMaterial()->setDensity(
                    shape.density);
                weighByShape(body);
                double deepest = 0.0;
                double when = 0.0;
                const long steps = std::lround(2.0 / h);
                for (long step = 1; step <= steps; ++step) {
                    scene.simulation->stepForward();
                    const double depth = depthOf(body, shape.half);
                    if (depth > deepest) {
                        deepest = depth;
                        when = step * h;
                    }
                }
                const bool acrossTriangles =
                    floor == terrain && h == 1.0 / 60.0 && shape.acrossTriangles;
                EXPECT_LT(deepest, acrossTriangles ? 5e-4 : 5e-5) << "at " << when << " s";
            }
        }
    }
}

} // namespace
} // namespace kvoBullet::test
