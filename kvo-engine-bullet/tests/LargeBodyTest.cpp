// Boxes of every size from a centimetre to a kilometre rest on a floor: a contact of the default
// modulus, with or without a contact material, is as stiff as that modulus over a contact as
// large as the smaller body, not a spring of one stiffness for bodies of every weight.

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
    // deeper than 2 % (a kilometre cube 1.4 %, 13.9 m, in its landing: as stiff as a modulus of
    // 4e8 Pa over its size, its weight on four points presses it in by ρ g L / 4E of it, 0.6 %).
    // So it does by a contact material that gives only a friction and a restitution, as a model's
    // contact without a flexibility does: its default modulus, taken alone, sank a 100 m cube
    // 12 m and let a 1,000 m one fall through.
    for (const bool material : {false, true}) {
        for (const double size : {0.01, 0.1, 1.0, 10.0, 20.0, 100.0, 1000.0}) {
            SCOPED_TRACE(testing::Message() << "a cube of " << size << " m"
                                            << (material ? ", by a contact material" : ""));
            Scene scene;
            const double floor = 3.0 * size;
            kvo::RigidBody* ground =
                scene.body("ground", new kvoCollide::Box(kvo::Vec3(floor, floor, floor / 2.0)),
                           kvo::Vec3(), kvo::RigidBody::STATIC);
            ground->getGeometries().front()->setLocalTransform(
                kvo::AffineMatrix4x4(kvo::Quat(), kvo::Vec3(0.0, 0.0, -floor / 2.0)));
            const double half = size / 2.0;
            kvo::RigidBody* cube =
                scene.body("cube", new kvoCollide::Box(kvo::Vec3(half, half, half)),
                           kvo::Vec3(0.0, 0.0, half + 1.0));
            weighByShape(cube);
            if (material) {
                kvo::ContactMaterial* contact = scene.contact(cube, ground);
                contact->setFrictionCoefficient(0.4);
                contact->setRestitution(0.1);
            }
            double deepest = 0.0;
            for (int i = 0; i < 600; ++i) {
                scene.simulation->stepForward();
                deepest = std::min(deepest, position(cube).z - half);
            }
            EXPECT_GT(deepest, -0.02 * size);
            EXPECT_NEAR(position(cube).z - half, 0.0, 0.01 * size);
        }
    }
}

} // namespace
} // namespace kvoBullet::test
