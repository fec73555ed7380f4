// Bodies made inside one another come apart slowly: pushed out of each other at no more than the
// contacts' push-out speed, whatever the step, and none is pushed into the ground.

#include "Scene.h"
#include "kvoCollide/Convex.h"
#include "kvoCollide/Sphere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace kvoBullet::test {
namespace {

TEST(MadeInside, BodiesMadeAtOnePlaceComeApartSlowlyAndStayOnTheFloor)
{
    // `count` bodies of the default density made at one place resting on the floor, stepped for
    // two seconds: none is thrown up or sideways faster than `fastest` (its speed less any fall)
    // nor sinks more than 1 cm into the floor, and they end apart (their centres as far apart as
    // their inner balls are wide, within 1 cm). Pushed out of each other by their velocities as
    // deep as they were, three unit boxes at 60 Hz were thrown at 12 m/s, five at 800 m/s, and
    // balls fell through the floor.
    struct Case {
        const char* what;
        bool ball;
        int count;
        double step;
        double fastest;
    };
    const Case cases[] = {
        {"3 unit boxes", false, 3, 1.0 / 60.0, 1.0},
        {"5 unit boxes", false, 5, 1.0 / 60.0, 1.0},
        {"10 unit boxes", false, 10, 1.0 / 60.0, 1.0},
        {"5 unit boxes", false, 5, 1.0 / 240.0, 1.0},
        {"10 unit boxes", false, 10, 1e-3, 1.0},
        {"30 balls of 0.5 m", true, 30, 1.0 / 60.0, 3.0},
        {"30 balls of 0.5 m", true, 30, 1.0 / 240.0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ", step " << c.step);
        Scene scene;
        scene.simulation->setTimeStep(c.step);
        scene.ground();
        std::vector<kvo::RigidBody*> bodies;
        for (int i = 0; i < c.count; ++i) {
            kvoCollide::Shape* shape =
                c.ball ? static_cast<kvoCollide::Shape*>(new kvoCollide::Sphere(0.5))
                       : new kvoCollide::Box(kvo::Vec3(0.5, 0.5, 0.5));
            bodies.push_back(weighByShape(scene.body("body", shape, kvo::Vec3(0, 0, 0.5))));
        }
        double thrown = 0.0;
        double lowest = 0.5;
        const long steps = std::lround(2.0 / c.step);
        for (long step = 0; step < steps; ++step) {
            scene.simulation->stepForward();
            for (const kvo::RigidBody* body : bodies) {
                const kvo::Vec3 v = body->getVelocity();
                thrown = std::max(thrown, speedSidewaysOrUp(v));
                lowest = std::min(lowest, position(body).z);
            }
        }
        EXPECT_LT(thrown, c.fastest);
        EXPECT_GT(lowest, 0.49);
        double closest = 1e9;
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            for (std::size_t j = i + 1; j < bodies.size(); ++j) {
                closest = std::min(closest, (position(bodies[i]) - position(bodies[j])).length());
            }
        }
        EXPECT_GT(closest, 0.99);
    }
}

// How deep a ball or a box reaches below the floor's plane z = 0.
double depthUnderFloor(const kvo::RigidBody* body, const kvo::Vec3& half, bool ball)
{
    if (ball) {
        return half.x - position(body).z;
    }
    const kvo::AffineMatrix4x4 frame = body->getFrame()->getMatrix();
    double depth = -1e9;
    for (const double x : {-half.x, half.x}) {
        for (const double y : {-half.y, half.y}) {
            for (const double z : {-half.z, half.z}) {
                depth = std::max(depth, -frame.transformPoint(kvo::Vec3(x, y, z)).z);
            }
        }
    }
    return depth;
}

TEST(MadeInside, BodiesWedgedUnderALargeBodyAreNotPushedIntoTheFloor)
{
    // A 2.1 kg ball made on the floor, wedged between a 58 kg ball and a 39 kg block made inside
    // it, all under an 800 kg box made inside those, stepped for a second: none reaches 3 mm into
    // the floor, and none is thrown faster than 3 m/s (its speed less any fall). The visits of the
    // push stopped at their bound with the light ball's row against the floor pushing it in: 12 mm
    // at 240 Hz, 4.4 mm at 1 ms.
    struct Made {
        bool ball;
        kvo::Vec3 half;
        kvo::Vec3 at;
    };
    const Made made[] = {
        {false, kvo::Vec3(0.5, 0.5, 0.4), kvo::Vec3(0.01, 0, 0.82)},
        {true, kvo::Vec3(0.24, 0.24, 0.24), kvo::Vec3(0, 0, 0.25)},
        {true, kvo::Vec3(0.08, 0.08, 0.08), kvo::Vec3(0, 0, 0.15)},
        {false, kvo::Vec3(0.17, 0.17, 0.17), kvo::Vec3(0, 0.02, 0.25)},
    };
    for (const double step : {1.0 / 240.0, 1e-3}) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        Scene scene;
        scene.simulation->setTimeStep(step);
        scene.ground();
        std::vector<kvo::RigidBody*> bodies;
        for (const Made& body : made) {
            kvoCollide::Shape* shape =
                body.ball ? static_cast<kvoCollide::Shape*>(new kvoCollide::Sphere(body.half.x))
                          : new kvoCollide::Box(body.half);
            bodies.push_back(weighByShape(scene.body("body", shape, body.at)));
        }
        double deepest = 0.0;
        double thrown = 0.0;
        const long steps = std::lround(1.0 / step);
        for (long k = 0; k < steps; ++k) {
            scene.simulation->stepForward();
            for (std::size_t i = 0; i < bodies.size(); ++i) {
                deepest = std::max(deepest, depthUnderFloor(bodies[i], made[i].half, made[i].ball));
                const kvo::Vec3 v = bodies[i]->getVelocity();
                thrown = std::max(thrown, speedSidewaysOrUp(v));
            }
        }
        EXPECT_LT(deepest, 3e-3);
        EXPECT_LT(thrown, 3.0);
    }
}

// A heap of bodies made inside each other in the air: boxes, balls and hexagonal prisms of
// 0.05 to 0.5 m, drawn from the seed, turned any way, their centres within a third of the
// first one's reach of a point as high above the floor as twice that reach.
struct HeapBody {
    kvo::RigidBody* body;
    // The corners of its shape (none for a ball), and a ball's radius.
    std::vector<kvo::Vec3> corners;
    double radius;
};

std::vector<HeapBody> makeHeap(Scene& scene, unsigned seed, int count)
{
    std::mt19937 random(seed);
    const auto uniform = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    std::vector<HeapBody> heap;
    kvo::Vec3 middle;
    double spread = 0.0;
    for (int k = 0; k < count; ++k) {
        const double size = uniform(0.05, 0.5);
        HeapBody made{nullptr, {}, 0.0};
        kvoCollide::Shape* shape = nullptr;
        double reach = 0.0;
        switch (k % 3) {
        case 0: {
            const kvo::Vec3 half(0.5 * size, 0.5 * size * uniform(0.3, 1.0),
                                 0.5 * size * uniform(0.3, 1.0));
            for (const double x : {-half.x, half.x}) {
                for (const double y : {-half.y, half.y}) {
                    for (const double z : {-half.z, half.z}) {
                        made.corners.emplace_back(x, y, z);
                    }
                }
            }
            shape = new kvoCollide::Box(half);
            reach = half.length();
            break;
        }
        case 1:
            made.radius = 0.5 * size;
            shape = new kvoCollide::Sphere(made.radius);
            reach = made.radius;
            break;
        default: {
            const double height = 0.5 * size * uniform(0.3, 1.0);
            for (int corner = 0; corner < 6; ++corner) {
                const double angle = corner * std::numbers::pi / 3.0;
                for (const double z : {-height, height}) {
                    made.corners.emplace_back(0.5 * size * std::cos(angle),
                                              0.5 * size * std::sin(angle), z);
                }
            }
            shape = new kvoCollide::Convex(made.corners);
            reach = std::hypot(0.5 * size, height);
        }
        }
        if (k == 0) {
            spread = reach / 3.0;
            middle = kvo::Vec3(0, 0, 2.0 * reach + 0.05);
        }
        kvo::Vec3 at = middle + kvo::Vec3(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)) * spread;
        at.z = std::max(at.z, reach + 0.01);
        const kvo::Vec3 axis(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
        const kvo::Quat turn =
            kvo::Quat::fromAxisAngle(axis * (1.0 / axis.length()), uniform(0.0, std::numbers::pi));
        made.body = weighByShape(scene.body("body", shape, at, kvo::RigidBody::DYNAMICS, turn));
        heap.push_back(made);
    }
    return heap;
}

// How deep a body of a heap reaches below the floor's plane z = 0.
double heapDepth(const HeapBody& made)
{
    if (made.corners.empty()) {
        return made.radius - position(made.body).z;
    }
    const kvo::AffineMatrix4x4 frame = made.body->getFrame()->getMatrix();
    double depth = -1e9;
    for (const kvo::Vec3& corner : made.corners) {
        depth = std::max(depth, -frame.transformPoint(corner).z);
    }
    return depth;
}

TEST(MadeInside, HeapsMadeInsideEachOtherInTheAirComeApartAboveTheFloor)
{
    // Heaps of boxes, balls and prisms made inside each other in the air, stepped for a second
    // as they fall onto the floor and come apart: none reaches 3 mm into the floor, and none is
    // thrown faster than 3 m/s (its speed less any fall). A bounce from deep inside another
    // body pulled a body out of the whole depth in one step, bodies pushed on through rows that
    // pushed nothing themselves were not held by their rows against the floor, and the push took
    // bodies past where their floor was sought: these heaps reached 28, 21, 14, 13, 21 and 3.1 mm
    // into the floor.
    struct Case {
        unsigned seed;
        int count;
        double step;
    };
    const Case cases[] = {
        {8, 20, 1.0 / 60.0},  {11, 12, 1.0 / 60.0}, {3, 12, 1.0 / 240.0},
        {8, 20, 1.0 / 240.0}, {8, 20, 1e-3},        {11, 12, 1e-3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "seed " << c.seed << ", " << c.count << " bodies, step " << c.step);
        Scene scene;
        scene.simulation->setTimeStep(c.step);
        scene.ground();
        const std::vector<HeapBody> heap = makeHeap(scene, c.seed, c.count);
        double deepest = 0.0;
        double thrown = 0.0;
        const long steps = std::lround(1.0 / c.step);
        for (long k = 0; k < steps; ++k) {
            scene.simulation->stepForward();
            for (const HeapBody& made : heap) {
                deepest = std::max(deepest, heapDepth(made));
                const kvo::Vec3 v = made.body->getVelocity();
                thrown = std::max(thrown, speedSidewaysOrUp(v));
            }
        }
        EXPECT_LT(deepest, 3e-3);
        EXPECT_LT(thrown, 3.0);
    }
}

} // namespace
} // namespace kvoBullet::test
