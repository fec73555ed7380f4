// A box gripped between two fingers on prismatic joints to a static palm, written as model text
// and weighed from its shapes: the fingers closed by velocity motors within a force range, or
// pushed by constant force motors, in the air or on a floor.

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

// The fingers: pads of 0.02 × 0.05 × 0.05 m weighing 0.2 kg.
constexpr double padWidth = 0.02;
constexpr double padDensity = 0.2 / (0.02 * 0.05 * 0.05);
enum class Drive { Velocity, Force };

struct Grasp {
    const char* name;
    double edge;
    double mass;
    Drive drive;
    // The velocity motors' force bound, or the force motors' constant force.
    double force;
    double friction;
    bool onFloor;
    double timeStep;
    // How far the fingers start from the box's faces, and the speed velocity motors close them
    // at.
    double gap = 0.001;
    double closing = 0.2;
};

std::string decimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string graspModel(const Grasp& grasp)
{
    const double z = grasp.onFloor ? grasp.edge / 2 : 1.0;
    const double palmZ = grasp.onFloor ? z + 0.01 : z;
    const double x = grasp.edge / 2 + padWidth / 2 + grasp.gap;
    std::string text = R"(const Grip is Physics.Charges.LinearElasticMaterial:
    density: )" + decimal(padDensity) +
                       R"(

const Load is Physics.Charges.LinearElasticMaterial:
    density: )" + decimal(grasp.mass / std::pow(grasp.edge, 3)) +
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
                       decimal(palmZ) + R"()
        left is Physics3D.Charges.MateConnector:
            position: Math.Vec3.from_xyz()" +
                       decimal(-x) + R"(, 0, 0)
            main_axis: Math.Vec3.X_AXIS()
            normal: Math.Vec3.Z_AXIS()
        right is Physics3D.Charges.MateConnector:
            position: Math.Vec3.from_xyz()" +
                       decimal(x) + R"(, 0, 0)
            main_axis: Math.Vec3.from_xyz(-1, 0, 0)
            normal: Math.Vec3.Z_AXIS()
        knob is Physics3D.Charges.Box:
            size: Math.Vec3.from_xyz(0.01, 0.01, 0.01)
            local_transform.position: Math.Vec3.from_xyz(0, 0, 0.2)
            enable_collisions: false
    f1 is Finger:
        kinematics.local_transform.position: Math.Vec3.from_xyz()" +
                       decimal(-x) + ", 0, " + decimal(palmZ) + R"()
    f2 is Finger:
        kinematics.local_transform.position: Math.Vec3.from_xyz()" +
                       decimal(x) + ", 0, " + decimal(palmZ) + R"()
        c.main_axis: Math.Vec3.from_xyz(-1, 0, 0)
    box is Physics3D.Bodies.RigidBody:
        kinematics.local_transform.position: Math.Vec3.from_xyz(0, 0, )" +
                       decimal(z) + R"()
        cube is Physics3D.Charges.Box:
            size: Math.Vec3.from_xyz()" +
                       decimal(grasp.edge) + ", " + decimal(grasp.edge) + ", " +
                       decimal(grasp.edge) +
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
                       decimal(grasp.friction) + "\n";
    for (const char* side : {"1", "2"}) {
        const std::string charges = std::string("        charges: [palm.") +
                                    (side[0] == '1' ? "left" : "right") + ", f" + side + ".c]\n";
        if (grasp.drive == Drive::Velocity) {
            text += std::string("    m") + side +
                    " is Physics3D.Interactions.LinearVelocityMotor:\n" + charges +
                    "        target_speed: " + decimal(grasp.closing) +
                    "\n        gain: 1000\n        min_effort: " + decimal(-grasp.force) +
                    "\n        max_effort: " + decimal(grasp.force) + "\n";
        } else {
            text += std::string("    m") + side + " is Physics3D.Interactions.ForceMotor:\n" +
                    charges + "        default_force: " + decimal(grasp.force) + "\n";
        }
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

// The angle a rotation turns by.
double turnOf(const kvo::Quat& q)
{
    return 2.0 * std::acos(std::min(1.0, std::abs(q.w)));
}

class GraspTest : public test::MapperFixture {
protected:
    // Steps the grasp for `seconds`: the fingers never pass each other; where the box is `held`,
    // the fingers catch it (both touch it within 0.1 mm), from then on no finger stands deeper in
    // its face than 1 mm (a velocity-driven one no deeper than a step at its speed), and the box
    // stays within 20 mm and 50 mrad of where it was caught.
    void expectGrasp(const Grasp& grasp, bool held, double seconds = 3.0)
    {
        // How far a finger may stand in a held box's face (and one finger in the other), and
        // how far the box may move and turn from where it was caught.
        const double depth =
            std::max(1e-3, grasp.drive == Drive::Velocity ? grasp.closing * grasp.timeStep : 0.0);
        constexpr double touching = 1e-4;
        constexpr double moved = 0.02;
        constexpr double turned = 0.05;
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
        bool caught = false;
        kvo::Vec3 caughtAt;
        double deepest = 0.0;
        double narrowest = grasp.edge;
        double farthest = 0.0;
        double steepest = 0.0;
        const int steps = static_cast<int>(std::lround(seconds / grasp.timeStep));
        for (int step = 0; step < steps; ++step) {
            sim->stepForward();
            const kvo::Vec3 at = box->getFrame()->getTranslate();
            // The fingers' inner faces against the box's, across the grip.
            const double left = f1->getFrame()->getTranslate().x + padWidth / 2;
            const double right = f2->getFrame()->getTranslate().x - padWidth / 2;
            narrowest = std::min(narrowest, right - left);
            const double inLeft = left - (at.x - grasp.edge / 2);
            const double inRight = (at.x + grasp.edge / 2) - right;
            if (!caught && inLeft > -touching && inRight > -touching) {
                caught = true;
                caughtAt = at;
            }
            if (caught) {
                deepest = std::max({deepest, inLeft, inRight});
                farthest = std::max(farthest, (at - caughtAt).length());
                steepest = std::max(steepest, turnOf(box->getFrame()->getRotate()));
            }
        }
        EXPECT_GT(narrowest, -depth);
        if (held) {
            EXPECT_TRUE(caught);
            EXPECT_LT(deepest, depth);
            EXPECT_LT(farthest, moved);
            EXPECT_LT(steepest, turned);
        }
    }
};

struct GraspCase {
    Grasp grasp;
    bool held;
};

constexpr double grip60Hz = 1.0 / 60.0;
constexpr double grip240Hz = 1.0 / 240.0;
constexpr double grip1kHz = 1e-3;

// Fingers pushed from 1 mm away by force motors speed up within their first step, and again in
// every step after it: their contacts are found as far ahead as the pushes carry them, so they
// stop at the box rather than sink into it, flip its contacts' normals and fly through (they
// were hundreds of metres away after 3 s). The box stays where it was gripped, upright: the
// contacts on the fingers start each step from the impulses they ended the last at, where
// started from nothing the sweeps left the load on the corners they took first (the 2 kg box
// turned 0.9 rad at 60 Hz, the box of 0.03 m 0.06 rad at 60 Hz and 0.32 rad at 240 Hz and 1 kHz).
TEST_F(GraspTest, ForceDrivenFingersStopAtTheBox)
{
    const GraspCase cases[] = {
        {{"light box", 0.05, 0.1, Drive::Force, 20.0, 0.5, false, grip60Hz}, true},
        {{"light box", 0.05, 0.1, Drive::Force, 20.0, 0.5, false, grip240Hz}, true},
        {{"light box", 0.05, 0.1, Drive::Force, 20.0, 0.5, false, grip1kHz}, true},
        {{"2 kg box", 0.08, 2.0, Drive::Force, 50.0, 0.8, false, grip60Hz}, true},
        {{"2 kg box", 0.08, 2.0, Drive::Force, 50.0, 0.8, false, grip240Hz}, true},
        {{"2 kg box", 0.08, 2.0, Drive::Force, 50.0, 0.8, false, grip1kHz}, true},
        {{"small box", 0.03, 0.05, Drive::Force, 20.0, 0.5, false, grip60Hz}, true},
        {{"small box", 0.03, 0.05, Drive::Force, 20.0, 0.5, false, grip240Hz}, true},
        {{"small box", 0.03, 0.05, Drive::Force, 20.0, 0.5, false, grip1kHz}, true},
        {{"box on the floor", 0.05, 0.1, Drive::Force, 20.0, 0.5, true, grip60Hz}, true},
        {{"box on the floor", 0.05, 0.1, Drive::Force, 20.0, 0.5, true, grip240Hz}, true},
        {{"box on the floor", 0.05, 0.1, Drive::Force, 20.0, 0.5, true, grip1kHz}, true},
    };
    for (const GraspCase& c : cases) {
        SCOPED_TRACE(std::string(c.grasp.name) + " at " + decimal(c.grasp.timeStep) + " s");
        expectGrasp(c.grasp, c.held);
    }
}

// Fingers closed by velocity motors within a force range hold a light box in the air and on the
// floor, and a 2 kg box, where they gripped it: the contacts on the fingers and the motors' rows
// are swept until they settle, where after the solve's ten sweeps the box was still being passed
// from one finger to the other, the last one swept shoving it into the first (the light box
// spun up and dropped at 60 Hz, and squeezed on the floor flipped over). Squeezed on the floor,
// the box stays upright at every step: the contacts on the fingers start each step from the
// impulses they ended the last at, where started from nothing they were left unsettled after
// every sweep, a little the same way every step (the box turned 0.12 rad at 60 Hz, a box of
// 0.03 m 0.43 rad and 72 mm).
TEST_F(GraspTest, VelocityDrivenFingersHoldTheBox)
{
    const GraspCase cases[] = {
        {{"light box", 0.05, 0.1, Drive::Velocity, 20.0, 0.5, false, grip60Hz}, true},
        {{"light box", 0.05, 0.1, Drive::Velocity, 20.0, 0.5, false, grip240Hz}, true},
        {{"light box on the floor", 0.05, 0.1, Drive::Velocity, 20.0, 0.5, true, grip60Hz}, true},
        {{"light box on the floor", 0.05, 0.1, Drive::Velocity, 20.0, 0.5, true, grip240Hz}, true},
        {{"light box on the floor", 0.05, 0.1, Drive::Velocity, 20.0, 0.5, true, grip1kHz}, true},
        {{"small box on the floor", 0.03, 0.05, Drive::Velocity, 20.0, 0.5, true, grip60Hz}, true},
        {{"small box on the floor", 0.03, 0.05, Drive::Velocity, 20.0, 0.5, true, grip240Hz}, true},
        {{"2 kg box on the floor", 0.08, 2.0, Drive::Velocity, 50.0, 0.8, true, grip60Hz}, true},
        {{"2 kg box", 0.08, 2.0, Drive::Velocity, 50.0, 0.8, false, grip240Hz}, true},
        {{"2 kg box", 0.08, 2.0, Drive::Velocity, 50.0, 0.8, false, grip1kHz}, true},
    };
    for (const GraspCase& c : cases) {
        SCOPED_TRACE(std::string(c.grasp.name) + " at " + decimal(c.grasp.timeStep) + " s");
        expectGrasp(c.grasp, c.held);
    }
}

// Fingers closing from 1, 5 and 10 mm catch a box that falls until they reach it, each pushing
// three times what friction needs to hold its weight, on velocity and force motors, in the air
// and on the floor, and hold it where they caught it, upright. The friction of the contacts
// between a finger and the box acts on their patch as a whole, through its centre: bounded
// corner by corner, it held the box up at the corner that took the grip's load first, and the
// box turned about the grip's axis as it was caught (a 2 kg box of 0.08 m caught from 10 mm
// by velocity motors turned 0.15 rad at 60 Hz and 3.1 rad at 240 Hz, and slid 0.2 m; a 4 kg box
// was dropped at 240 Hz from every gap). Fingers pushed hard at a small box are not looked
// ahead past its middle, where their contacts faced the other way and pushed them through the
// box and each other (10 N fingers from 10 mm on a 27 g box of 0.03 m were 450 m apart after
// 3 s at 60 Hz).
TEST_F(GraspTest, FingersClosingFromAGapHoldTheBoxWhereTheyCatchIt)
{
    // What each finger pushes with: three times what friction needs to hold the box's weight.
    const auto grip = [](double mass, double friction) {
        return 3.0 * mass * 9.80665 / (2.0 * friction);
    };
    struct Box {
        const char* name;
        double edge;
        double mass;
    };
    const Box boxes[] = {
        {"light box", 0.05, 0.0625},
        {"small heavy box", 0.03, 0.216},
        {"4 kg box", 0.08, 4.0},
    };
    for (const Box& box : boxes) {
        for (const Drive drive : {Drive::Velocity, Drive::Force}) {
            for (const bool onFloor : {false, true}) {
                for (const double gap : {0.001, 0.005, 0.01}) {
                    for (const double step : {grip60Hz, grip240Hz, grip1kHz}) {
                        const Grasp grasp{box.name, box.edge, box.mass, drive, grip(box.mass, 0.6),
                                          0.6,      onFloor,  step,     gap};
                        SCOPED_TRACE(std::string(box.name) +
                                     (drive == Drive::Velocity ? ", velocity" : ", force") +
                                     (onFloor ? " motors, on the floor" : " motors, in the air") +
                                     ", from " + decimal(gap) + " m at " + decimal(step) + " s");
                        expectGrasp(grasp, true, 2.0);
                    }
                }
            }
        }
    }
}

// Fingers on velocity motors that meet a box of 0.05 m only after it has fallen 35 mm, 0.085 s
// after they start 6, 8 or 10 mm from it, catch it on the 15 mm of its faces left between them.
// At 60 Hz the pair of a finger and the box is met where it first touches within the step, then
// moved on across the finger's face alone: moved the whole way ahead, the box was found below
// the finger, in it across its lower face, the finger passed into the box's side unchecked and
// the box fell through the grip (44 m in 3 s).
TEST_F(GraspTest, FingersMeetingAFallingBoxLowOnItsFacesCatchIt)
{
    for (const double gap : {0.006, 0.008, 0.01}) {
        for (const double step : {grip60Hz, grip240Hz, grip1kHz}) {
            const Grasp grasp{"falling box", 0.05, 0.1, Drive::Velocity, 20.0, 0.5,
                              false,         step, gap, gap / 0.085};
            SCOPED_TRACE("from " + decimal(gap) + " m at " + decimal(step) + " s");
            expectGrasp(grasp, true);
        }
    }
}

// Grasps caught as they were found wanting: a 2 kg box caught from 10 mm by velocity motors
// (0.2 m/s within 50 N, friction 0.8); a cube of 0.1 m and 0.7 kg pinched from 5 mm by fingers
// closing at 0.05 m/s within 20 N, which nothing turns (it turned 1.2 rad at 240 Hz); a 27 g box
// of 0.03 m that force motors of 10 N push at from 10 mm, in the air and on the floor; 10 kg
// boxes caught at 60 Hz by velocity motors within 245 N, whose rows, swept one after the other,
// ended the step of the catch short of their bounds by different amounts: the grip kept the
// difference as a speed along the fingers (the 0.05 m box slid 23 mm in 3 s, and the 0.08 m one
// was dropped); and a 0.03 m box of 0.05 kg that force
// motors of 20 N push at from 20 mm at 60 Hz, whose fingers, standing against it, were found
// 22 mm into it nearer its lower face than its side and passed into it.
TEST_F(GraspTest, CatchesThatTurnedOrPassedThroughTheBox)
{
    const GraspCase cases[] = {
        {{"2 kg box", 0.08, 2.0, Drive::Velocity, 50.0, 0.8, false, grip60Hz, 0.01}, true},
        {{"2 kg box", 0.08, 2.0, Drive::Velocity, 50.0, 0.8, false, grip240Hz, 0.01}, true},
        {{"2 kg box", 0.08, 2.0, Drive::Velocity, 50.0, 0.8, false, grip1kHz, 0.01}, true},
        {{"pinched cube", 0.1, 0.7, Drive::Velocity, 20.0, 0.8, false, grip240Hz, 0.005, 0.05},
         true},
        {{"pinched cube", 0.1, 0.7, Drive::Velocity, 20.0, 0.8, false, grip1kHz, 0.005, 0.05},
         true},
        {{"pinched cube on the floor", 0.1, 0.7, Drive::Velocity, 20.0, 0.8, true, grip60Hz, 0.005,
          0.05},
         true},
        {{"27 g box", 0.03, 0.027, Drive::Force, 10.0, 0.8, false, grip60Hz, 0.01}, true},
        {{"27 g box", 0.03, 0.027, Drive::Force, 10.0, 0.8, false, grip240Hz, 0.01}, true},
        {{"27 g box on the floor", 0.03, 0.027, Drive::Force, 10.0, 0.8, true, grip60Hz, 0.01},
         true},
        {{"27 g box on the floor", 0.03, 0.027, Drive::Force, 10.0, 0.8, true, grip1kHz, 0.01},
         true},
        {{"10 kg box", 0.05, 10.0, Drive::Velocity, 245.0, 0.6, false, grip60Hz, 0.005}, true},
        {{"10 kg box of 0.08 m", 0.08, 10.0, Drive::Velocity, 245.0, 0.6, false, grip60Hz, 0.01},
         true},
        {{"small box from 20 mm", 0.03, 0.05, Drive::Force, 20.0, 0.5, false, grip60Hz, 0.02},
         true},
    };
    for (const GraspCase& c : cases) {
        SCOPED_TRACE(std::string(c.grasp.name) + " at " + decimal(c.grasp.timeStep) + " s");
        expectGrasp(c.grasp, c.held);
    }
}

} // namespace
} // namespace kvovelmora
