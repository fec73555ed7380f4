// Bodies of very different masses resting on each other: a light body under a heavy one carries
// its weight and stays where it is, at every time step, however great the ratio of their masses.

#include "Scene.h"
#include "kvo/Material.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kvoBullet::test {
namespace {

// A cube 0.1 m wide of the given mass, its inertia generated from its shape, resting with its
// centre at `height` on the axis.
kvo::RigidBody* weighedCube(Scene& scene, double mass, double height)
{
    kvoCollide::Box* shape = new kvoCollide::Box(kvo::Vec3(0.05, 0.05, 0.05));
    kvo::RigidBody* body = scene.body("cube", shape, kvo::Vec3(0, 0, height));
    kvo::MaterialRef material(new kvo::Material("cube"));
    material->getBulkMaterial()->setDensity(mass / shape->getVolume());
    body->getGeometries().front()->setMaterial(material.get());
    return weighByShape(body);
}

TEST(MassRatio, ALightBodyUnderAHeavyOneCarriesItsWeightAndStays)
{
    // Two cubes resting on the floor, touching from the start, the lighter under the heavier.
    // For one second neither moves faster than 1 cm/s nor leaves the axis by more than 1 mm (a
    // gram under a thousand tonnes was shot out at 0.9 m/s at 60 Hz and at 140 m/s at 1 ms).
    struct Case {
        const char* what;
        double light;
        double heavy;
        double step;
    };
    const Case cases[] = {
        {"1 g under 1,000 t", 1e-3, 1e6, 1.0 / 60.0}, {"1 g under 1,000 t", 1e-3, 1e6, 1.0 / 240.0},
        {"1 g under 1,000 t", 1e-3, 1e6, 1e-3},       {"1 g under 1 t", 1e-3, 1e3, 1.0 / 60.0},
        {"1 g under 1 t", 1e-3, 1e3, 1.0 / 240.0},
    };
    for (const Case& c : cases) {
        const double h = c.step;
        SCOPED_TRACE(testing::Message() << c.what << ", step " << h);
        Scene scene;
        scene.simulation->setTimeStep(h);
        scene.ground();
        const kvo::RigidBody* cubes[] = {weighedCube(scene, c.light, 0.05),
                                         weighedCube(scene, c.heavy, 0.15)};
        double fastest = 0.0;
        double farthest = 0.0;
        const long steps = std::lround(1.0 / h);
        for (long step = 0; step < steps; ++step) {
            scene.simulation->stepForward();
            for (const kvo::RigidBody* body : cubes) {
                const kvo::Vec3 at = position(body);
                fastest = std::max(fastest, body->getVelocity().length());
                farthest = std::max(farthest, std::hypot(at.x, at.y));
            }
        }
        EXPECT_LT(fastest, 0.01);
        EXPECT_LT(farthest, 1e-3);
    }
}

} // namespace
} // namespace kvoBullet::test
