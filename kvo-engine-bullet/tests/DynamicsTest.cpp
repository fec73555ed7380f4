// Stepped scenes against closed forms: free fall, bodies coming to rest on a ground, friction on
// a slope, principal axes, kinematic bodies and repeatable steps.

#include "Scene.h"
#include "kvo/ContactMaterial.h"
#include "kvoCollide/Capsule.h"
#include "kvoCollide/Convex.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/HeightField.h"
#include "kvoCollide/Sphere.h"
#include "kvoCollide/Trimesh.h"
#include "kvoTerrain/Terrain.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace kvoBullet::test {
namespace {

TEST(DynamicsTest, AThrownBodyFliesItsParabola)
{
    // A ball thrown straight up and one thrown obliquely while it spins, stepped at 1/60 s,
    // 1/240 s and 1 ms for 1 s: at every step's end each stands on x0 + v0 t + g t² / 2 within
    // 1e-9 m and moves at v0 + g t within 1e-9 m/s (a step by the velocity at its end would
    // leave it g t h / 2 below, 8.2 cm after 1 s at 60 Hz).
    struct Throw {
        const char* what;
        kvo::Vec3 velocity;
        kvo::Vec3 spin;
    };
    const Throw throws[] = {{"vertical", kvo::Vec3(0, 0, 5), kvo::Vec3()},
                            {"oblique", kvo::Vec3(3, -2, 4), kvo::Vec3(1, 2, 3)}};
    const kvo::Vec3 gravity(0, 0, -g);
    const kvo::Vec3 start(1, 2, 10);
    for (const double h : {1.0 / 60.0, 1.0 / 240.0, 1e-3}) {
        for (const Throw& thrown : throws) {
            SCOPED_TRACE(testing::Message() << thrown.what << ", step " << h);
            Scene scene;
            scene.simulation->setTimeStep(h);
            kvo::RigidBody* body = scene.body("ball", new kvoCollide::Sphere(0.1), start);
            body->setVelocity(thrown.velocity);
            body->setAngularVelocity(thrown.spin);
            const long steps = std::lround(1.0 / h);
            for (long step = 1; step <= steps; ++step) {
                scene.simulation->stepForward();
                const double t = step * h;
                const kvo::Vec3 at = start + thrown.velocity * t + gravity * (t * t / 2.0);
                const kvo::Vec3 velocity = thrown.velocity + gravity * t;
                ASSERT_LT((position(body) - at).length(), 1e-9) << "step " << step;
                ASSERT_LT((body->getVelocity() - velocity).length(), 1e-9) << "step " << step;
            }
        }
    }
}

TEST(DynamicsTest, GravityIsTheSimulationsSetting)
{
    Scene scene;
    scene.simulation->setUniformGravity(kvo::Vec3(1.0, 0.0, 0.0));
    kvo::RigidBody* body = scene.body("ball", new kvoCollide::Sphere(0.1), kvo::Vec3());
    scene.run(1.0);
    EXPECT_NEAR(body->getVelocity().x, 1.0, 1e-9);
    EXPECT_NEAR(body->getVelocity().z, 0.0, 1e-12);
}

TEST(DynamicsTest, ShapesComeToRestOnStaticGrounds)
{
    const double r = 0.2;
    // Cylinders and capsules lie along their y axis, so they rest on their side.
    const std::vector<kvo::Vec3> hullPoints{{-5, -5, -1}, {5, -5, -1}, {-5, 5, -1}, {5, 5, -1},
                                            {-5, -5, 0},  {5, -5, 0},  {-5, 5, 0},  {5, 5, 0}};
    const auto box = [] { return new kvoCollide::Box(kvo::Vec3(0.25, 0.25, 0.25)); };
    const kvo::Vec3 cube(1.0 / 24.0, 1.0 / 24.0, 1.0 / 24.0);
    const kvo::Vec3 rod((3 * r * r + 1.0) / 12.0, r * r / 2.0, (3 * r * r + 1.0) / 12.0);
    struct Case {
        const char* name;
        std::function<kvoCollide::Shape*()> dropped;
        // The solid's unit-mass principal moments about its x, y and z axes.
        kvo::Vec3 moments;
        double restingHeight;
        // Null: the default static box whose top is z = 0.
        std::function<kvoCollide::Shape*()> ground;
    };
    const Case cases[] = {
        {"box", box, cube, 0.25, nullptr},
        {"sphere", [r] { return new kvoCollide::Sphere(r); }, kvo::Vec3(0.016, 0.016, 0.016), r,
         nullptr},
        {"cylinder", [r] { return new kvoCollide::Cylinder(r, 1.0); }, rod, r, nullptr},
        {"capsule", [r] { return new kvoCollide::Capsule(r, 1.0); }, rod, r, nullptr},
        {"box on a mesh", box, cube, 0.25,
         [] {
             return new kvoCollide::Trimesh({{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}},
                                            {0, 1, 2, 0, 2, 3}, 0);
         }},
        {"box on a hull", box, cube, 0.25,
         [&hullPoints] { return new kvoCollide::Convex(hullPoints); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        if (c.ground) {
            scene.body("ground", c.ground(), kvo::Vec3(), kvo::RigidBody::STATIC);
        } else {
            scene.ground();
        }
        const kvoCollide::ShapeRef dropped = c.dropped();
        kvo::RigidBody* body = scene.body("dropped", dropped.get(), kvo::Vec3(0, 0, 1));
        body->getMassProperties()->setInertiaTensor(
            kvo::SPDMatrix3x3(kvo::Matrix3x3::diagonal(c.moments.x, c.moments.y, c.moments.z)));
        scene.run(3.0);
        const double penetration = c.restingHeight - position(body).z;
        EXPECT_LT(std::abs(penetration), 1e-3) << position(body).z;
        // Round shapes may roll on: only boxes must stop.
        EXPECT_LT(std::abs(body->getVelocity().z), 1e-2);
        if (dropped->getType() == kvoCollide::Shape::BOX) {
            EXPECT_LT(body->getVelocity().length(), 1e-2);
        }
    }
}

TEST(DynamicsTest, ABoxOnASlopeStaysBelowTheFrictionAngleAndSlidesAbove)
{
    const double mu = 0.5; // atan(0.5) ≈ 26.6°
    struct Case {
        double degrees;
        bool contactMaterial; // else the engine's default one, also 0.5
    };
    for (const Case& c :
         {Case{20.0, true}, Case{35.0, true}, Case{20.0, false}, Case{35.0, false}}) {
        SCOPED_TRACE(c.degrees);
        SCOPED_TRACE(c.contactMaterial);
        Scene scene;
        const double angle = c.degrees * std::numbers::pi / 180.0;
        const kvo::Quat tilt = kvo::Quat::fromAxisAngle(kvo::Vec3(0, 1, 0), angle);
        kvo::RigidBody* ground = scene.ground(tilt);
        // The slope's normal and its downhill direction.
        const kvo::Vec3 normal(std::sin(angle), 0, std::cos(angle));
        const kvo::Vec3 downhill(std::cos(angle), 0, -std::sin(angle));
        kvo::RigidBody* box = scene.body("box", new kvoCollide::Box(kvo::Vec3(0.25, 0.25, 0.25)),
                                         normal * 0.25, kvo::RigidBody::DYNAMICS, tilt);
        if (c.contactMaterial) {
            kvo::MaterialRef steel(new kvo::Material("steel"));
            kvo::MaterialRef rubber(new kvo::Material("rubber"));
            kvo::ContactMaterialRef contact(new kvo::ContactMaterial(steel.get(), rubber.get()));
            contact->setFrictionCoefficient(mu);
            contact->setRestitution(0.0);
            scene.simulation->getMaterialManager()->add(contact.get());
            ground->getGeometries().front()->setMaterial(steel.get());
            box->getGeometries().front()->setMaterial(rubber.get());
        }
        scene.run(1.0);
        const kvo::Vec3 moved = position(box) - normal * 0.25;
        const double along = moved.x * downhill.x + moved.z * downhill.z;
        if (std::tan(angle) < mu) {
            EXPECT_LT(std::abs(along), 5e-3);
        } else {
            // s = a t²/2 with a = g (sin θ - μ cos θ).
            const double expected = g * (std::sin(angle) - mu * std::cos(angle)) / 2.0;
            EXPECT_NEAR(along, expected, 0.1 * expected);
        }
    }
}

TEST(DynamicsTest, FrictionAndRestitutionComeFromThePairsContactMaterial)
{
    // Without friction even a gentle slope lets the box slide.
    Scene scene;
    const double angle = 10.0 * std::numbers::pi / 180.0;
    const kvo::Quat tilt = kvo::Quat::fromAxisAngle(kvo::Vec3(0, 1, 0), angle);
    kvo::RigidBody* ground = scene.ground(tilt);
    const kvo::Vec3 normal(std::sin(angle), 0, std::cos(angle));
    kvo::RigidBody* box = scene.body("box", new kvoCollide::Box(kvo::Vec3(0.25, 0.25, 0.25)),
                                     normal * 0.25, kvo::RigidBody::DYNAMICS, tilt);
    kvo::MaterialRef ice(new kvo::Material("ice"));
    kvo::ContactMaterialRef contact(new kvo::ContactMaterial(ice.get(), ice.get()));
    contact->setFrictionCoefficient(0.0);
    scene.simulation->getMaterialManager()->add(contact.get());
    ground->getGeometries().front()->setMaterial(ice.get());
    box->getGeometries().front()->setMaterial(ice.get());
    scene.run(1.0);
    EXPECT_NEAR((position(box) - normal * 0.25).length(), g * std::sin(angle) / 2.0, 0.05);
}

TEST(DynamicsTest, AContactIsAsStiffAsItsMaterialsYoungsModulus)
{
    // A sphere of unit mass resting on the ground sinks by about m g / k into a soft contact;
    // the stiff default keeps it within a millimetre.
    for (const double stiffness : {2e3, 4e8}) {
        SCOPED_TRACE(stiffness);
        Scene scene;
        kvo::RigidBody* ground = scene.ground();
        kvo::RigidBody* ball =
            scene.body("ball", new kvoCollide::Sphere(0.25), kvo::Vec3(0, 0, 0.25));
        kvo::MaterialRef rubber(new kvo::Material("rubber"));
        kvo::ContactMaterialRef contact(new kvo::ContactMaterial(rubber.get(), rubber.get()));
        contact->setYoungsModulus(stiffness);
        contact->setRestitution(0.0);
        scene.simulation->getMaterialManager()->add(contact.get());
        ground->getGeometries().front()->setMaterial(rubber.get());
        ball->getGeometries().front()->setMaterial(rubber.get());
        scene.run(2.0);
        const double depth = 0.25 - position(ball).z;
        const double expected = g / stiffness;
        if (expected > 1e-3) {
            EXPECT_NEAR(depth, expected, 0.2 * expected);
        } else {
            EXPECT_LT(depth, 1e-3);
        }
    }
}

TEST(DynamicsTest, ABallComesToRestOnATerrainsHeightField)
{
    // A 4 m square terrain whose samples all stand at a given height, then at the ground.
    for (const double height : {0.0, 0.5}) {
        SCOPED_TRACE(height);
        Scene scene;
        kvoTerrain::TerrainRef terrain(new kvoTerrain::Terrain(8, 8, 0.5, 1.0));
        auto& field = static_cast<kvoCollide::HeightField&>(*terrain->getGeometry()->getShape());
        for (std::size_t y = 0; y < field.getResolutionY(); ++y) {
            for (std::size_t x = 0; x < field.getResolutionX(); ++x) {
                field.setHeight(x, y, height);
            }
        }
        scene.assembly->add(terrain.get());
        kvo::RigidBody* ball =
            scene.body("ball", new kvoCollide::Sphere(0.25), kvo::Vec3(0.3, -0.2, height + 1.0));
        scene.run(2.0);
        EXPECT_NEAR(position(ball).z, height + 0.25, 2e-3);
        // Lowered to the ground under the resting ball, the field lets it down onto its new
        // surface.
        for (std::size_t y = 0; y < field.getResolutionY(); ++y) {
            for (std::size_t x = 0; x < field.getResolutionX(); ++x) {
                field.setHeight(x, y, 0.0);
            }
        }
        scene.run(2.0);
        EXPECT_NEAR(position(ball).z, 0.25, 2e-3);
    }
}

TEST(DynamicsTest, TheInertiaTensorsPrincipalAxesAndTheCentreOfMassFrameAreFolded)
{
    // A spin about the axis of the largest moment of a tensor given in a turned frame stays
    // steady; about any other axis the solver's gyroscopic terms would make it wobble.
    Scene scene;
    scene.simulation->setUniformGravity(kvo::Vec3());
    kvo::RigidBody* body = scene.body("spinner", nullptr, kvo::Vec3(1, 2, 3));
    const kvo::Quat turn = kvo::Quat::fromAxisAngle(kvo::Vec3(1, 1, 0), 0.7);
    const kvo::AffineMatrix4x4 rotation(turn, kvo::Vec3());
    kvo::Matrix3x3 tensor;
    // R diag(1, 2, 3) Rᵀ for row vectors: rows of the rotation matrix are the turned axes.
    const kvo::Matrix3x3 r = rotation.getRotationMatrix();
    const double moments[3] = {1.0, 2.0, 3.0};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            tensor(i, j) = 0.0;
            for (int k = 0; k < 3; ++k) {
                tensor(i, j) += r(k, i) * moments[k] * r(k, j);
            }
        }
    }
    body->getMassProperties()->setInertiaTensor(kvo::SPDMatrix3x3(tensor));
    body->getCmFrame()->setLocalTranslate(kvo::Vec3(0.3, 0.0, 0.0));
    const kvo::Vec3 axis(r(2, 0), r(2, 1), r(2, 2));
    body->setAngularVelocity(axis * 2.0);
    scene.run(1.0);
    EXPECT_NEAR((body->getAngularVelocity() - axis * 2.0).length(), 0.0, 1e-9);
    // The body frame turns about the centre of mass, which stays where it was.
    const kvo::Vec3 cm = body->getFrame()->getMatrix().transformPoint(kvo::Vec3(0.3, 0.0, 0.0));
    EXPECT_NEAR((cm - kvo::Vec3(1.3, 2, 3)).length(), 0.0, 1e-9);
}

TEST(DynamicsTest, AKinematicBodyMovesByItsVelocitiesAndCarriesNoGravity)
{
    Scene scene;
    kvo::RigidBody* body = scene.body("carrier", new kvoCollide::Box(kvo::Vec3(1, 1, 0.1)),
                                      kvo::Vec3(), kvo::RigidBody::KINEMATICS);
    body->setVelocity(kvo::Vec3(1.0, 0.0, 0.5));
    scene.run(1.0);
    EXPECT_NEAR((position(body) - kvo::Vec3(1.0, 0.0, 0.5)).length(), 0.0, 1e-9);
    EXPECT_EQ(body->getVelocity(), kvo::Vec3(1.0, 0.0, 0.5));
}

// A dynamic body's accelerations are the change of its velocities over the step: gravity for a
// falling ball, spinning freely none; nothing before the first step, and nothing for static and
// kinematic bodies.
TEST(DynamicsTest, AccelerationsAreTheChangeOfVelocityOverTheStep)
{
    Scene scene;
    kvo::RigidBody* ball = scene.body("ball", new kvoCollide::Sphere(0.1), kvo::Vec3(0, 0, 10));
    kvo::RigidBody* carrier = scene.body("carrier", new kvoCollide::Box(kvo::Vec3(1, 1, 0.1)),
                                         kvo::Vec3(5, 0, 0), kvo::RigidBody::KINEMATICS);
    kvo::RigidBody* post = scene.body("post", new kvoCollide::Box(kvo::Vec3(0.1, 0.1, 1)),
                                      kvo::Vec3(-5, 0, 0), kvo::RigidBody::STATIC);
    carrier->setVelocity(kvo::Vec3(1, 0, 0));
    ball->setAngularVelocity(kvo::Vec3(0, 0, 3));
    EXPECT_EQ(ball->getAcceleration(), kvo::Vec3());
    scene.run(0.5);
    EXPECT_NEAR(ball->getAcceleration().z, -g, 1e-9);
    EXPECT_NEAR(ball->getAcceleration().x, 0.0, 1e-12);
    EXPECT_NEAR(ball->getAngularAcceleration().length(), 0.0, 1e-9);
    for (const kvo::RigidBody* still : {carrier, post}) {
        EXPECT_EQ(still->getAcceleration(), kvo::Vec3());
        EXPECT_EQ(still->getAngularAcceleration(), kvo::Vec3());
    }
}

TEST(DynamicsTest, RemovedAndChangedBodiesAreSyncedBeforeTheNextStep)
{
    Scene scene;
    kvo::RigidBody* ground = scene.ground();
    auto* box = new kvoCollide::Box(kvo::Vec3(0.25, 0.25, 0.25));
    kvo::RigidBody* body = scene.body("box", box, kvo::Vec3(0, 0, 0.3));
    scene.run(1.0);
    EXPECT_NEAR(position(body).z, 0.25, 1e-3);
    box->setHalfExtents(kvo::Vec3(0.5, 0.5, 0.5));
    scene.run(1.0);
    EXPECT_NEAR(position(body).z, 0.5, 1e-3);
    scene.assembly->remove(ground);
    scene.run(0.5);
    EXPECT_LT(position(body).z, 0.0);
}

// The bits of every body's frame and velocities after a second of a pile falling on a ground.
std::vector<std::uint64_t> pileBits()
{
    Scene scene;
    scene.ground();
    std::vector<kvo::RigidBody*> boxes;
    for (int i = 0; i < 6; ++i) {
        boxes.push_back(scene.body("box", new kvoCollide::Box(kvo::Vec3(0.2, 0.3, 0.25)),
                                   kvo::Vec3(0.1 * i, -0.05 * i, 0.4 + 0.6 * i),
                                   kvo::RigidBody::DYNAMICS,
                                   kvo::Quat::fromAxisAngle(kvo::Vec3(1, 2, 3), 0.3 * i)));
    }
    scene.run(1.0);
    std::vector<std::uint64_t> bits;
    for (const kvo::RigidBody* box : boxes) {
        const kvo::Quat q = box->getFrame()->getRotate();
        for (double v : {position(box).x, position(box).y, position(box).z, q.x, q.y, q.z, q.w,
                         box->getVelocity().x, box->getVelocity().z, box->getAngularVelocity().y}) {
            bits.push_back(std::bit_cast<std::uint64_t>(v));
        }
    }
    return bits;
}

TEST(DynamicsTest, TheSameSceneSteppedTwiceGivesTheSameBits)
{
    const auto first = pileBits();
    EXPECT_EQ(first, pileBits());
}

// The test runs itself again in a process of its own (other addresses, a fresh heap), which
// prints the pile's bits, one a line. The child is no shard of the program, whichever shard
// this is: a shard's share of the one test it runs may be none.
TEST(DynamicsTest, TheSameSceneGivesTheSameBitsInAnotherProcess)
{
    if (std::getenv("KVO_BULLET_PRINT_PILE")) {
        for (std::uint64_t bits : pileBits()) {
            std::printf("pile-bits %016llx\n", static_cast<unsigned long long>(bits));
        }
        return;
    }
    const std::string command =
        "env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX KVO_BULLET_PRINT_PILE=1 /proc/" +
        std::to_string(getpid()) +
        "/exe --gtest_filter=DynamicsTest.TheSameSceneGivesTheSameBitsInAnotherProcess";
    FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::vector<std::uint64_t> theirs;
    char line[256];
    while (std::fgets(line, sizeof line, child)) {
        unsigned long long bits = 0;
        if (std::sscanf(line, "pile-bits %llx", &bits) == 1) {
            theirs.push_back(bits);
        }
    }
    ASSERT_EQ(pclose(child), 0);
    EXPECT_FALSE(theirs.empty());
    EXPECT_EQ(theirs, pileBits());
}

} // namespace
} // namespace kvoBullet::test
