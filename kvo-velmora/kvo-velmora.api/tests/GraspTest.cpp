// A box gripped between two fingers on prismatic joints to a static palm, written as model text
// and weighed from its shapes: the fingers pushed by constant force motors, in the air or on a
// floor.

#include "MapperFixture.h"
#include "kvoBullet/BulletBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace kvovelmora {
namespace {

// The fingers: aluminium-like pads of 0.02 × 0.05 × 0.05 m weighing 0.2 kg.
constexpr double padWidth = 0.02;
constexpr double padDensity = 0.2 / (0.02 * 0.05 * 0.05);
// The fingers start this far from the box's faces.
constexpr double gap = 0.001;

struct Grasp {
    const char* name;
    double edge;
    double mass;
    // The force motors' constant force.
    double force;
    double friction;
    bool onFloor;
    double timeStep;
};

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string graspModel(const Grasp& grasp)
{
    const double z = grasp.onFloor ? grasp.edge / 2 : 1.0;
    const double palmZ = grasp.onFloor ? z + 0.01 : z;
    const double x = grasp.edge / 2 + padWidth / 2 + gap;
    std::string text = R"(const Grip is Physics.Charges.LinearElasticMaterial:
    density: )" + number(padDensity) +
                       R"(

const Load is Physics.Charges.LinearElasticMaterial:
    density: )" + number(grasp.mass / std::pow(grasp.edge, 3)) +
                       R"(

const Ground is Physics.Charges.LinearElasticMaterial:
    density: 2400

Finger is Physics3D.Bodies.RigidBody:
    pad is Physics3D.Charges.Box:
        size: Math.Vec3.from_xyz(0.02, 0.05, 0.05)
        material: Grip
    c is Physics3D.Charges.MateConnector:
        main_axis: Math.Vec3.X_AXIS()
        normal: Math.Vec3.Z_AXIS()

Grasp is Physics3D.System:
    palm is Physics3D.Bodies.RigidBody:
        is_dynamic: false
        kinematics.local_transform.position: Math.Vec3.from_xyz(0, 0, )" +
                       number(palmZ) + R"()
        left is Physics3D.Charges.MateConnector:
            position: Math.Vec3.from_xyz()" +
                       number(-x) + R"(, 0, 0)
            main_axis: Math.Vec3.X_AXIS()
            normal: Math.Vec3.Z_AXIS()
        right is Physics3D.Charges.MateConnector:
            position: Math.Vec3.from_xyz()" +
                       number(x) + R"(, 0, 0)
            main_axis: Math.Vec3.from_xyz(-1, 0, 0)
            normal: Math.Vec3.Z_AXIS()
        knob is Physics3D.Charges.Box:
            size: Math.Vec3.from_xyz(0.01, 0.01, 0.01)
            local_transform.position: Math.Vec3.from_xyz(0, 0, 0.2)
            enable_collisions: false
    f1 is Finger:
        kinematics.local_transform.position: Math.Vec3.from_xyz()" +
                       number(-x) + ", 0, " + number(palmZ) + R"()
    f2 is Finger:
        kinematics.local_transform.position: Math.Vec3.from_xyz()" +
                       number(x) + ", 0, " + number(palmZ) + R"()
        c.main_axis: Math.Vec3.from_xyz(-1, 0, 0)
    box is Physics3D.Bodies.RigidBody:
        kinematics.local_transform.position: Math.Vec3.from_xyz(0, 0, )" +
                       number(z) + R"()
        cube is Physics3D.Charges.Box:
            size: Math.Vec3.from_xyz()" +
                       number(grasp.edge) + ", " + number(grasp.edge) + ", " + number(grasp.edge) +
                       R"()
            material: Load
    s1 is Physics3D.Interactions.Prismatic:
        charges: [palm.left, f1.c]
    s2 is Physics3D.Interactions.Prismatic:
        charges: [palm.right, f2.c]
    grip is Physics.Interactions.SurfaceContact.Model:
        material_1: Grip
        material_2: Load
        friction becomes Physics.Interactions.Dissipation.DryConeFriction:
            coefficient: )" +
                       number(grasp.friction) + "\n";
    for (const char* side : {"1", "2"}) {
        const std::string charges = std::string("        charges: [palm.") +
                                    (side[0] == '1' ? "left" : "right") + ", f" + side + ".c]\n";
        text += std::string("    m") + side + " is Physics3D.Interactions.ForceMotor:\n" + charges +
                "        default_force: " + number(grasp.force) + "\n";
    }
    if (grasp.onFloor) {
        text += R"(    floor is Physics3D.Bodies.RigidBody:
        is_dynamic: false
        slab is Physics3D.Charges.Box:
            size: Math.Vec3.from_xyz(4, 4, 0.2)
            local_transform.position: Math.Vec3.from_xyz(0, 0, -0.1)
            material: Ground
)";
    }
    return text;
}

class GraspTest : public test::MapperFixture {};

// The angle a rotation turns by.
double turnOf(const kvo::Quat& q)
{
    return 2.0 * std::acos(std::min(1.0, std::abs(q.w)));
}

// Fingers pushed from 1 mm away by force motors speed up within their first step, and again in
// every step after it: their contacts are found as far ahead as the pushes carry them, so they
// stop at the box rather than sink into it, flip its contacts' normals and fly through (they
// were hundreds of metres away after 3 s). Where the box is held, it stays where it was gripped,
// upright; where it is not yet (a box of 0.03 m, one squeezed on the floor, the 2 kg box at
// 60 Hz: it turns in the grip, and the small box is squeezed out), the fingers still do not pass
// each other.
TEST_F(GraspTest, ForceDrivenFingersStopAtTheBox)
{
    constexpr double h60 = 1.0 / 60.0;
    constexpr double h240 = 1.0 / 240.0;
    constexpr double h1k = 1e-3;
    const struct Case {
        Grasp grasp;
        bool held;
    } cases[] = {
        {{"light box", 0.05, 0.1, 20.0, 0.5, false, h60}, true},
        {{"light box", 0.05, 0.1, 20.0, 0.5, false, h240}, true},
        {{"light box", 0.05, 0.1, 20.0, 0.5, false, h1k}, true},
        {{"2 kg box", 0.08, 2.0, 50.0, 0.8, false, h60}, false},
        {{"2 kg box", 0.08, 2.0, 50.0, 0.8, false, h240}, true},
        {{"2 kg box", 0.08, 2.0, 50.0, 0.8, false, h1k}, true},
        {{"small box", 0.03, 0.05, 20.0, 0.5, false, h60}, false},
        {{"small box", 0.03, 0.05, 20.0, 0.5, false, h240}, false},
        {{"box on the floor", 0.05, 0.1, 20.0, 0.5, true, h60}, false},
        {{"box on the floor", 0.05, 0.1, 20.0, 0.5, true, h1k}, false},
    };
    // How far a finger may stand in a held box's face (and one finger in the other), and how far
    // the box may move and turn from where it was gripped in 3 s.
    constexpr double depth = 1e-3;
    constexpr double moved = 0.02;
    constexpr double turned = 0.05;
    for (const Case& c : cases) {
        const Grasp& grasp = c.grasp;
        SCOPED_TRACE(std::string(grasp.name) + " at " + number(grasp.timeStep) + " s");
        kvoSDK::SimulationRef sim = new kvoSDK::Simulation();
        VelmoraToKvoMapper own{sim.get(), "model.velmora"};
        const auto assembly = own.mapObject(scenes.load(graspModel(grasp)));
        ASSERT_EQ(errorsOf(own), std::vector<std::string>{});
        sim->add(assembly.get());
        sim->setPhysicsBackend(std::make_shared<kvoBullet::BulletBackend>());
        sim->setTimeStep(grasp.timeStep);
        const kvo::RigidBody* box = assembly->getRigidBody(kvo::Name("box"));
        const kvo::RigidBody* f1 = assembly->getRigidBody(kvo::Name("f1"));
        const kvo::RigidBody* f2 = assembly->getRigidBody(kvo::Name("f2"));
        ASSERT_TRUE(box && f1 && f2);
        const kvo::Vec3 gripped = box->getFrame()->getTranslate();
        double deepest = 0.0;
        double narrowest = grasp.edge;
        double farthest = 0.0;
        double steepest = 0.0;
        const int steps = static_cast<int>(std::lround(3.0 / grasp.timeStep));
        for (int step = 0; step < steps; ++step) {
            sim->stepForward();
            const kvo::Vec3 at = box->getFrame()->getTranslate();
            // The fingers' inner faces against the box's, across the grip.
            const double left = f1->getFrame()->getTranslate().x + padWidth / 2;
            const double right = f2->getFrame()->getTranslate().x - padWidth / 2;
            deepest = std::max(
                {deepest, left - (at.x - grasp.edge / 2), (at.x + grasp.edge / 2) - right});
            narrowest = std::min(narrowest, right - left);
            farthest = std::max(farthest, (at - gripped).length());
            steepest = std::max(steepest, turnOf(box->getFrame()->getRotate()));
        }
        EXPECT_GT(narrowest, -depth);
        if (c.held) {
            EXPECT_LT(deepest, depth);
            EXPECT_LT(farthest, moved);
            EXPECT_LT(steepest, turned);
        }
    }
}

} // namespace
} // namespace kvovelmora
