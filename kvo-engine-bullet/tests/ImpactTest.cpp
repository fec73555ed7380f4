// Impacts between two moving bodies against their closed forms: a ball meeting another ball or
// the face of a box off centre, without friction, both falling alike, leaves with the
// velocities and spin its impulse along the normal where they meet gives, and their angular
// momentum about the vertical stays as it was.

#include "Scene.h"
#include "kvo/Material.h"
#include "kvoCollide/Sphere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kvoBullet::test {
namespace {

// A body of the shape whose mass is `mass`: its material's density gives it that, and the
// engine generates its mass, centre of mass and inertia from the shape as the model mapper has
// it do.
kvo::RigidBody* weighing(Scene& scene, const char* name, kvoCollide::Shape* shape, double mass,
                         const kvo::Vec3& position, kvo::Material* material)
{
    kvo::RigidBody* body = scene.body(name, shape, position);
    material->getBulkMaterial()->setDensity(mass / shape->getVolume());
    body->getGeometries().front()->setMaterial(material);
    return weighByShape(body);
}

// The angular momentum of a body about the vertical through the origin.
double momentAboutVertical(const kvo::RigidBody* body)
{
    const double m = body->getMassProperties()->getMass();
    const kvo::Vec3 x = position(body);
    const kvo::Vec3 v = body->getVelocity();
    const kvo::Vec3 w = body->getAngularVelocity();
    const kvo::SPDMatrix3x3& inertia = body->getMassProperties()->getInertiaTensor();
    // The bodies stay upright about their vertical (only a spin about it can start), so their
    // own inertia about it is their tensor's z-z element.
    return m * (x.x * v.y - x.y * v.x) + inertia(2, 2) * w.z;
}

TEST(ImpactTest, AnObliqueImpactBetweenMovingBodiesActsAlongTheNormalWhereTheyMeet)
{
    // A ball A moving along x at `speed` meets, off centre by `offset` across its way, a ball B
    // (or a face or an upright edge of a cube B, facing A) that moves along x at `other`.
    // Without friction, both falling alike from the same height, the impulse acts along the
    // normal where they meet: for two balls the line of their centres then, at sin θ = offset /
    // (rA + rB) from their way, for the cube the face's normal or the line from the edge (as
    // the engine rounds it) to A's centre, through the point A touches. Read 0.25 s after the
    // start (they meet at 0.1037 s), their velocities across the vertical are within 1% of A's
    // speed of what that impulse gives, B leaves at its angle within 1% and turns at its spin
    // within 1%, and their angular momentum about the vertical stays within 1% of its start.
    enum Target { ball, face, edge };
    struct Case {
        const char* name;
        Target target;
        double radiusA;
        double massA;
        double radiusB; // of a ball B; a cube's is half its side
        double massB;
        double offset;
        double speed;
        double other;
        double restitution;
    };
    const Case cases[] = {
        {"the issue's balls", ball, 0.08, 2.0, 0.12, 1.0, 0.06, 3.0, 0.0, 1.0},
        {"balls of one mass, far off centre", ball, 0.1, 1.0, 0.1, 1.0, 0.14, 3.0, 0.0, 1.0},
        {"a light ball on a heavy one, half bouncing", ball, 0.05, 0.5, 0.15, 4.0, 0.1, 4.0, 0.0,
         0.5},
        {"balls meeting head on", ball, 0.08, 2.0, 0.12, 1.0, 0.0, 3.0, 0.0, 1.0},
        {"balls both moving", ball, 0.08, 2.0, 0.12, 1.0, 0.06, 2.0, -1.0, 1.0},
        {"a ball on a cube's face", face, 0.08, 2.0, 0.12, 1.0, 0.06, 3.0, 0.0, 1.0},
        {"a ball on a heavy cube's face, half bouncing", face, 0.06, 0.5, 0.12, 3.0, 0.08, 3.0,
         -0.5, 0.5},
        {"a ball on a cube's edge", edge, 0.08, 2.0, 0.12, 1.0, 0.16, 3.0, 0.0, 1.0},
        {"a ball on a cube's edge, both moving", edge, 0.08, 2.0, 0.12, 1.0, 0.15, 2.0, -1.0, 1.0},
    };
    const double meets = 0.1037;
    for (const Case& c : cases) {
        for (const double h : {1.0 / 60.0, 1.0 / 240.0, 1e-3}) {
            SCOPED_TRACE(testing::Message() << c.name << ", step " << h);
            Scene scene;
            scene.simulation->setTimeStep(h);
            // Where they meet: A's centre along x from B's, the normal n from A towards B and,
            // across the vertical, the arm from B's centre to the point A touches crossed with
            // n (of the cube: a ball's impulse passes through its centre).
            const double s = c.radiusB;
            double meetX = 0.0;
            kvo::Vec3 n;
            double lever = 0.0;
            switch (c.target) {
            case ball: {
                const double sine = c.offset / (c.radiusA + c.radiusB);
                meetX = -(c.radiusA + c.radiusB) * std::sqrt(1.0 - sine * sine);
                n = kvo::Vec3(std::sqrt(1.0 - sine * sine), -sine, 0.0);
                break;
            }
            case face:
                meetX = -c.radiusA - s;
                n = kvo::Vec3(1, 0, 0);
                lever = -c.offset;
                break;
            case edge: {
                // The engine rounds a box's edges by its margin, a tenth of its half side: A
                // meets the round's axis, `core` from the cube's centre along x and y, at the
                // sum of their radii.
                const double core = 0.9 * s;
                const double reach = c.radiusA + 0.1 * s;
                const double across = c.offset - core;
                meetX = -core - std::sqrt(reach * reach - across * across);
                n = kvo::Vec3(-core - meetX, -across, 0.0) * (1.0 / reach);
                lever = -core * n.y - core * n.x;
                break;
            }
            }
            const double start = meetX - (c.speed - c.other) * meets;
            kvo::MaterialRef first(new kvo::Material("a"));
            kvo::MaterialRef second(new kvo::Material("b"));
            kvo::RigidBody* a = weighing(scene, "a", new kvoCollide::Sphere(c.radiusA), c.massA,
                                         kvo::Vec3(start, c.offset, 1.0), first.get());
            kvoCollide::Shape* shapeB =
                c.target == ball ? static_cast<kvoCollide::Shape*>(new kvoCollide::Sphere(s))
                                 : new kvoCollide::Box(kvo::Vec3(s, s, s));
            kvo::RigidBody* b =
                weighing(scene, "b", shapeB, c.massB, kvo::Vec3(0, 0, 1.0), second.get());
            ASSERT_NEAR(a->getMassProperties()->getMass(), c.massA, 1e-9);
            ASSERT_NEAR(b->getMassProperties()->getMass(), c.massB, 1e-9);
            kvo::ContactMaterialRef material(new kvo::ContactMaterial(first.get(), second.get()));
            material->setRestitution(c.restitution);
            material->setFrictionCoefficient(0.0);
            scene.simulation->getMaterialManager()->add(material.get());
            a->setVelocity(kvo::Vec3(c.speed, 0, 0));
            b->setVelocity(kvo::Vec3(c.other, 0, 0));
            const double before = momentAboutVertical(a) + momentAboutVertical(b);

            // The impulse along n, and B's spin about the vertical; a cube's moment about its
            // vertical is m (2 s)² / 6.
            const double closing = (c.speed - c.other) * n.x;
            const double moment = c.massB * 4.0 * s * s / 6.0;
            const double inverse = 1.0 / c.massA + 1.0 / c.massB + lever * lever / moment;
            const double spinPerImpulse = lever / moment;
            const double impulse = (1.0 + c.restitution) * closing / inverse;
            const kvo::Vec3 va = kvo::Vec3(c.speed, 0, 0) - n * (impulse / c.massA);
            const kvo::Vec3 vb = kvo::Vec3(c.other, 0, 0) + n * (impulse / c.massB);

            scene.run(0.25);
            const double tolerance = 0.01 * c.speed;
            EXPECT_NEAR(a->getVelocity().x, va.x, tolerance);
            EXPECT_NEAR(a->getVelocity().y, va.y, tolerance);
            EXPECT_NEAR(b->getVelocity().x, vb.x, tolerance);
            EXPECT_NEAR(b->getVelocity().y, vb.y, tolerance);
            EXPECT_NEAR(b->getAngularVelocity().z, spinPerImpulse * impulse,
                        0.01 * std::abs(spinPerImpulse * impulse) + 1e-9);
            const double angle = std::atan2(-b->getVelocity().y, b->getVelocity().x);
            const double expected = std::atan2(-vb.y, vb.x);
            EXPECT_NEAR(angle, expected, 0.01 * std::abs(expected) + 1e-6)
                << "B leaves at " << angle * 180.0 / std::numbers::pi << " degrees";
            const double after = momentAboutVertical(a) + momentAboutVertical(b);
            EXPECT_NEAR(after, before, 0.01 * std::abs(before) + 1e-9);
            // Both falling alike, nothing acts along the vertical.
            EXPECT_NEAR(a->getVelocity().z, -g * 0.25, 1e-6);
            EXPECT_NEAR(b->getVelocity().z, -g * 0.25, 1e-6);
        }
    }
}

} // namespace
} // namespace kvoBullet::test
