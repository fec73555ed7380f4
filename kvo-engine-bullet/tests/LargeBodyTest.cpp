// Boxes of every size from a centimetre to a hundred metres rest on a floor: a contact without a
// contact material is as stiff as the default modulus over a contact as large as the smaller
// body, not a spring of one stiffness for bodies of every weight.

#include "Scene.h"

#include "kvoCollide/Box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kvoBullet::test {
namespace {

TEST(LargeBodyTest, BoxesOfEverySizeRestOnAFloor)
{
    // A cube (1000 kg/m³, weighed from its shape) dropped 1 m onto a static box three times its
    // size across and half that thick, by the default contact. As a spring of 4e8 N/m a 20 m
    // cube rested 49 mm deep in it, a 100 m one 2.7 m (12 m at its deepest) and a 1,000 m one
    // fell through. Each comes to rest within 1 % of its size of the floor's face, and lands no
    // deeper than 2 %. (A kilometre cube, pushed out of a spring contact no faster than the
    // contacts push anything out, 1 m/s, sinks 330 m: a known limit.)
    for (const double size : {0.01, 0.1, 1.0, 10.0, 20.0, 100.0}) {
        SCOPED_TRACE(testing::Message() << "a cube of " << size << " m");
        Scene scene;
        const double floor = 3.0 * size;
        kvo::RigidBody* ground =
            scene.body("ground", new kvoCollide::Box(kvo::Vec3(floor, floor, floor / 2.0)),
                       kvo::Vec3(), kvo::RigidBody::STATIC);
        ground->getGeometries().front()->setLocalTransform(
            kvo::AffineMatrix4x4(kvo::Quat(), kvo::Vec3(0.0, 0.0, -floor / 2.0)));
        const double half = size / 2.0;
        kvo::RigidBody* cube = scene.body("cube", new kvoCollide::Box(kvo::Vec3(half, half, half)),
                                          kvo::Vec3(0.0, 0.0, half + 1.0));
        weighByShape(cube);
        double deepest = 0.0;
        for (int i = 0; i < 600; ++i) {
            scene.simulation->stepForward();
            deepest = std::min(deepest, position(cube).z - half);
        }
        EXPECT_GT(deepest, -0.02 * size);
        EXPECT_NEAR(position(cube).z - half, 0.0, 0.01 * size);
    }
}

} // namespace
} // namespace kvoBullet::test
