// A body leaving the floor struck from above within the step: it is stopped by the floor it has
// just left, not driven into it.

#include "Scene.h"
#include "kvo/Material.h"
#include "kvoCollide/Sphere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kvoBullet::test {
namespace {

// A ball of the given radius and mass at a place, moving.
kvo::RigidBody* movingBall(Scene& scene, double radius, double mass, const kvo::Vec3& at,
                           const kvo::Vec3& velocity)
{
    auto* shape = new kvoCollide::Sphere(radius);
    kvo::RigidBody* body = scene.body("ball", shape, at);
    kvo::MaterialRef material(new kvo::Material("ball"));
    material->getBulkMaterial()->setDensity(mass / shape->getVolume());
    body->getGeometries().front()->setMaterial(material.get());
    weighByShape(body);
    body->setVelocity(velocity);
    return body;
}

TEST(StruckOffTheFloor, ABodyLeavingTheFloorStruckFromAboveStaysOnIt)
{
    // A 20 kg ball of 0.1 m a little over the floor and rising from it, and a 52 kg ball of
    // 0.145 m falling onto it at 5.5 m/s, a little off its top, meeting it within the first step:
    // for a second, the lower ball reaches no more than 3 mm into the floor, and the two overlap
    // by no more than `overlap`. Rising, the lower ball had no contact with the floor found
    // ahead, and the upper one drove it 68 mm into the floor at 60 Hz.
    struct Case {
        double step;
        double gap;
        double rising;
        double overlap;
    };
    const Case cases[] = {
        {1.0 / 60.0, 0.0, 0.245, 0.01},   {1.0 / 60.0, 5e-4, 0.245, 0.01},
        {1.0 / 60.0, 1e-3, 0.5, 0.01},    {1.0 / 240.0, 5e-4, 0.1, 3e-3},
        {1.0 / 240.0, 1e-3, 0.245, 3e-3},
    };
    const double lowerRadius = 0.1;
    const double upperRadius = 0.145;
    const double falling = 5.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << ", " << c.gap
                                        << " m over the floor, rising at " << c.rising << " m/s");
        Scene scene;
        scene.simulation->setTimeStep(c.step);
        scene.ground();
        const kvo::Vec3 lowerAt(0.0, 0.0, lowerRadius + c.gap);
        const kvo::Vec3 apart =
            kvo::Vec3(0.2, 0.1, 1.0) * (1.0 / kvo::Vec3(0.2, 0.1, 1.0).length());
        const kvo::Vec3 upperAt =
            lowerAt + apart * (lowerRadius + upperRadius + 0.4 * falling * c.step);
        const kvo::RigidBody* lower =
            movingBall(scene, lowerRadius, 20.0, lowerAt, kvo::Vec3(0.0, 0.0, c.rising));
        const kvo::RigidBody* upper =
            movingBall(scene, upperRadius, 52.0, upperAt, kvo::Vec3(0.0, 0.0, -falling));
        double deepest = 0.0;
        double overlap = 0.0;
        const long steps = std::lround(1.0 / c.step);
        for (long step = 0; step < steps; ++step) {
            scene.simulation->stepForward();
            deepest = std::max(deepest, lowerRadius - position(lower).z);
            overlap = std::max(overlap, lowerRadius + upperRadius -
                                            (position(upper) - position(lower)).length());
        }
        EXPECT_LT(deepest, 3e-3);
        EXPECT_LT(overlap, c.overlap);
    }
}

} // namespace
} // namespace kvoBullet::test
