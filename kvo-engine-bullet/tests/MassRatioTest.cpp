// Bodies of very different masses resting on each other: a light body under a heavy one carries
// its weight and stays where it is, at every time step, however great the ratio of their masses,
// and a light body wedged under a heavy one that strikes it is not squeezed out.

#include "Scene.h"
#include "kvo/Material.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/Sphere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kvoBullet::test {
namespace {

// A body of the shape and density at `at`, its mass and inertia generated from its shape.
kvo::RigidBody* weighed(Scene& scene, kvoCollide::Shape* shape, double density, const kvo::Vec3& at)
{
    kvo::RigidBody* body = scene.body("body", shape, at);
    kvo::MaterialRef material(new kvo::Material("body"));
    material->getBulkMaterial()->setDensity(density);
    body->getGeometries().front()->setMaterial(material.get());
    return weighByShape(body);
}

// A cube 0.1 m wide of the given mass resting with its centre at `height` on the axis.
kvo::RigidBody* weighedCube(Scene& scene, double mass, double height)
{
    kvoCollide::Box* shape = new kvoCollide::Box(kvo::Vec3(0.05, 0.05, 0.05));
    return weighed(scene, shape, mass / shape->getVolume(), kvo::Vec3(0, 0, height));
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

TEST(MassRatio, ALightBodyStruckByAHeavyOneIsNotSqueezedOut)
{
    // A ball 0.25 m across its half dropped 0.3 m onto a light cylinder (0.1 m radius, 0.2 m
    // long, 300 kg/m³, 1.9 kg) lying on the floor, striking it 40° from the vertical. The
    // cylinder is wedged between the ball and the floor: with friction 0.5 at both contacts, each
    // holds the line between them (20° from either normal), so the blow stops at the floor and
    // no body leaves faster than the ball fell (about 2.4 m/s). A pile's solve bounded its
    // friction by the loads the sweeps left and solved again, nine times at most, each bounded by
    // the loads the last ended at: the loads that stop a heavy ball are hundreds of times those,
    // each solve raised them by about half, the friction stayed at its bound, and the cylinder
    // slid out from under the ball at 3.2 to 4.3 m/s.
    struct Case {
        const char* what;
        double heavy;
        double step;
    };
    const Case cases[] = {
        {"2 t on 1.9 kg", 3e4, 1.0 / 60.0},    {"2 t on 1.9 kg", 3e4, 1.0 / 240.0},
        {"2 t on 1.9 kg", 3e4, 1e-3},          {"196 t on 1.9 kg", 3e6, 1.0 / 60.0},
        {"196 t on 1.9 kg", 3e6, 1.0 / 240.0}, {"196 t on 1.9 kg", 3e6, 1e-3},
    };
    const double struck = 40.0 * std::numbers::pi / 180.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ", step " << c.step);
        Scene scene;
        scene.simulation->setTimeStep(c.step);
        scene.ground();
        const double apart = 0.1 + 0.25;
        const kvo::RigidBody* bodies[] = {
            weighed(scene, new kvoCollide::Cylinder(0.1, 0.2), 300.0, kvo::Vec3(0, 0, 0.105)),
            weighed(scene, new kvoCollide::Sphere(0.25), c.heavy,
                    kvo::Vec3(apart * std::sin(struck), 0, 0.1 + apart * std::cos(struck) + 0.3))};
        double fall = 0.0;
        double thrown = 0.0;
        const long steps = std::lround(0.6 / c.step);
        for (long step = 0; step < steps; ++step) {
            scene.simulation->stepForward();
            for (const kvo::RigidBody* body : bodies) {
                const kvo::Vec3 v = body->getVelocity();
                fall = std::max(fall, -v.z);
                thrown = std::max(thrown, speedSidewaysOrUp(v));
            }
        }
        EXPECT_LT(thrown, fall);
    }
}

} // namespace
} // namespace kvoBullet::test
