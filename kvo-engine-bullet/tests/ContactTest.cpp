// Contacts against closed forms: a ball bouncing as its restitution says, caught before it
// sinks in, an oblique impact acting where the bodies meet, a cube landing flat without sliding
// or turning, a box at rest that neither creeps nor reports a speed, a column of boxes that
// stands, a box held on a ramp by its friction or sliding down it, cylinders and capsules lying
// still on their sides or rolling across their axes on the flat and down a ramp, and stacks of
// boxes with more contacts than a world's pools hold.

#include "Scene.h"
#include "kvo/BoxFrictionModel.h"
#include "kvo/IterativeProjectedConeFriction.h"
#include "kvoBullet/collision/Collisions.h"
#include "kvoCollide/Capsule.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/Sphere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace kvoBullet::test {
namespace {

// A ball of radius 0.1 and 1 kg whose lowest point starts 1 m above the ground, with the given
// restitution against it.
kvo::RigidBody* droppedBall(Scene& scene, double restitution)
{
    kvo::RigidBody* ground = scene.ground();
    kvo::RigidBody* ball = scene.body("ball", new kvoCollide::Sphere(0.1), kvo::Vec3(0, 0, 1.1));
    const double moment = 0.4 * 0.1 * 0.1;
    ball->getMassProperties()->setInertiaTensor(
        kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(moment, moment, moment)));
    scene.contact(ball, ground)->setRestitution(restitution);
    return ball;
}

TEST(ContactTest, ABallReboundsToTheHeightItsRestitutionGivesAndNeverSinksIn)
{
    // A ball of radius 0.1 dropped from 1 m onto the stiff default ground, at 60 Hz and at
    // 1 kHz, rebounds to e² times that height, within 2% for e = 1 and 5% for e = 0.5: the step
    // finds the contact before the ball reaches it (at 60 Hz the ball starts the step of the
    // impact up to 0.074 m above the ground), and the bounce leaves from where the ball meets
    // the ground. Its lowest point never comes 1 mm into the ground. e = 0 stops the ball: from
    // the second step after the impact it rests touching the ground (within 1 mm) slower than
    // 0.01 m/s.
    const double drop = 1.0;
    const double radius = 0.1;
    struct Case {
        double restitution;
        // Of the rebound's height, in metres.
        double tolerance;
    };
    for (const double h : {1.0 / 60.0, 1e-3}) {
        for (const Case& c : {Case{0.0, 1e-3}, Case{0.5, 0.05 * 0.25}, Case{1.0, 0.02}}) {
            SCOPED_TRACE(testing::Message() << "e " << c.restitution << ", step " << h);
            Scene scene;
            scene.simulation->setTimeStep(h);
            kvo::RigidBody* ball = droppedBall(scene, c.restitution);
            // Up to the top of the first rebound, or three seconds.
            int impact = -1;
            double top = 0.0;
            double deepest = 0.0;
            const long steps = std::lround(3.0 / h);
            for (long step = 0; step < steps; ++step) {
                const double before = ball->getVelocity().z;
                scene.simulation->stepForward();
                const double after = ball->getVelocity().z;
                const double height = position(ball).z - radius;
                deepest = std::max(deepest, -height);
                if (impact < 0 && before < 0.0 && after >= 0.0) {
                    impact = step;
                }
                if (impact < 0) {
                    continue;
                }
                top = std::max(top, height);
                if (c.restitution == 0.0 && step >= impact + 2) {
                    ASSERT_NEAR(height, 0.0, 1e-3) << "step " << step;
                    ASSERT_LT(std::abs(after), 0.01) << "step " << step;
                }
                if (after < 0.0 && before >= 0.0) {
                    break;
                }
            }
            ASSERT_GE(impact, 0);
            EXPECT_NEAR(top, c.restitution * c.restitution * drop, c.tolerance);
            EXPECT_LT(deepest, 1e-3);
        }
    }
}

TEST(ContactTest, AnObliqueFrictionlessImpactActsWhereTheBodiesMeet)
{
    // Without gravity, a ball (radius 0.1, 1 kg) and a cube (0.2 m, 1 kg) move at (1, 0, -1) m/s
    // towards the ground without friction, 0.41 m from touching it, and bounce at e = 0.5 and
    // e = 1, at 60 Hz and at 1 kHz. The contact is found steps ahead, but acts only where they
    // meet: at every step's end the body stands on its exact path (within 1e-6 m: at 60 Hz a
    // bounce from where the contact is found would leave up to 44 mm above the ground), and its
    // angular momentum about the point below where it meets the ground stays as it was (within
    // 1e-6 of 0.1 kg m²/s).
    const double h60 = 1.0 / 60.0;
    for (const bool ball : {true, false}) {
        for (const double e : {0.5, 1.0}) {
            for (const double h : {h60, 1e-3}) {
                SCOPED_TRACE(testing::Message()
                             << (ball ? "ball" : "cube") << ", e " << e << ", step " << h);
                Scene scene;
                scene.simulation->setTimeStep(h);
                scene.simulation->setUniformGravity(kvo::Vec3(0, 0, 0));
                kvo::RigidBody* ground = scene.ground();
                kvo::RigidBody* body =
                    scene.body("body",
                               ball ? static_cast<kvoCollide::Shape*>(new kvoCollide::Sphere(0.1))
                                    : new kvoCollide::Box(kvo::Vec3(0.1, 0.1, 0.1)),
                               kvo::Vec3(0, 0, 0.51));
                body->getMassProperties()->setMass(1.0);
                const double moment = ball ? 0.004 : 0.04 / 6.0;
                body->getMassProperties()->setInertiaTensor(
                    kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(moment, moment, moment)));
                kvo::ContactMaterial* material = scene.contact(body, ground);
                material->setRestitution(e);
                material->setFrictionCoefficient(0.0);
                body->setVelocity(kvo::Vec3(1, 0, -1));
                const kvo::Vec3 below(0.41, 0, 0);
                const auto momentum = [&] {
                    const kvo::Vec3 arm = position(body) - below;
                    const kvo::Vec3 v = body->getVelocity();
                    return arm.z * v.x - arm.x * v.z;
                };
                const long steps = std::lround(1.0 / h);
                for (long step = 1; step <= steps; ++step) {
                    scene.simulation->stepForward();
                    const double t = step * h;
                    const double z = t < 0.41 ? 0.51 - t : 0.1 + e * (t - 0.41);
                    ASSERT_NEAR(position(body).x, t, 1e-6) << "step " << step;
                    ASSERT_NEAR(position(body).z, z, 1e-6) << "step " << step;
                    ASSERT_NEAR(momentum(), 0.1, 1e-6) << "step " << step;
                }
            }
        }
    }
}

TEST(ContactTest, ACubeLandingFlatNeitherSlidesNorTurns)
{
    // Cubes of 0.1, 0.3, 0.5 and 2 m, of the default density, their mass and inertia generated
    // from their shapes, dropped flat onto the ground from every 2 cm of height between 0.1 and
    // 0.5 m, at 60 Hz, 240 Hz and 500 Hz: after landing, bouncing and a second at rest each stands
    // where it fell within 1e-6 m, its faces along the world's axes within 1e-6 rad. (A bounce
    // met with some corners a hair inside the ground and the others a hair above it sent the
    // first up as from the step's start and the others as from where they met, a step's gravity
    // apart: from 0.30, 0.38 and 0.40 m at 60 Hz the cubes slid 1.3 to 1.9 mm.)
    for (const double size : {0.1, 0.3, 0.5, 2.0}) {
        for (const double h : {1.0 / 60.0, 1.0 / 240.0, 2e-3}) {
            for (int centimetres = 10; centimetres <= 50; centimetres += 2) {
                const double drop = centimetres / 100.0;
                SCOPED_TRACE(testing::Message() << "size " << size << ", step " << h << ", from "
                                                << centimetres << " cm");
                Scene scene;
                scene.simulation->setTimeStep(h);
                scene.ground();
                const double half = size / 2.0;
                const kvo::Vec3 start(0.3, -0.2, half + drop);
                kvo::RigidBody* cube = weighByShape(
                    scene.body("cube", new kvoCollide::Box(kvo::Vec3(half, half, half)), start));
                scene.run(1.5);
                const kvo::Vec3 at = position(cube);
                EXPECT_NEAR(at.x, start.x, 1e-6);
                EXPECT_NEAR(at.y, start.y, 1e-6);
                EXPECT_NEAR(at.z, half, 1e-3);
                const kvo::Quat q = cube->getFrame()->getRotate();
                EXPECT_LT(
                    2.0 * std::asin(std::min(1.0, std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z))),
                    1e-6);
            }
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

TEST(ContactTest, AColumnOfBoxesDroppedOntoEachOtherStands)
{
    // Boxes 0.4 m wide of the default density, each dropped 5 cm above the one below, in columns
    // of two and eight at 60 Hz and 500 Hz: the column stands for 20 s, every box within 3 cm of
    // the axis it fell along and tilted less than 10 mrad, and from the third second on within
    // 5 mm of its resting height (a column whose resting contacts forget what leans on them rocks
    // and topples within 4 s). How far a box turns about the vertical as it lands is not held.
    constexpr double half = 0.2;
    for (const int height : {2, 8}) {
        for (const double h : {1.0 / 60.0, 2e-3}) {
            SCOPED_TRACE(testing::Message() << height << " boxes, step " << h);
            Scene scene;
            scene.simulation->setTimeStep(h);
            scene.ground();
            std::vector<kvo::RigidBody*> boxes;
            for (int i = 0; i < height; ++i) {
                boxes.push_back(scene.body("box", new kvoCollide::Box(kvo::Vec3(half, half, half)),
                                           kvo::Vec3(0, 0, half + 0.01 + 2.25 * half * i)));
                const double mass = boxes.back()->getMassProperties()->getMass();
                const double moment = mass * 2.0 * half * half / 3.0;
                boxes.back()->getMassProperties()->setInertiaTensor(
                    kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(moment, moment, moment)));
            }
            for (int second = 1; second <= 20; ++second) {
                scene.run(1.0);
                for (int i = 0; i < height; ++i) {
                    SCOPED_TRACE(testing::Message() << "box " << i << " at " << second << " s");
                    const kvo::Vec3 at = position(boxes[i]);
                    const kvo::Quat q = boxes[i]->getFrame()->getRotate();
                    const double tilt =
                        2.0 * std::asin(std::min(1.0, std::sqrt(q.x * q.x + q.y * q.y)));
                    ASSERT_LT(std::hypot(at.x, at.y), 0.03);
                    ASSERT_LT(tilt, 0.01);
                    if (second > 2) {
                        ASSERT_NEAR(at.z, half * (1 + 2 * i), 5e-3);
                    }
                }
            }
        }
    }
}

TEST(ContactTest, ColumnsOfBoxesStandWhicheverBodyIsMappedFirst)
{
    // Columns of boxes of the default density, their mass and inertia generated from their shapes
    // as the model mapper has them generated, each dropped a gap above the one below (or placed
    // touching it), the lowest raised a little more at each start, with the ground made before
    // or after the boxes, static or kinematic (as the mapper makes a body that is not dynamic):
    // for 20 s every box stays near the axis it fell along and tilts little. Eight 0.4 m boxes
    // 5 cm apart stand within 30 mm and 10 mrad at 60 Hz and 120 Hz, five 0.05 m cubes 1 mm apart
    // and ten 0.1 m cubes 1 mm apart or touching within 10 mm and 50 mrad at 60 Hz and 240 Hz
    // (two moving boxes pushed out of each other by the separate correction of positions rather
    // than by their velocities turn while their velocities turn them back, friction takes the
    // turn up as sideways speed, and the boxes walk off their axis; a box landing on the ground
    // or on another with some corners a hair inside and the others above bounces tilted, and the
    // column of eight at 120 Hz tips past 10 mrad; a column whose load the solve carries one
    // contact a sweep rocks by itself and topples; at 60 Hz, the rows between small cubes left a
    // thousandth of the step's ask off by the sweeps turn the cubes, friction bounded corner by
    // corner or left as the sweeps leave it takes the turn up as sideways speed, and the columns
    // of small cubes walk off their axis and topple; solved together without sharing a face's
    // load evenly, the load goes to two opposite corners and the face rocks on that diagonal).
    struct Column {
        int count;
        double half;
        double gap;
        double step;
        double off;
        double tilt;
    };
    const Column columns[] = {
        {8, 0.2, 0.05, 1.0 / 60.0, 0.03, 0.01},    {8, 0.2, 0.05, 1.0 / 120.0, 0.03, 0.01},
        {5, 0.025, 0.001, 1.0 / 60.0, 0.01, 0.05}, {5, 0.025, 0.001, 1.0 / 240.0, 0.01, 0.05},
        {10, 0.05, 0.001, 1.0 / 60.0, 0.01, 0.05}, {10, 0.05, 0.001, 1.0 / 240.0, 0.01, 0.05},
        {10, 0.05, 0.0, 1.0 / 60.0, 0.01, 0.05},   {10, 0.05, 0.0, 1.0 / 240.0, 0.01, 0.05}};
    for (const Column& c : columns) {
        for (const int ground : {kvo::RigidBody::STATIC, kvo::RigidBody::KINEMATICS}) {
            for (const bool groundFirst : {true, false}) {
                for (const double raise : {0.0, 2.5e-3, 5.75e-3}) {
                    SCOPED_TRACE(testing::Message()
                                 << c.count << " boxes of " << std::lround(2000 * c.half)
                                 << " mm, gap " << c.gap << ", step " << c.step
                                 << (ground == kvo::RigidBody::STATIC ? ", static" : ", kinematic")
                                 << (groundFirst ? " ground first" : " ground last") << ", raised "
                                 << raise);
                    Scene scene;
                    scene.simulation->setTimeStep(c.step);
                    if (groundFirst) {
                        scene.ground()->setMotionControl(ground);
                    }
                    std::vector<kvo::RigidBody*> boxes;
                    for (int i = 0; i < c.count; ++i) {
                        boxes.push_back(weighByShape(scene.body(
                            "box", new kvoCollide::Box(kvo::Vec3(c.half, c.half, c.half)),
                            kvo::Vec3(0, 0, c.half + raise + c.gap * (i + 1) + 2 * c.half * i))));
                    }
                    if (!groundFirst) {
                        scene.ground()->setMotionControl(ground);
                    }
                    for (int second = 1; second <= 20; ++second) {
                        scene.run(1.0);
                        for (int i = 0; i < c.count; ++i) {
                            SCOPED_TRACE(testing::Message()
                                         << "box " << i << " at " << second << " s");
                            const kvo::Vec3 at = position(boxes[i]);
                            const kvo::Quat q = boxes[i]->getFrame()->getRotate();
                            ASSERT_LT(std::hypot(at.x, at.y), c.off);
                            ASSERT_LT(
                                2.0 * std::asin(std::min(1.0, std::sqrt(q.x * q.x + q.y * q.y))),
                                c.tilt);
                        }
                    }
                }
            }
        }
    }
}

TEST(ContactTest, ABoxBelowItsFrictionAngleStaysOnARamp)
{
    // A 0.2 m box of 1 kg on ramps of 20 and 25 degrees, with friction 0.5 against them
    // (tan 25° = 0.47), with box and with cone friction, at 60 Hz and at 1 kHz: in 30 s it moves
    // less than 0.1 mm and turns less than 1 mrad. With friction 0.2 it slides down the ramp,
    // after a second at g (sin − 0.2 cos) times that second within 0.1%, straight down it.
    struct Case {
        double degrees;
        double friction;
        bool cone;
    };
    const std::vector<Case> cases = {{20, 0.5, false}, {20, 0.5, true},  {25, 0.5, false},
                                     {25, 0.5, true},  {20, 0.2, false}, {25, 0.2, true}};
    for (const Case& c : cases) {
        for (const double h : {1.0 / 60.0, 1e-3}) {
            SCOPED_TRACE(testing::Message() << c.degrees << " degrees, friction " << c.friction
                                            << (c.cone ? " (cone)" : " (box)") << ", step " << h);
            Scene scene;
            scene.simulation->setTimeStep(h);
            const double angle = c.degrees * std::numbers::pi / 180.0;
            const kvo::Quat tilt = kvo::Quat::fromAxisAngle(kvo::Vec3(0, 1, 0), angle);
            kvo::RigidBody* ramp = scene.ground(tilt);
            kvo::RigidBody* box =
                scene.body("box", new kvoCollide::Box(kvo::Vec3(0.1, 0.1, 0.1)),
                           kvo::Vec3(0.1 * std::sin(angle), 0, 0.1 * std::cos(angle)),
                           kvo::RigidBody::DYNAMICS, tilt);
            box->getMassProperties()->setMass(1.0);
            const double moment = 0.04 / 6.0;
            box->getMassProperties()->setInertiaTensor(
                kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(moment, moment, moment)));
            kvo::ContactMaterial* material = scene.contact(box, ramp);
            material->setFrictionCoefficient(c.friction);
            if (c.cone) {
                material->setFrictionModel(new kvo::IterativeProjectedConeFriction());
            } else {
                material->setFrictionModel(new kvo::BoxFrictionModel());
            }
            const kvo::Vec3 start = position(box);
            const kvo::Vec3 down(std::cos(angle), 0, -std::sin(angle));
            const double slope = g * (std::sin(angle) - c.friction * std::cos(angle));
            if (slope > 0.0) {
                scene.run(1.0);
                const kvo::Vec3 v = box->getVelocity();
                const double along = v.x * down.x + v.y * down.y + v.z * down.z;
                EXPECT_NEAR(along, slope, 1e-3 * slope);
                EXPECT_LT((v - down * along).length(), 1e-3 * slope);
                continue;
            }
            scene.run(30.0);
            EXPECT_LT((position(box) - start).length(), 1e-4);
            const kvo::Quat q =
                box->getFrame()->getRotate() * kvo::Quat(-tilt.x, -tilt.y, -tilt.z, tilt.w);
            EXPECT_LT(2.0 * std::asin(std::min(1.0, std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z))),
                      1e-3);
        }
    }
}

TEST(ContactTest, ARoundShapeOnItsSideStaysStillOrRollsOnAtItsSpeed)
{
    // Cylinders and capsules of radius 0.1 and height 0.2 (of the default density), and of
    // radius 0.2 and length 1 weighing 1 kg, lying on the ground along the y axis at 60 Hz,
    // 240 Hz and 1 kHz, on a box's face and on a hull's, the ground mapped before the round shape
    // or after it (the two meet in either order): lying still for 30 s each moves less than a
    // millimetre and turns less than 10 mrad; rolling across its axis at 0.2 m/s for 5 s it keeps
    // that speed within 1 %, never sinks 0.1 mm into the ground and stays within a millimetre of
    // its line; on a ramp of 10 degrees it rolls down, after a second at g sin 10° / (1 + I /
    // (m r²)) times that second within 1 %, straight down it.
    constexpr double speed = 0.2;
    struct Case {
        const char* name;
        kvoCollide::Shape* (*shape)(double radius, double height);
        double radius;
        double height;
        // None: the default density's mass and moments.
        double mass;
    };
    const auto cylinder = [](double radius, double height) -> kvoCollide::Shape* {
        return new kvoCollide::Cylinder(radius, height);
    };
    const auto capsule = [](double radius, double height) -> kvoCollide::Shape* {
        return new kvoCollide::Capsule(radius, height);
    };
    const Case cases[] = {
        {"small cylinder", cylinder, 0.1, 0.2, 0.0},
        {"small capsule", capsule, 0.1, 0.2, 0.0},
        {"long cylinder", cylinder, 0.2, 1.0, 1.0},
        {"long capsule", capsule, 0.2, 1.0, 1.0},
    };
    enum class Motion { lying, rolling, downhill };
    const char* const motionNames[] = {"lying", "rolling", "rolling downhill"};
    const double angle = 10.0 * std::numbers::pi / 180.0;
    struct Ground {
        const char* name;
        bool hull;
        bool mappedFirst;
    };
    const Ground grounds[] = {{"on a box", false, true},
                              {"on a hull", true, true},
                              {"on a box mapped after it", false, false},
                              {"on a hull mapped after it", true, false}};
    for (const Ground& ground : grounds) {
        for (const Case& c : cases) {
            for (const double h : {1.0 / 60.0, 1.0 / 240.0, 1e-3}) {
                for (const Motion motion : {Motion::lying, Motion::rolling, Motion::downhill}) {
                    SCOPED_TRACE(testing::Message() << c.name << " " << motionNames[int(motion)]
                                                    << " " << ground.name << ", step " << h);
                    Scene scene;
                    scene.simulation->setTimeStep(h);
                    const kvo::Quat tilt = kvo::Quat::fromAxisAngle(
                        kvo::Vec3(0, 1, 0), motion == Motion::downhill ? angle : 0.0);
                    const auto map = [&scene, &ground, &tilt] {
                        if (ground.hull) {
                            scene.hullGround(tilt);
                        } else {
                            scene.ground(tilt);
                        }
                    };
                    if (ground.mappedFirst) {
                        map();
                    }
                    const double r = c.radius;
                    const kvo::Vec3 normal(std::sin(angle), 0, std::cos(angle));
                    const kvo::Vec3 start =
                        motion == Motion::downhill ? normal * r : kvo::Vec3(0, 0, r);
                    kvo::RigidBody* body = scene.body("round", c.shape(r, c.height), start,
                                                      kvo::RigidBody::DYNAMICS, tilt);
                    if (!ground.mappedFirst) {
                        map();
                    }
                    if (c.mass > 0.0) {
                        // A solid cylinder's moments about its axis and across it.
                        const double across = c.mass * (3 * r * r + c.height * c.height) / 12.0;
                        body->getMassProperties()->setMass(c.mass);
                        body->getMassProperties()->setInertiaTensor(kvo::SPDMatrix3x3(
                            kvo::Matrix3x3::diagonal(across, c.mass * r * r / 2.0, across)));
                    }
                    if (motion == Motion::lying) {
                        scene.run(30.0);
                        EXPECT_LT((position(body) - start).length(), 1e-3);
                        const kvo::Quat q = body->getFrame()->getRotate();
                        EXPECT_LT(2.0 * std::asin(std::min(
                                            1.0, std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z))),
                                  1e-2);
                    } else if (motion == Motion::downhill) {
                        const kvo::MassProperties& mass = *body->getMassProperties();
                        const double rolls =
                            1.0 + mass.getInertiaTensor()(1, 1) / (mass.getMass() * r * r);
                        const double expected = g * std::sin(angle) / rolls;
                        scene.run(1.0);
                        const kvo::Vec3 v = body->getVelocity();
                        const kvo::Vec3 down(std::cos(angle), 0, -std::sin(angle));
                        const double along = v.x * down.x + v.y * down.y + v.z * down.z;
                        EXPECT_NEAR(along, expected, 0.01 * expected);
                        EXPECT_LT((v - down * along).length(), 0.01 * expected);
                    } else {
                        body->setVelocity(kvo::Vec3(speed, 0, 0));
                        body->setAngularVelocity(kvo::Vec3(0, speed / r, 0));
                        double lowest = r;
                        double fastest = 0.0;
                        double slowest = speed;
                        for (long step = std::lround(5.0 / h); step > 0; --step) {
                            scene.simulation->stepForward();
                            lowest = std::min(lowest, position(body).z);
                            fastest = std::max(fastest, body->getVelocity().length());
                            slowest = std::min(slowest, body->getVelocity().length());
                        }
                        EXPECT_LT(fastest, 1.01 * speed);
                        EXPECT_GT(slowest, 0.99 * speed);
                        EXPECT_GT(lowest, r - 1e-4);
                        EXPECT_LT(std::abs(position(body).y), 1e-3);
                        EXPECT_NEAR(position(body).x, 5.0 * speed, 0.01);
                    }
                }
            }
        }
    }
}

// Columns of four boxes on the ground, in eight rows of eight, one box for each pair algorithm
// the world's pool holds: the pairs and their algorithms outnumber the pools, the contact
// manifolds four times over, and those beyond come from the heap. Each box starts a
// millimetre above its place for itself and each box below it.
struct Stacks {
    static constexpr int height = 4;
    static constexpr double half = 0.25;

    Scene scene;
    std::vector<kvo::RigidBody*> boxes;

    Stacks()
    {
        scene.ground();
        for (int i = 0; i < CollisionConfiguration::pooledAlgorithms; ++i) {
            boxes.push_back(scene.body("box", new kvoCollide::Box(kvo::Vec3(half, half, half)),
                                       place(i) + kvo::Vec3(0, 0, 0.001 * (1 + i % height))));
            boxes.back()->getMassProperties()->setInertiaTensor(
                kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(1.0 / 24, 1.0 / 24, 1.0 / 24)));
        }
    }

    // Where the box rests.
    static kvo::Vec3 place(int i)
    {
        const int column = i / height;
        return kvo::Vec3(column % 8 - 3.5, column / 8 - 3.5, half * (1 + 2 * (i % height)));
    }
};

TEST(ContactTest, StacksWithMoreContactsThanTheWorldsPoolsRestAndRepeatTheirBits)
{
    std::vector<std::uint64_t> firstBits;
    for (int run = 0; run < 2; ++run) {
        Stacks stacks;
        stacks.scene.run(2.0);
        std::vector<std::uint64_t> bits;
        for (int i = 0; i < static_cast<int>(stacks.boxes.size()); ++i) {
            const kvo::RigidBody* box = stacks.boxes[i];
            const kvo::Vec3 at = position(box);
            EXPECT_LT((at - Stacks::place(i)).length(), 5e-3) << "box " << i;
            EXPECT_LT(box->getVelocity().length(), 1e-2) << "box " << i;
            for (double v : {at.x, at.y, at.z, box->getVelocity().z}) {
                bits.push_back(std::bit_cast<std::uint64_t>(v));
            }
        }
        // The second run's contacts beyond the pools lie at other heap addresses.
        if (run == 0) {
            firstBits = bits;
        } else {
            EXPECT_EQ(bits, firstBits);
        }
    }
}

} // namespace
} // namespace kvoBullet::test
