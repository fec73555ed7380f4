// Round bodies rolling and spinning on a floor, and over its edge: nothing on a flat floor can
// throw them up, and over the edge they fall.

#include "Floors.h"
#include "Scene.h"

#include "kvoCollide/Capsule.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/Sphere.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kvoBullet::test {
namespace {

TEST(RollingOffTest, ARollingBodyLeavesTheEdgeSideways)
{
    // A cylinder and a capsule (radius 0.1 m, 0.3 m long) lying on their sides and a ball of
    // radius 0.1 m (1000 kg/m³, weighed from their shapes), spinning about a line across their
    // way at up to 1e4 rad/s on a floor, friction setting them rolling towards its edge and over
    // it. Nothing throws them up on the floor, and over its edge they fall sideways: none rises
    // 0.1 mm (0.02 mm at most).
    // Collided turned ahead about its own axis, the cylinder touched the floor at a point of its
    // side the turn brought down, up its side where it stood, and the friction there threw it
    // up at the box floor's edge: 49 m at 1e3 rad/s and 310 m at 1e4 rad/s at 1 ms, 746 m off a
    // hull at 1/60 s. Found ahead on the hull's edge while it still lay on the face, its contact
    // was measured from the plane through the point found there, 41 mm into it, and the push out
    // threw it up 0.15 m at 1e4 rad/s (82 mm at 1/240 s, 0.13 m at 1 ms; 2.1 mm over a box's
    // edge at 1/240 s, where a ball rose 1.0 mm).
    enum class Round { cylinder, capsule, ball };
    for (const Floor floor : floors) {
        for (const double step : {1.0 / 60.0, 1.0 / 240.0, 1e-3}) {
            for (const Round round : {Round::cylinder, Round::capsule, Round::ball}) {
                for (const double spin : {1e2, 1e3, 1e4}) {
                    const char* name = round == Round::cylinder  ? "a cylinder"
                                       : round == Round::capsule ? "a capsule"
                                                                 : "a ball";
                    SCOPED_TRACE(testing::Message()
                                 << name << " spinning at " << spin << " rad/s on "
                                 << floorName(floor) << ", step " << step);
                    Scene scene;
                    scene.simulation->setTimeStep(step);
                    floorOf(scene, floor);
                    const double radius = 0.1;
                    // Along y, a cylinder's or a capsule's axis lies across its way along x.
                    kvoCollide::Shape* shape = nullptr;
                    switch (round) {
                    case Round::cylinder:
                        shape = new kvoCollide::Cylinder(radius, 0.3);
                        break;
                    case Round::capsule:
                        shape = new kvoCollide::Capsule(radius, 0.3);
                        break;
                    case Round::ball:
                        shape = new kvoCollide::Sphere(radius);
                        break;
                    }
                    kvo::RigidBody* body = scene.body("round", shape, kvo::Vec3(3.0, 0.0, radius));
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
                    EXPECT_LT(highest, 1e-4) << "at " << when << " s";
                }
            }
        }
    }
}

} // namespace
} // namespace kvoBullet::test
