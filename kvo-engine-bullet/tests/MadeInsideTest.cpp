// Bodies made inside one another come apart slowly: pushed out of each other at no more than the
// contacts' push-out speed, whatever the step, and none is pushed into the ground.

#include "Scene.h"
#include "kvoCollide/Sphere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
                const double up = std::max(0.0, v.z);
                thrown = std::max(thrown, std::sqrt(v.x * v.x + v.y * v.y + up * up));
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

} // namespace
} // namespace kvoBullet::test
