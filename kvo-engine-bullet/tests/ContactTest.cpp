// Contacts against closed forms: a ball bouncing as its restitution says, and a box at rest
// that neither creeps nor reports a speed.

#include "Scene.h"
#include "kvoCollide/Sphere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kvoBullet::test {
namespace {

TEST(ContactTest, ABallReboundsToTheHeightItsRestitutionGives)
{
    // A ball of radius 0.1 dropped from 1 m onto the stiff default ground rebounds to e² times
    // that height. The step finds the contact within a step of the ball's path, at most 0.074 m
    // at the speed of a 1 m fall: the bounce leaves from there, which costs a bounce of e < 1
    // up to (1 - e²) times that distance. e = 0 stops the ball: it leaves the ground slower than
    // 0.01 m/s.
    const double drop = 1.0;
    const double radius = 0.1;
    struct Case {
        double restitution;
        double tolerance;
    };
    for (const Case& c : {Case{0.0, 1e-3}, Case{0.5, 0.06}, Case{1.0, 0.02}}) {
        SCOPED_TRACE(c.restitution);
        Scene scene;
        kvo::RigidBody* ground = scene.ground();
        kvo::RigidBody* ball =
            scene.body("ball", new kvoCollide::Sphere(radius), kvo::Vec3(0, 0, radius + drop));
        const double moment = 0.4 * radius * radius;
        ball->getMassProperties()->setInertiaTensor(
            kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(moment, moment, moment)));
        scene.contact(ball, ground)->setRestitution(c.restitution);
        // Up to the top of the first rebound, or a second after the impact.
        bool bounced = false;
        double top = 0.0;
        double fastestUp = 0.0;
        for (int step = 0; step < 180; ++step) {
            const double before = ball->getVelocity().z;
            scene.simulation->stepForward();
            const double after = ball->getVelocity().z;
            bounced = bounced || (before < 0.0 && after >= 0.0);
            if (bounced) {
                top = std::max(top, position(ball).z - radius);
                fastestUp = std::max(fastestUp, after);
                if (after < 0.0 && before >= 0.0) {
                    break;
                }
            }
        }
        ASSERT_TRUE(bounced);
        const double e2 = c.restitution * c.restitution;
        EXPECT_NEAR(top, e2 * drop, c.tolerance * drop);
        if (c.restitution == 0.0) {
            EXPECT_LT(fastestUp, 0.01);
        }
    }
}

TEST(ContactTest, ABoxAtRestNeitherCreepsNorReportsASpeed)
{
    // A box resting on the ground for 30 s moves less than a hundredth of a millimetre, and
    // its speed reads below 1e-6 m/s (1e-6 rad/s) at every step.
    Scene scene;
    scene.ground();
    kvo::RigidBody* box = scene.body("box", new kvoCollide::Box(kvo::Vec3(0.25, 0.25, 0.25)),
                                     kvo::Vec3(0.1, 0.2, 0.25));
    box->getMassProperties()->setInertiaTensor(
        kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(1.0 / 24, 1.0 / 24, 1.0 / 24)));
    scene.run(1.0);
    const kvo::Vec3 settled = position(box);
    double fastest = 0.0;
    double fastestTurn = 0.0;
    for (int step = 0; step < 1800; ++step) {
        scene.simulation->stepForward();
        fastest = std::max(fastest, box->getVelocity().length());
        fastestTurn = std::max(fastestTurn, box->getAngularVelocity().length());
    }
    EXPECT_LT((position(box) - settled).length(), 1e-5);
    EXPECT_LT(fastest, 1e-6);
    EXPECT_LT(fastestTurn, 1e-6);
}

} // namespace
} // namespace kvoBullet::test
