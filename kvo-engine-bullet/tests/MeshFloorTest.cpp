// Bodies meeting a static triangle mesh: dropped onto it they land as on a box and never pass
// through, a ball bounces to its restitution's height, round shapes roll on it keeping their
// speed, and a ball rolling in a mesh bowl gains no energy. The bodies weigh what their shapes hold at their density (mass and inertia generated
// from the shapes).

#include "LowestPoint.h"
#include "Scene.h"

#include "kvo/Material.h"
#include "kvoCollide/Box.h"
#include "kvoCollide/Capsule.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/Sphere.h"
#include "kvoCollide/Trimesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kvoBullet::test {
namespace {

// A static floor whose top is the plane z = 0: a box, or a mesh of `cells` × `cells` cells.
kvo::RigidBody* floorOf(Scene& scene, int cells)
{
    return cells == 0 ? scene.ground() : scene.meshGround(cells);
}

std::string floorName(int cells)
{
    return cells == 0 ? "a box floor"
                      : "a mesh floor of " + std::to_string(2 * cells * cells) + " triangles";
}

// How far a body has turned from its start.
double turned(const kvo::RigidBody* body, const kvo::Quat& start)
{
    const kvo::Quat back(-start.x, -start.y, -start.z, start.w);
    const kvo::Quat q = body->getFrame()->getRotate() * back;
    return 2.0 * std::acos(std::min(1.0, std::abs(q.w)));
}

TEST(MeshFloorTest, DroppedBodiesLandAsOnABoxAndNeverPassThrough)
{
    // Balls, cubes and upright cylinders of the given size (diameter or edge; a cylinder as tall
    // as it is wide).
    enum DroppedShape { ball, cube, cylinder };
    struct Case {
        const char* what;
        DroppedShape kind;
        double size;
        double drop;
        double restitution;
    };
    const Case cases[] = {
        {"a 0.05 m ball from 0.4 m", ball, 0.05, 0.4, 0.5},
        {"a 0.1 m ball from 2 m", ball, 0.1, 2.0, 0.5},
        {"a 0.05 m cube from 0.5 m", cube, 0.05, 0.5, 0.5},
        {"a 0.1 m cube from 1 m", cube, 0.1, 1.0, 0.5},
        {"a 0.1 m cube from 1 m without bounce", cube, 0.1, 1.0, 0.0},
        {"an upright 0.1 m cylinder from 1 m without bounce", cylinder, 0.1, 1.0, 0.0},
    };
    for (const int cells : {0, 1, 8}) {
        for (const double step : {1.0 / 60.0, 1.0 / 240.0, 1e-3}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.what) + " onto " + floorName(cells) + ", step " +
                             std::to_string(step));
                Scene scene;
                scene.simulation->setTimeStep(step);
                kvo::RigidBody* floor = floorOf(scene, cells);
                const double half = c.size / 2.0;
                kvoCollide::Shape* shape = nullptr;
                switch (c.kind) {
                case ball:
                    shape = new kvoCollide::Sphere(half);
                    break;
                case cube:
                    shape = new kvoCollide::Box(kvo::Vec3(half, half, half));
                    break;
                case cylinder:
                    shape = new kvoCollide::Cylinder(half, c.size);
                    break;
                }
                // A cylinder's axis (its y) turned upright.
                const kvo::Quat upright =
                    c.kind == cylinder ? kvo::Quat(-zToY.x, -zToY.y, -zToY.z, zToY.w) : kvo::Quat();
                kvo::RigidBody* body = scene.body("body", shape, kvo::Vec3(0.3, 0.2, 0.0),
                                                  kvo::RigidBody::DYNAMICS, upright);
                body->getFrame()->setLocalTranslate(kvo::Vec3(0.3, 0.2, c.drop - lowest(body)));
                weighByShape(body);
                ASSERT_NEAR(body->getMassProperties()->getMass(), 1000.0 * shape->getVolume(),
                            1e-9);
                scene.contact(body, floor)->setRestitution(c.restitution);
                double deepest = 0.0;
                double highestAfterBounce = 0.0;
                bool landed = false;
                for (long i = 0; i < std::lround(3.0 / step); ++i) {
                    scene.simulation->stepForward();
                    const double low = lowest(body);
                    deepest = std::min(deepest, low);
                    landed = landed || body->getVelocity().z > 0.0 || low < 1e-3;
                    if (landed) {
                        highestAfterBounce = std::max(highestAfterBounce, low);
                    }
                }
                EXPECT_GT(deepest, -1e-3);
                const kvo::Vec3 at = position(body);
                EXPECT_LT(std::hypot(at.x - 0.3, at.y - 0.2), 2e-3);
                EXPECT_LT(turned(body, upright), 1e-2);
                if (c.kind == ball) {
                    const double e2h = c.restitution * c.restitution * c.drop;
                    EXPECT_NEAR(highestAfterBounce, e2h, 0.05 * e2h);
                }
            }
        }
    }
}

// A cylinder and a capsule (radius 0.07 m, 0.35 m long, 2.5 kg) lying across their way, rolling
// at 0.3 m/s for 20 s.
TEST(MeshFloorTest, RoundShapesRollingOnAMeshKeepTheirSpeed)
{
    const double radius = 0.07;
    const double length = 0.35;
    const double speed = 0.3;
    for (const int cells : {0, 1, 8}) {
        for (const double step : {1.0 / 60.0, 1e-3}) {
            for (const bool capsule : {false, true}) {
                SCOPED_TRACE(std::string(capsule ? "a capsule" : "a cylinder") + " on " +
                             floorName(cells) + ", step " + std::to_string(step));
                Scene scene;
                scene.simulation->setTimeStep(step);
                floorOf(scene, cells);
                kvoCollide::Shape* shape =
                    capsule
                        ? static_cast<kvoCollide::Shape*>(new kvoCollide::Capsule(radius, length))
                        : new kvoCollide::Cylinder(radius, length);
                // Along y, its axis lies across its way along x.
                kvo::RigidBody* body = scene.body("round", shape, kvo::Vec3(-3.0, 0.0, radius));
                kvo::MaterialRef wood(new kvo::Material("wood"));
                wood->getBulkMaterial()->setDensity(2.5 / shape->getVolume());
                body->getGeometries().front()->setMaterial(wood.get());
                weighByShape(body);
                ASSERT_NEAR(body->getMassProperties()->getMass(), 2.5, 1e-9);
                body->setVelocity(kvo::Vec3(speed, 0, 0));
                body->setAngularVelocity(kvo::Vec3(0, speed / radius, 0));
                double slowest = speed;
                double fastest = speed;
                double lowest = radius;
                for (long i = 0; i < std::lround(20.0 / step); ++i) {
                    scene.simulation->stepForward();
                    const double now = std::hypot(body->getVelocity().x, body->getVelocity().y);
                    slowest = std::min(slowest, now);
                    fastest = std::max(fastest, now);
                    lowest = std::min(lowest, position(body).z);
                }
                EXPECT_GT(slowest, 0.95 * speed);
                EXPECT_LT(fastest, 1.05 * speed);
                EXPECT_GT(lowest, radius - 1e-3);
            }
        }
    }
}

// A static bowl z = (x² + y²) / 2 over the square 2 m across, of 16 × 16 cells of two triangles.
kvo::RigidBody* meshBowl(Scene& scene)
{
    constexpr int cells = 16;
    std::vector<kvo::Vec3> vertices;
    std::vector<std::uint32_t> indices;
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            const double x = -1.0 + 2.0 * i / cells;
            const double y = -1.0 + 2.0 * j / cells;
            vertices.emplace_back(x, y, 0.5 * (x * x + y * y));
        }
    }
    const auto at = [](int i, int j) { return static_cast<std::uint32_t>(j * (cells + 1) + i); };
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            for (const std::uint32_t index : {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j),
                                              at(i + 1, j + 1), at(i, j + 1)}) {
                indices.push_back(index);
            }
        }
    }
    return scene.body("bowl", new kvoCollide::Trimesh(vertices, indices, 0), kvo::Vec3(),
                      kvo::RigidBody::STATIC);
}

TEST(MeshFloorTest, ABallRollingInAMeshBowlGainsNoEnergy)
{
    // Balls of radius 0.1 and 0.03 m set down 2 mm above the bowl's side at 0.5 and 0.8 m from
    // its axis, moving at 0.3 m/s around it, at 1/60 and 1/240 s: over 20 s their energy (the
    // bowl's bottom its zero) never rises 1% of what it started at above the least it has been.
    // Each rolls into the valleys between the triangles: touched at its nearest point alone, it
    // sank into a valley's far side within the step, and the separate correction pushed it out
    // without slowing it (at 60 Hz it gained up to 2% where it crossed a valley).
    for (const double radius : {0.1, 0.03}) {
        for (const double from : {0.5, 0.8}) {
            for (const double step : {1.0 / 60.0, 1.0 / 240.0}) {
                SCOPED_TRACE(testing::Message()
                             << "radius " << radius << " from " << from << " m, step " << step);
                Scene scene;
                scene.simulation->setTimeStep(step);
                meshBowl(scene);
                // Along the smooth bowl's normal from the point below.
                const double across = std::sqrt(1.0 + from * from);
                kvo::RigidBody* ball =
                    weighByShape(scene.body("ball", new kvoCollide::Sphere(radius),
                                            kvo::Vec3(from - radius * from / across, 0.0,
                                                      0.5 * from * from + radius / across + 2e-3)));
                ball->setVelocity(kvo::Vec3(0.0, 0.3, 0.0));
                const double mass = ball->getMassProperties()->getMass();
                const double moment = ball->getMassProperties()->getInertiaTensor()(0, 0);
                const auto energy = [&] {
                    const double v = ball->getVelocity().length();
                    const double w = ball->getAngularVelocity().length();
                    return 0.5 * mass * v * v + 0.5 * moment * w * w +
                           mass * g * (position(ball).z - radius);
                };
                const double start = energy();
                double least = start;
                double gained = 0.0;
                for (long i = 0; i < std::lround(20.0 / step); ++i) {
                    scene.simulation->stepForward();
                    const double now = energy();
                    gained = std::max(gained, now - least);
                    least = std::min(least, now);
                }
                EXPECT_LT(gained, 0.01 * start);
            }
        }
    }
}

} // namespace
} // namespace kvoBullet::test
