// Round bodies rolling and spinning on a floor, and over its edge: nothing on a flat floor can
// throw them up, and over the edge they fall.

#include "Floors.h"
#include "Scene.h"

#include "kvoCollide/Cylinder.h"
#include "kvoCollide/Sphere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kvoBullet::test {
namespace {

TEST(RollingOffTest, ARollingBodyRisesNoHigherThanItsSize)
{
    // A cylinder (radius 0.1 m, 0.3 m long) lying on its side and a ball of radius 0.1 m
    // (1000 kg/m³, weighed from their shapes), spinning about a line across their way at up to
    // 1e4 rad/s on a floor, friction setting them rolling towards its edge and over it. Collided
    // turned ahead about its own axis, the cylinder touched the floor at a point of its side the
    // turn brought down, up its side where it stood, and the friction there threw it up at the
    // box floor's edge: 49 m at 1e3 rad/s and 310 m at 1e4 rad/s at 1 ms, 746 m off a hull at
    // 1/60 s. Neither ever rises more than its size (the cylinder, slipping over a hull's edge
    // at 1e4 rad/s, by up to 0.15 m).
    for (const Floor floor : {Floor::box, Floor::hull, Floor::mesh}) {
        for (const double step : {1.0 / 60.0, 1e-3}) {
            for (const bool ball : {false, true}) {
                for (const double spin : {1e2, 1e3, 1e4}) {
                    SCOPED_TRACE(testing::Message()
                                 << (ball ? "a ball" : "a cylinder") << " spinning at " << spin
                                 << " rad/s on " << floorName(floor) << ", step " << step);
                    Scene scene;
                    scene.simulation->setTimeStep(step);
                    floorOf(scene, floor);
                    const double radius = 0.1;
                    // Along y, a cylinder's axis lies across its way along x.
                    kvo::RigidBody* body = scene.body(
                        "round",
                        ball ? static_cast<kvoCollide::Shape*>(new kvoCollide::Sphere(radius))
                             : new kvoCollide::Cylinder(radius, 0.3),
                        kvo::Vec3(3.0, 0.0, radius));
                    weighByShape(body);
                    body->setAngularVelocity(kvo::Vec3(0, spin, 0));
                    double highest = 0.0;
                    double when = 0.0;
                    const long steps = std::lround(3.0 / step);
                    for (long i = 1; i <= steps; ++i) {
                        scene.simulation->stepForward();
                        if (position(body).z - radius > highest) {
                            highest = position(body).z - radius;
                            when = i * step;
                        }
                    }
                    EXPECT_LT(highest, 2.0 * radius) << "at " << when << " s";
                }
            }
        }
    }
}

} // namespace
} // namespace kvoBullet::test
