// Fast and small bodies meeting a floor of every kind: met wherever the step takes them,
// however fast, and never more than a few millimetres in.

#include "Floors.h"
#include "Scene.h"

#include "kvoCollide/Box.h"
#include "kvoCollide/Sphere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace kvoBullet::test {
namespace {

// The height of the lowest point of a body's ball or box.
double lowestOf(const kvo::RigidBody* body)
{
    const kvoCollide::Shape* shape = body->getGeometries().front()->getShape();
    if (shape->getType() == kvoCollide::Shape::SPHERE) {
        return position(body).z - static_cast<const kvoCollide::Sphere*>(shape)->getRadius();
    }
    const kvo::Vec3 h = static_cast<const kvoCollide::Box*>(shape)->getHalfExtents();
    const kvo::AffineMatrix4x4 frame = body->getFrame()->getMatrix();
    double lowest = 1e9;
    for (const double x : {-h.x, h.x}) {
        for (const double y : {-h.y, h.y}) {
            for (const double z : {-h.z, h.z}) {
                lowest = std::min(lowest, frame.transformPoint(kvo::Vec3(x, y, z)).z);
            }
        }
    }
    return lowest;
}

kvoCollide::Shape* shapeOf(bool ball, const kvo::Vec3& size)
{
    return ball ? static_cast<kvoCollide::Shape*>(new kvoCollide::Sphere(size.x / 2.0))
                : new kvoCollide::Box(size * 0.5);
}

// What a body did over its run: how far its lowest point went below the floor's face at any
// step, and how fast it moved across the vertical at most.
struct Landing {
    double deepest = 0.0;
    double fastestAcross = 0.0;
};

// A body of the shape (weighed from it), turned so, released with its lowest point `height` above
// the floor (a box floor `slab` thick where that is not 0) at the velocity.
Landing land(Floor floor, double slab, double step, kvoCollide::Shape* shape,
             const kvo::Quat& turned, double height, const kvo::Vec3& velocity, double seconds)
{
    Scene scene;
    scene.simulation->setTimeStep(step);
    if (slab > 0.0) {
        kvo::RigidBody* ground =
            scene.body("slab", new kvoCollide::Box(kvo::Vec3(10.0, 10.0, slab / 2.0)), kvo::Vec3(),
                       kvo::RigidBody::STATIC);
        ground->getGeometries().front()->setLocalTransform(
            kvo::AffineMatrix4x4(kvo::Quat(), kvo::Vec3(0.0, 0.0, -slab / 2.0)));
    } else {
        floorOf(scene, floor);
    }
    kvo::RigidBody* body =
        scene.body("body", shape, kvo::Vec3(0.3, 0.2, 0.0), kvo::RigidBody::DYNAMICS, turned);
    body->getFrame()->setLocalTranslate(kvo::Vec3(0.3, 0.2, height - lowestOf(body)));
    weighByShape(body);
    body->setVelocity(velocity);
    Landing landing;
    for (long i = 0; i < std::lround(seconds / step); ++i) {
        scene.simulation->stepForward();
        landing.deepest = std::min(landing.deepest, lowestOf(body));
        landing.fastestAcross = std::max(landing.fastestAcross,
                                         std::hypot(body->getVelocity().x, body->getVelocity().y));
    }
    return landing;
}

TEST(FastLandingTest, AFloorOfEveryKindMeetsABodyAtAnySpeed)
{
    // A 0.2 m box and a 0.1 m ball (1000 kg/m³, weighed from their shapes) thrown straight down
    // at the floor from 2 m above it. Collided where the step would take them, they were found
    // inside a box or hull floor (a metre thick) past its middle, or beyond it, and passed
    // through from 50 m/s on, while a mesh floor, whose contacts are made where the bodies
    // stand, met them at any speed. Neither goes more than 3 mm into any floor.
    for (const Floor floor : floors) {
        for (const double speed : {20.0, 50.0, 300.0, 1e3, 1e4}) {
            for (const bool ball : {false, true}) {
                SCOPED_TRACE(testing::Message() << (ball ? "a ball" : "a box") << " at " << speed
                                                << " m/s onto " << floorName(floor));
                const Landing landing = land(floor, 0.0, 1.0 / 60.0,
                                             ball ? shapeOf(true, kvo::Vec3(0.1, 0.1, 0.1))
                                                  : shapeOf(false, kvo::Vec3(0.2, 0.2, 0.2)),
                                             kvo::Quat(), 2.0, kvo::Vec3(0, 0, -speed), 1.0);
                EXPECT_GT(landing.deepest, -3e-3);
            }
        }
    }
}

TEST(FastLandingTest, SmallBodiesLandWithoutSinking)
{
    // Balls of 0.03 m and more dropped from 2 m, and a domino (0.02 × 0.1 × 0.2 m) standing on
    // its end tipped past its balance, toppling onto its face, onto each kind of floor and onto
    // box floors as thin as a model's slab. Collided where the step would take it, a ball was
    // found past the middle of a thin slab: it fell through one of 0.05 or 0.1 m, and went
    // 0.7 m into one of 0.2 m and rolled off sideways at up to 13 m/s. Each goes no more than
    // 3 mm into the floor at any step, and a ball dropped straight down leaves straight up.
    for (const double slab : {0.0, 0.05, 0.2}) {
        for (const Floor floor : floors) {
            if (slab > 0.0 && floor != Floor::box) {
                continue;
            }
            for (const double step : {1.0 / 60.0, 1.0 / 240.0}) {
                SCOPED_TRACE(testing::Message()
                             << floorName(floor) << (slab > 0.0 ? " of " : "")
                             << (slab > 0.0 ? std::to_string(slab) : "") << ", step " << step);
                for (const double size : {0.03, 0.05, 0.1}) {
                    SCOPED_TRACE(testing::Message() << "a ball of " << size << " m");
                    const Landing landing =
                        land(floor, slab, step, shapeOf(true, kvo::Vec3(size, size, size)),
                             kvo::Quat(), 2.0, kvo::Vec3(), 3.0);
                    EXPECT_GT(landing.deepest, -3e-3);
                    EXPECT_LT(landing.fastestAcross, 1e-3);
                }
                for (const double tilt : {0.12, 0.2, 0.3}) {
                    SCOPED_TRACE(testing::Message() << "a domino tipped " << tilt << " rad");
                    const Landing landing = land(
                        floor, slab, step, shapeOf(false, kvo::Vec3(0.02, 0.1, 0.2)),
                        kvo::Quat::fromAxisAngle(kvo::Vec3(0, 1, 0), tilt), 0.0, kvo::Vec3(), 2.0);
                    EXPECT_GT(landing.deepest, -3e-3);
                }
            }
        }
    }
}

} // namespace
} // namespace kvoBullet::test
