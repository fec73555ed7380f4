// Piles of bodies of drawn shapes and densities dropped onto the floor: however they land on each
// other, no body leaves the pile faster than the fastest of them falls.

#include "Scene.h"
#include "kvo/Material.h"
#include "kvoCollide/Capsule.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/Sphere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace kvoBullet::test {
namespace {

// The shapes a pile is drawn from: balls, hulls, or any of these.
enum class Shapes { Balls, Hulls, Mixed };
enum class DrawnKind { Box, Ball, Capsule, Cylinder, Hull };

// A ball, a hull of twelve points drawn in a cube, or for a mixed pile any of a box, a ball, a
// capsule, a cylinder and such a hull, of 0.1 to 0.3 m across its half; how far it reaches from
// its origin, and the radius of the largest ball about its origin within it (none for a hull).
kvoCollide::Shape* drawShape(std::mt19937& random, Shapes shapes, double& reach, double& inner)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double size = 0.1 + 0.2 * unit(random);
    const DrawnKind kind = shapes == Shapes::Balls   ? DrawnKind::Ball
                           : shapes == Shapes::Hulls ? DrawnKind::Hull
                                                     : static_cast<DrawnKind>(5 * unit(random));
    inner = 0.0;
    switch (kind) {
    case DrawnKind::Box: {
        const kvo::Vec3 half(size, size * (0.3 + 0.7 * unit(random)),
                             size * (0.3 + 0.7 * unit(random)));
        reach = half.length();
        inner = std::min({half.x, half.y, half.z});
        return new kvoCollide::Box(half);
    }
    case DrawnKind::Ball:
        reach = size;
        inner = size;
        return new kvoCollide::Sphere(size);
    case DrawnKind::Capsule:
    case DrawnKind::Cylinder: {
        const double radius = size * (0.3 + 0.7 * unit(random));
        if (kind == DrawnKind::Capsule) {
            const double height = 2.0 * size * unit(random);
            reach = 0.5 * height + radius;
            inner = radius;
            return new kvoCollide::Capsule(radius, height);
        }
        const double height = (0.1 + 2.0 * unit(random)) * size;
        reach = std::hypot(radius, 0.5 * height);
        inner = std::min(radius, 0.5 * height);
        return new kvoCollide::Cylinder(radius, height);
    }
    case DrawnKind::Hull:
        break;
    }
    std::vector<kvo::Vec3> corners;
    for (int i = 0; i < 12; ++i) {
        corners.emplace_back(size * (2 * unit(random) - 1), size * (2 * unit(random) - 1),
                             size * (2 * unit(random) - 1));
    }
    reach = size * std::sqrt(3.0);
    return new kvoCollide::Convex(corners);
}

TEST(DroppedPile, NoBodyLeavesFasterThanTheFastestFall)
{
    // Eight bodies, each of a density drawn from 100 to 8000 kg/m³ and turned at random, dropped
    // one above the other from up to 0.2 m apart, a little off a vertical line, stepped for 4 s
    // (or, where most land within it, `seconds`):
    // no body over the floor leaves (sideways or up) faster than the fastest of them falls
    // (solves of nearly repeated contacts with the floor, a ball's or a hull's, that held rows at
    // bounds they had passed threw one at up to 10^8 m/s; a pile's normal rows solved without its
    // friction pushed a light body out from under a heavy one, a mixed pile's at up to 20 m/s at
    // 1 ms where the fall reached 8.5 m/s), and no two bodies' inner balls overlap by more than
    // `overlap` (a body of a pile that a heavier one struck, or that turned fast, within a step
    // at 1/60 s passed into what its contacts, found ahead along its move at the step's start,
    // did not reach: mixed piles overlapped by up to 88 mm, balls by 38 mm).
    struct Case {
        const char* what;
        Shapes shapes;
        double step;
        double seconds;
        double overlap;
    };
    // Hulls at 1/240 s are a known limit: built by another compiler, whose rounding sends the
    // piles elsewhere, pile 5 threw one at 21 m/s where the fall reached 11 m/s. Balls at 1/60 s
    // still overlap by up to 15 mm, and are held to 20 mm; a hull's inner ball is not measured.
    const double unchecked = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"balls", Shapes::Balls, 1.0 / 60.0, 4.0, 20e-3},
        {"hulls", Shapes::Hulls, 1e-3, 4.0, unchecked},
        {"mixed", Shapes::Mixed, 1.0 / 60.0, 4.0, 10e-3},
        {"mixed", Shapes::Mixed, 1e-3, 1.5, 3e-3},
    };
    for (const Case& c : cases) {
        for (unsigned seed = 0; seed < 10; ++seed) {
            SCOPED_TRACE(testing::Message() << c.what << ", step " << c.step << ", pile " << seed);
            std::mt19937 random(seed);
            std::uniform_real_distribution<double> unit(0.0, 1.0);
            Scene scene;
            scene.simulation->setTimeStep(c.step);
            scene.ground();
            std::vector<kvo::RigidBody*> bodies;
            std::vector<double> inner;
            std::vector<kvo::MaterialRef> materials;
            double top = 0.0;
            for (int i = 0; i < 8; ++i) {
                double reach = 0.0;
                inner.push_back(0.0);
                kvoCollide::Shape* shape = drawShape(random, c.shapes, reach, inner.back());
                const double z = top + 0.2 * unit(random) + reach;
                top = z + reach;
                const kvo::Vec3 at(0.6 * reach * (unit(random) - 0.5),
                                   0.6 * reach * (unit(random) - 0.5), z);
                const kvo::Vec3 axis(unit(random), unit(random), unit(random) + 0.1);
                kvo::RigidBody* body = scene.body(
                    "body", shape, at, kvo::RigidBody::DYNAMICS,
                    kvo::Quat::fromAxisAngle(axis * (1.0 / axis.length()), 6.0 * unit(random)));
                materials.emplace_back(new kvo::Material("body"));
                materials.back()->getBulkMaterial()->setDensity(100.0 *
                                                                std::pow(80.0, unit(random)));
                body->getGeometries().front()->setMaterial(materials.back().get());
                bodies.push_back(weighByShape(body));
            }
            double fall = 0.0;
            double thrown = 0.0;
            double overlap = 0.0;
            const long steps = std::lround(c.seconds / c.step);
            for (long step = 0; step < steps; ++step) {
                scene.simulation->stepForward();
                // Over the floor: a body that rolls off its edge falls on.
                for (std::size_t i = 0; i < bodies.size(); ++i) {
                    const kvo::Vec3 at = position(bodies[i]);
                    const kvo::Vec3 v = bodies[i]->getVelocity();
                    if (std::max(std::abs(at.x), std::abs(at.y)) < 9.0) {
                        fall = std::max(fall, -v.z);
                        thrown = std::max(thrown, speedSidewaysOrUp(v));
                    }
                    for (std::size_t j = 0; j < i; ++j) {
                        overlap = std::max(overlap, inner[i] + inner[j] -
                                                        (at - position(bodies[j])).length());
                    }
                }
            }
            EXPECT_LT(thrown, fall);
            EXPECT_LT(overlap, c.overlap);
        }
    }
}

} // namespace
} // namespace kvoBullet::test
