// Bodies on joints: a chain hung from a support, free or with a controller on its first hinge,
// and a box grasped between two fingers that force motors push together.

#include "FamilyMakers.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace kvovelmora::scenes {

std::string connector(const std::string& name, const kvo::Vec3& at, const std::string& axis)
{
    std::string out = "        " + name + " is Physics3D.Charges.MateConnector:\n";
    if (!(at == kvo::Vec3())) {
        out += "            position: " + vec(at) + "\n";
    }
    out += "            main_axis: Math.Vec3." + axis + "_AXIS()\n";
    if (axis == "X") {
        out += "            normal: Math.Vec3.Z_AXIS()\n";
    }
    return out;
}

const char* const beam = "        beam is Physics3D.Charges.Box:\n"
                         "            size: Math.Vec3.from_xyz(0.05, 0.05, 0.05)\n"
                         "            enable_collisions: false\n";

std::string interaction(const std::string& name, const std::string& type,
                        const std::string& charges, const std::string& lines)
{
    return "    " + name + " is Physics3D.Interactions." + type + ":\n        charges: [" +
           charges + "]\n" + lines;
}

// Two to five rods of 0.03 to 1 m (no collisions between them) hung end to end from a support,
// each hinge about y turned by up to 1.5 rad at the first and 1 rad at the others; on the first
// hinge a velocity motor (0.01 to 1000 N m s of gain towards up to 2 rad/s), a torque motor (up to
// 0.8 of the chain's weight times its half length), a range 0.1 to 1 rad either side of its
// starting angle, or a torsion spring: 4 s. A torque motor's torque stays below what the chain's
// weight can hold, so that it swings about a tilt and does not spin ever faster.
void makeChain(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene)
{
    const double density = drawDensity(draw);
    const std::string stuff = model.material("Stuff", density);
    const int count = draw.count(2, 5);
    const double length = draw.ratio(0.03, 1.0);
    const double thickness = std::clamp(length * draw.uniform(0.1, 0.3), 0.03, length);
    const double height = count * length + 0.5;
    scene.seconds = 4.0;
    model.support("support", {0, 0, height}, std::string(beam) + connector("axle", {}, "Y"));
    double mass = 0.0;
    for (int k = 0; k < count; ++k) {
        const std::string name = "link" + std::to_string(k);
        BodyText link{name, {Shape::Box, thickness, thickness, length, {}}, stuff};
        // Snap hangs each link from the one before, turned by its hinge's initial angle.
        link.placed = false;
        link.position = {0, 0, height - (k + 0.5) * length};
        link.collides = false;
        link.extra = connector("top", {0, 0, 0.5 * length}, "Y") +
                     connector("bottom", {0, 0, -0.5 * length}, "Y");
        addBody(model, scene, link);
        scene.bodies.back().lowest = link.position.z;
        mass += massOf(link.solid, density);
        const std::string charges =
            (k == 0 ? std::string("support.axle") : "link" + std::to_string(k - 1) + ".bottom") +
            ", " + name + ".top";
        const double angle = draw.uniform(-1.0, 1.0) * (k == 0 ? 1.5 : 1.0);
        scene.coordinates.push_back("hinge" + std::to_string(k));
        model.member(interaction(scene.coordinates.back(), "Hinge", charges,
                                 "        initial_angle: " + number(angle) + "\n"));
        if (k > 0) {
            continue;
        }
        const double moment = mass * gravity * 0.5 * count * length;
        const std::string root = "support.axle, link0.top";
        // The weight of the first link alone is known here: the whole chain's is its count
        // times as much, and it reaches its count times the link's length.
        const double reach = count * length;
        switch (info.control) {
        case Control::VelocityMotor: {
            const double gain = draw.ratio(0.01, 1000);
            const double speed = draw.uniform(-2, 2);
            model.member(interaction("motor", "RotationalVelocityMotor", root,
                                     "        target_speed: " + number(speed) +
                                         "\n        gain: " + number(gain) + "\n"));
            // It may turn the chain at its speed and lift it over the support.
            scene.speedGiven = std::abs(speed) * reach;
            scene.energyGiven = 2.0 * mass * count * gravity * reach;
            break;
        }
        case Control::TorqueMotor: {
            const double torque = draw.uniform(-0.8, 0.8) * moment * count;
            model.member(interaction("motor", "TorqueMotor", root,
                                     "        default_torque: " + number(torque) + "\n"));
            // A folded chain may whirl on it: it works over at most the turn it and the whole
            // chain's weight would give the first link alone over the run.
            const double inertia = mass * length * length / 3.0;
            const double most = std::abs(torque) + moment * count;
            scene.energyGiven =
                std::abs(torque) * 0.5 * most / inertia * scene.seconds * scene.seconds;
            break;
        }
        case Control::Range:
            model.member(interaction("range", "RotationalRange", root,
                                     "        start: " + number(angle - draw.uniform(0.1, 1)) +
                                         "\n        end: " + number(angle + draw.uniform(0.1, 1)) +
                                         "\n"));
            break;
        case Control::Spring: {
            const double stiffness = draw.ratio(0.1, 10.0) * moment * count;
            const double rest = draw.uniform(-1, 1);
            model.member("    springiness is Physics.Interactions.Flexibility.LinearElastic:\n"
                         "        stiffness: " +
                         number(stiffness) + "\n");
            model.member(interaction("spring", "TorsionSpring", root,
                                     "        angle: " + number(rest) +
                                         "\n        flexibility: springiness\n"));
            // What the spring holds as the chain starts.
            scene.energyGiven = 0.5 * stiffness * (angle - rest) * (angle - rest);
            break;
        }
        default:
            break;
        }
    }
    // Motors and springs add and store energy that the bodies' energy does not count.
    const bool passive = info.control == Control::None || info.control == Control::Range;
    scene.invariants = (passive ? energyCheck : 0u) | followCheck;
}

// A box of 0.03 to 1 m between two fingers on prismatic joints along x from a fixed palm, each
// pushed against it by a force motor with two to four times the force that its friction (0.4 to
// 1, no bounce) needs to hold its weight: 3 s.
void makeGrasp(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene)
{
    const double density = drawDensity(draw);
    const std::string stuff = model.material("Stuff", density);
    const std::string skin = model.material("Skin", 1000.0);
    const double friction = draw.uniform(0.4, 1.0);
    model.contact(stuff, skin, friction, 0.0);
    const Solid held = drawSolid(draw, info.shape);
    const double finger = std::clamp(0.25 * held.a, 0.03, 1.0);
    const double offset = 0.5 * (held.a + finger);
    model.support("palm", {0, 0, 0},
                  std::string(beam) + connector("left_slot", {-offset, 0, 0}, "X") +
                      connector("right_slot", {offset, 0, 0}, "X"));
    const double force =
        draw.uniform(2.0, 4.0) * massOf(held, density) * gravity / (2.0 * friction);
    BodyText object{"object", held, stuff};
    std::vector<BodyText> bodies{object};
    for (const char* side : {"left", "right"}) {
        const double sign = side[0] == 'l' ? -1.0 : 1.0;
        BodyText body{side, {Shape::Box, finger, held.b, held.c, {}}, skin};
        body.position = {sign * offset, 0, 0};
        body.extra = connector("slot", {}, "X");
        bodies.push_back(body);
        const std::string charges = std::string("palm.") + side + "_slot, " + side + ".slot";
        model.member(interaction(std::string(side) + "_slide", "Prismatic", charges, ""));
        model.member(interaction(std::string(side) + "_push", "ForceMotor", charges,
                                 "        default_force: " + number(-sign * force) + "\n"));
    }
    const bool objectFirst = draw.chance(0.5);
    for (std::size_t k = 0; k < bodies.size(); ++k) {
        const BodyText& body = objectFirst ? bodies[k] : bodies[(k + 1) % bodies.size()];
        addBody(model, scene, body);
        scene.bodies.back().lowest = body.position.z - 0.5 * held.c;
        if (body.name == "object") {
            scene.held = {k};
        }
    }
    scene.invariants = holdCheck | overlapCheck | followCheck;
    scene.seconds = 3.0;
    // The fingers push over at most the box's width each; the box may drop.
    scene.energyGiven = 2.0 * force * held.a;
    scene.freeFall = true;
}

} // namespace kvovelmora::scenes
