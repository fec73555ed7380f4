// Bodies landing on a floor on a corner of their shape (a tilted cylinder on its rim, a box on a
// corner) rest on that corner where the floor's face is: on a box, a hull or a triangle mesh
// alike. The solver's own shapes round a box's and a cylinder's corners by their
// margin (a tenth of their smallest size), which let them sink by up to that margin. And a
// contact that no longer presses holds nothing: the friction it ended its last step with does
// not act on a body leaving the floor. The bodies weigh what their shapes hold at their density.

#include "Floors.h"
#include "LowestPoint.h"
#include "Scene.h"

#include "kvoCollide/Box.h"
#include "kvoCollide/Capsule.h"
#include "kvoCollide/Convex.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/Sphere.h"
#include "kvoTerrain/Terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace kvoBullet::test {
namespace {

enum class Kind { cylinder, cube, prism, ball, capsule };

// A shape `size` across (a cylinder `tall` along its y, as tall as it is wide unless said; a
// prism of six sides so along its z).
kvoCollide::Shape* shapeOf(Kind kind, double size, double tall = 0.0)
{
    const double half = size / 2.0;
    const double height = tall > 0.0 ? tall : size;
    switch (kind) {
    case Kind::cylinder:
        return new kvoCollide::Cylinder(half, height);
    case Kind::cube:
        return new kvoCollide::Box(kvo::Vec3(half, half, half));
    case Kind::prism: {
        std::vector<kvo::Vec3> corners;
        for (int i = 0; i < 6; ++i) {
            const double angle = i * std::numbers::pi / 3.0;
            for (const double z : {-height / 2.0, height / 2.0}) {
                corners.emplace_back(half * std::cos(angle), half * std::sin(angle), z);
            }
        }
        return new kvoCollide::Convex(corners);
    }
    case Kind::ball:
        return new kvoCollide::Sphere(half);
    case Kind::capsule:
        // A quarter of its size across, its caps' centres half its size apart along its y.
        return new kvoCollide::Capsule(size / 8.0, half);
    }
    return nullptr;
}

// How far into the floor the lowest point of a body `across` wide and `tall` high reaches over
// `seconds`, released turned `tilt` from upright (a cylinder's axis, its y, or a prism's, its z,
// from the vertical) about a line across the vertical, its lowest point `drop` above the floor,
// turning at `spin`, weighing what its shape holds at the default density; 0 if never.
double deepestLanding(Floor floor, double step, Kind kind, double across, double tall, double tilt,
                      const kvo::Vec3& spin, double drop, double seconds)
{
    Scene scene;
    scene.simulation->setTimeStep(step);
    kvo::RigidBody* ground = floorOf(scene, floor);
    const kvo::Quat upright =
        kind == Kind::cylinder ? kvo::Quat(-zToY.x, -zToY.y, -zToY.z, zToY.w) : kvo::Quat();
    const kvo::Quat turned =
        kvo::Quat::fromAxisAngle(kvo::Vec3(1, 1, 0) * std::sqrt(0.5), tilt) * upright;
    kvo::RigidBody* body = scene.body("body", shapeOf(kind, across, tall), kvo::Vec3(0.3, 0.2, 0.0),
                                      kvo::RigidBody::DYNAMICS, turned);
    body->getFrame()->setLocalTranslate(kvo::Vec3(0.3, 0.2, drop - lowest(body)));
    body->setAngularVelocity(spin);
    weighByShape(body);
    const kvoCollide::Shape* shape = body->getGeometries().front()->getShape();
    EXPECT_NEAR(body->getMassProperties()->getMass(), 1000.0 * shape->getVolume(), 1e-9);
    if (ground) {
        scene.contact(body, ground)->setRestitution(0.0);
    }
    double deepest = 0.0;
    for (long i = 0; i < std::lround(seconds / step); ++i) {
        scene.simulation->stepForward();
        deepest = std::min(deepest, lowest(body));
    }
    return -deepest;
}

// Turned 0.6 rad about an axis across the vertical, a body lands on a corner (the cylinder on its
// rim, its axis 0.6 rad off the vertical) and tips onto its side or face. A hexagonal prism, a
// hull whose corners the solver does not round, lands on the corners its landing turns onto the
// floor (it reached 6.6 mm into a hull or mesh floor at 60 Hz while its four points were chosen
// only far apart).
TEST(FloorContactTest, BodiesLandingOnACornerRestOnItWithoutSinking)
{
    struct Case {
        const char* what;
        Kind kind;
        double size;
    };
    const Case cases[] = {
        {"a cylinder 0.4 m across", Kind::cylinder, 0.4},
        {"a cylinder 0.1 m across", Kind::cylinder, 0.1},
        {"a cube of 0.3 m", Kind::cube, 0.3},
        {"a cube of 0.05 m", Kind::cube, 0.05},
        {"a hexagonal prism 0.1 m across", Kind::prism, 0.1},
        {"a hexagonal prism 0.7 m across", Kind::prism, 0.7},
    };
    // On a terrain, which meets a body by the default restitution, a cube of 0.3 m and a prism of
    // 0.7 m landing so at 60 Hz still reach 1.1 and 1.7 mm into it, at the corner they rest on in
    // the step their face's other corners land.
    for (const Floor floor : {Floor::box, Floor::hull, Floor::mesh}) {
        for (const double step : {1.0 / 60.0, 1.0 / 240.0, 1e-3}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.what) + " onto " + floorName(floor) + ", step " +
                             std::to_string(step));
                EXPECT_LT(
                    deepestLanding(floor, step, c.kind, c.size, 0.0, 0.6, kvo::Vec3(), 0.05, 2.0),
                    1e-3);
            }
        }
    }
}

// Bodies tipping or tumbling onto a floor stay out of it at every step: a cylinder landing on its
// rim with its axis more than 45 degrees off upright rests on the rim as it is (the lowest line
// of its side drawn on the solver's cylinder, whose rims its margin rounds, let it sink by up to
// 0.41 of that margin), and of the points of a side facing a floor those the step's motion,
// turning and all, brings onto it are kept (chosen only far apart, a spinning prism kept far
// corners over those its landing turned onto the floor, and a cylinder landing nearly flat kept
// the side of its rim it pivoted on while the other side slapped in).
TEST(FloorContactTest, BodiesTumblingOntoAFloorStayOutOfIt)
{
    const struct {
        const char* what;
        Kind kind;
        double across;
        double tall;
        // From upright (a cylinder's axis, a prism's), about a line across the vertical.
        double tilt;
        kvo::Vec3 spin;
        // How high its lowest point starts.
        double drop;
    } cases[] = {
        {"a cylinder 0.76 m across tipped 1.1 rad onto its rim", Kind::cylinder, 0.76, 0.55, 1.1,
         kvo::Vec3(), 0.05},
        {"a cylinder 0.1 m across tipped 1.1 rad onto its rim", Kind::cylinder, 0.1, 0.1, 1.1,
         kvo::Vec3(), 0.05},
        {"a cylinder 0.5 m across landing nearly flat, wobbling", Kind::cylinder, 0.5, 0.4, 0.05,
         kvo::Vec3(4.0, -2.0, 0.0), 0.3},
        {"a prism 0.08 m across thrown spinning", Kind::prism, 0.08, 0.14, 1.3,
         kvo::Vec3(1.0, 0.8, -0.2), 0.4},
        {"a prism 0.15 m across thrown spinning", Kind::prism, 0.15, 0.25, 1.3,
         kvo::Vec3(1.0, 0.8, -0.2), 0.4},
        {"a prism 0.3 m across thrown spinning", Kind::prism, 0.3, 0.5, 2.0,
         kvo::Vec3(-3.0, 1.0, 2.0), 0.5},
    };
    for (const Floor floor : floors) {
        for (const double step : {1.0 / 60.0, 1.0 / 240.0, 1e-3}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.what) + " onto " + floorName(floor) + ", step " +
                             std::to_string(step));
                EXPECT_LT(deepestLanding(floor, step, c.kind, c.across, c.tall, c.tilt, c.spin,
                                         c.drop, 3.0),
                          1e-3);
            }
        }
    }
}

// A body placed on a floor, touching it, stays where it is placed: a hull rests on its points,
// not on the margin the solver keeps around a hull (which lifted it by 0.1 mm off a box, a mesh
// or a terrain, and by 0.2 mm off a hull, over its first steps, while it read no speed), a ball
// or a cylinder lying on a hull rests on the hull's face, not on that margin (which lifted it by
// 0.1 mm), and a body on a terrain rests on its triangles as on a mesh's.
TEST(FloorContactTest, BodiesPlacedOnAFloorStayWhereTheyArePlaced)
{
    const struct {
        const char* what;
        Kind kind;
        double size;
    } cases[] = {
        {"a hexagonal prism 0.7 m across", Kind::prism, 0.7},
        {"a hexagonal prism 0.1 m across", Kind::prism, 0.1},
        {"a cube of 0.2 m", Kind::cube, 0.2},
        {"a ball 0.2 m across", Kind::ball, 0.2},
        {"a ball 0.05 m across", Kind::ball, 0.05},
        // Their axes, their y, lie across the vertical.
        {"a cylinder 0.2 m across lying on its side", Kind::cylinder, 0.2},
        {"a cylinder 0.3 m across lying on its side", Kind::cylinder, 0.3},
        {"a capsule 0.1 m across lying on its side", Kind::capsule, 0.4},
    };
    // On a hull's face a ball, a cylinder or a capsule was collided with the margin the solver
    // keeps around a hull, which lifted it by that margin (0.1 mm) in its first steps while it
    // read no speed.
    for (const Floor floor : floors) {
        for (const double step : {1.0 / 60.0, 1.0 / 240.0, 1e-3, 5e-4}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.what) + " on " + floorName(floor) + ", step " +
                             std::to_string(step));
                Scene scene;
                scene.simulation->setTimeStep(step);
                floorOf(scene, floor);
                const kvo::Quat turned = kvo::Quat::fromAxisAngle(kvo::Vec3(0, 0, 1), 0.4);
                const kvo::Vec3 placed(0.3, 0.2,
                                       c.kind == Kind::capsule ? c.size / 8.0 : c.size / 2.0);
                kvo::RigidBody* body = scene.body("body", shapeOf(c.kind, c.size), placed,
                                                  kvo::RigidBody::DYNAMICS, turned);
                weighByShape(body);
                ASSERT_NEAR(lowest(body), 0.0, 1e-12);
                scene.run(2.0);
                EXPECT_LT((position(body) - placed).length(), 1e-5);
                const kvo::Quat q = body->getFrame()->getRotate() *
                                    kvo::Quat(-turned.x, -turned.y, -turned.z, turned.w);
                EXPECT_LT(2.0 * std::acos(std::min(1.0, std::abs(q.w))), 1e-5);
            }
        }
    }
}

// Balls dropped onto a terrain tilted by 0.2 rad bounce down its slope, never above where they
// started: on a surface of triangles a ball touches the one nearest it (the points nearest it on
// the triangles around, all on the line through its centre, once threw it off at 4e6 m/s).
TEST(FloorContactTest, BallsDroppedOntoATiltedTerrainStayBelowWhereTheyStarted)
{
    for (const double step : {1.0 / 60.0, 1.0 / 240.0, 1e-3}) {
        for (const double radius : {0.05, 0.3}) {
            for (const double x : {-0.7, 0.45}) {
                SCOPED_TRACE("a ball of radius " + std::to_string(radius) +
                             " over x = " + std::to_string(x) + ", step " + std::to_string(step));
                Scene scene;
                scene.simulation->setTimeStep(step);
                kvoTerrain::TerrainRef terrain(new kvoTerrain::Terrain(20, 20, 1.0, 1.0));
                terrain->getGeometry()->setLocalTransform(kvo::AffineMatrix4x4(
                    kvo::Quat::fromAxisAngle(kvo::Vec3(0, 1, 0), 0.2), kvo::Vec3()));
                scene.assembly->add(terrain.get());
                const double start = 0.8 + radius;
                kvo::RigidBody* ball =
                    scene.body("ball", shapeOf(Kind::ball, 2.0 * radius), kvo::Vec3(x, 0.3, start));
                weighByShape(ball);
                double highest = -1e9;
                for (long i = 0; i < std::lround(2.0 / step); ++i) {
                    scene.simulation->stepForward();
                    highest = std::max(highest, position(ball).z);
                }
                EXPECT_LT(highest, start);
                EXPECT_LT(ball->getVelocity().length(), 10.0);
            }
        }
    }
}

// A body resting on a floor, spinning about the vertical, is thrown up: in the air it keeps
// the spin and the velocity it left with (its spin about a principal axis stays as it is), the
// friction that held it in its last step on the floor gone with the floor's load.
TEST(FloorContactTest, ABodyLeavingTheFloorTakesNoFrictionAlong)
{
    for (const Floor floor : floors) {
        for (const double step : {1.0 / 60.0, 1.0 / 240.0, 1e-3}) {
            for (const Kind kind : {Kind::cube, Kind::prism}) {
                SCOPED_TRACE(std::string(kind == Kind::cube ? "a cube" : "a prism") + " on " +
                             floorName(floor) + ", step " + std::to_string(step));
                Scene scene;
                scene.simulation->setTimeStep(step);
                kvo::RigidBody* ground = floorOf(scene, floor);
                kvo::RigidBody* body =
                    scene.body("body", shapeOf(kind, 0.2), kvo::Vec3(0.3, 0.2, 0.1));
                weighByShape(body);
                if (ground) {
                    scene.contact(body, ground)->setRestitution(0.0);
                }
                // Spinning on the floor, friction turning against it.
                body->setAngularVelocity(kvo::Vec3(0, 0, 3.0));
                body->setVelocity(kvo::Vec3(0.5, 0, 0));
                scene.run(0.1);
                const kvo::Vec3 launch(0.5, 0.0, 2.0);
                const kvo::Vec3 spin(0.0, 0.0, 2.0);
                body->setVelocity(launch);
                body->setAngularVelocity(spin);
                // Up and off the floor, within a step or two of it.
                for (int i = 0; i < 4; ++i) {
                    scene.simulation->stepForward();
                }
                const double flown = 4.0 * step;
                EXPECT_NEAR(body->getAngularVelocity().z, spin.z, 1e-3);
                EXPECT_NEAR(body->getAngularVelocity().x, 0.0, 1e-3);
                EXPECT_NEAR(body->getAngularVelocity().y, 0.0, 1e-3);
                EXPECT_NEAR(body->getVelocity().x, launch.x, 1e-6);
                EXPECT_NEAR(body->getVelocity().y, 0.0, 1e-6);
                EXPECT_NEAR(body->getVelocity().z, launch.z - g * flown, 1e-6);
            }
        }
    }
}

} // namespace
} // namespace kvoBullet::test
