// Bodies held by joints or standing on legs: a chain swinging onto a floor, a table on three or
// four slender legs, bare or loaded, a grasp that closes on a box from a gap, and a cradle of
// balls hung side by side.

#include "FamilyMakers.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace kvovelmora::scenes {

// One to twenty links of 0.03 to 1 m (4 m in all at most), each a box of 0.8 of its length and
// 0.1 to 0.3 of it thick, hung end to end from a support that the chain hanging straight would
// reach 0.1 to 0.7 of its length below the floor, each hinge about y turned by up to 1.5 rad at
// the first and 1 rad at the others and the support high enough that the chain starts above the
// floor: it swings onto the floor. 3 s.
void makeChainOnFloor(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene)
{
    const std::string stuff = model.material("Stuff", drawDensity(draw));
    addGround(info, draw, model, scene, stuff);
    const int count = draw.count(1, 20);
    const double length = draw.ratio(0.03, std::min(1.0, 4.0 / count));
    const double thickness = std::clamp(length * draw.uniform(0.1, 0.3), 0.01, length);
    std::vector<double> angles;
    // The lowest the chain reaches below the support as it starts: each hinge turns the links
    // after it about y, which takes the way down (0, 0, -1) to (-sin, 0, -cos).
    double turn = 0.0;
    double z = 0.0;
    double lowest = 0.0;
    for (int k = 0; k < count; ++k) {
        angles.push_back(draw.uniform(-1.0, 1.0) * (k == 0 ? 1.5 : 1.0));
        turn += angles.back();
        z -= length * std::cos(turn);
        lowest = std::min(lowest, z);
    }
    const double height =
        std::max(count * length * draw.uniform(0.3, 0.9), thickness + 0.01 - lowest);
    model.support("support", {0, 0, height}, std::string(beam) + connector("axle", {}, "Y"));
    for (int k = 0; k < count; ++k) {
        const std::string name = "link" + std::to_string(k);
        BodyText link{name, {Shape::Box, thickness, thickness, 0.8 * length, {}}, stuff};
        link.placed = false;
        link.extra = connector("top", {0, 0, 0.5 * length}, "Y") +
                     connector("bottom", {0, 0, -0.5 * length}, "Y");
        addBody(model, scene, link);
        scene.bodies.back().lowest = std::max(height - (k + 0.5) * length, 0.5 * thickness);
        const std::string charges =
            (k == 0 ? std::string("support.axle") : "link" + std::to_string(k - 1) + ".bottom") +
            ", " + name + ".top";
        scene.coordinates.push_back("hinge" + std::to_string(k));
        model.member(interaction(scene.coordinates.back(), "Hinge", charges,
                                 "        initial_angle: " + number(angles[k]) + "\n"));
    }
    scene.invariants = energyCheck | floorCheck | followCheck;
    scene.seconds = 3.0;
}

// A top of 0.4 to 1.5 m each way and 2 to 6 cm thick on three or four legs of 0.3 to 0.7 m and
// 1 to 5 cm across, of 300 to 3000 kg/m³, placed on the floor, turned any way about the
// vertical; loaded, with a box of 0.05 to 0.3 m placed on its top: 2 s at rest.
void makeTable(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene)
{
    const std::string wood = model.material("Stuff", draw.ratio(300.0, 3000.0));
    addGround(info, draw, model, scene, wood);
    const int legs = draw.chance(0.5) ? 3 : 4;
    const double legLength = draw.uniform(0.3, 0.7);
    const double legWidth = draw.ratio(0.01, 0.05);
    const Solid top{
        Shape::Box, draw.uniform(0.4, 1.5), draw.uniform(0.4, 1.5), draw.uniform(0.02, 0.06), {}};
    const Solid leg{Shape::Box, legWidth, legWidth, legLength, {}};
    BodyText table{"table", top, wood};
    Probe probe = probeOf(table.name, top);
    for (int k = 0; k < legs; ++k) {
        kvo::Vec3 at(0, 0, -0.5 * (top.c + legLength));
        if (legs == 4) {
            at.x = (k % 2 ? 0.5 : -0.5) * top.a - (k % 2 ? legWidth : -legWidth);
            at.y = (k / 2 ? 0.5 : -0.5) * top.b - (k / 2 ? legWidth : -legWidth);
        } else {
            const double angle = std::numbers::pi * (0.5 + 2.0 * k / 3.0);
            at.x = 0.45 * top.a * std::cos(angle);
            at.y = 0.45 * top.b * std::sin(angle);
        }
        table.extra += shapeText("leg" + std::to_string(k), leg, wood, at);
        for (const kvo::Vec3& corner : probeOf("", leg).points) {
            probe.points.push_back(corner + at);
        }
    }
    table.rotation = kvo::Quat::fromAxisAngle({0, 0, 1}, draw.uniform(0.0, std::numbers::pi));
    table.position = {draw.uniform(-1, 1), draw.uniform(-1, 1), legLength + 0.5 * top.c};
    model.body(table);
    scene.bodies.push_back(probe);
    scene.resting = {0};
    scene.invariants = energyCheck | restCheck | floorCheck | followCheck;
    scene.seconds = 2.0;
    if (info.group != Group::LoadedTable) {
        return;
    }
    const std::string stuff = model.material("Load", drawDensity(draw));
    drawContact(draw, model, stuff, wood);
    BodyText load{
        "load",
        {Shape::Box, draw.ratio(0.05, 0.3), draw.ratio(0.05, 0.3), draw.ratio(0.05, 0.3), {}},
        stuff};
    load.rotation = table.rotation;
    load.position = table.position + rotate(table.rotation, {draw.uniform(-0.3, 0.3) * top.a,
                                                             draw.uniform(-0.3, 0.3) * top.b,
                                                             0.5 * (top.c + load.solid.c)});
    addBody(model, scene, load);
    scene.resting = {0, 1};
    scene.invariants |= overlapCheck;
}

// A box of 0.03 to 1 m between two fingers on prismatic joints along x from a fixed palm, each 1
// to 10 mm from it, closing on it by force motors or by velocity motors of 0.05 to 0.5 m/s whose
// force stops at two to four times what its friction (0.4 to 1, no bounce) needs to hold its
// weight; in the air, where it is held from 0.3 s after the fingers would meet it, or resting on
// the floor, the fingers half its height: 3 s. In the air the box falls until the fingers meet
// it and slides on while their friction stops it, which velocity motors close fast enough to
// keep within half its height (slower, a 34 mm box fell 28 mm before fingers at 0.12 m/s met it,
// and slid out between them).
void makeGapGrasp(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene)
{
    const double density = drawDensity(draw);
    const std::string stuff = model.material("Stuff", density);
    const std::string skin = model.material("Skin", 1000.0);
    const double friction = draw.uniform(0.4, 1.0);
    model.contact(stuff, skin, friction, 0.0);
    const bool onFloor = info.floor != Floor::None;
    if (onFloor) {
        addGround(info, draw, model, scene, stuff);
    }
    const Solid held = drawSolid(draw, info.shape);
    const Solid finger{Shape::Box,
                       std::clamp(0.25 * held.a, 0.03, 1.0),
                       held.b,
                       onFloor ? 0.5 * held.c : held.c,
                       {}};
    const double gap = draw.uniform(0.001, 0.01);
    const double offset = 0.5 * (held.a + finger.a) + gap;
    const double z = onFloor ? 0.5 * held.c : 0.0;
    model.support("palm", {0, 0, z},
                  std::string(beam) + connector("left_slot", {-offset, 0, 0}, "X") +
                      connector("right_slot", {offset, 0, 0}, "X"));
    const double factor = draw.uniform(2.0, 4.0);
    const double grip = factor * massOf(held, density) * gravity / (2.0 * friction);
    const bool velocity = info.control == Control::VelocityMotor;
    // Met after t, the box has fallen ½ g t² and is stopped by (factor - 1) g within a further
    // ½ g t² / (factor - 1): half its height in all by the latest meeting.
    const double latest = std::sqrt(held.c * (factor - 1.0) / (factor * gravity));
    const double speed =
        velocity ? std::max(draw.uniform(0.05, 0.5), onFloor ? 0.0 : gap / latest) : 0.0;
    const double closing =
        velocity ? gap / speed : std::sqrt(2.0 * gap * massOf(finger, 1000.0) / grip);
    BodyText object{"object", held, stuff};
    object.position = {0, 0, z};
    std::vector<BodyText> bodies{object};
    for (const char* side : {"left", "right"}) {
        const double sign = side[0] == 'l' ? -1.0 : 1.0;
        BodyText body{side, finger, skin};
        body.position = {sign * offset, 0, z};
        body.extra = connector("slot", {}, "X");
        bodies.push_back(body);
        const std::string charges = std::string("palm.") + side + "_slot, " + side + ".slot";
        model.member(interaction(std::string(side) + "_slide", "Prismatic", charges, ""));
        model.member(velocity
                         ? interaction(std::string(side) + "_drive", "LinearVelocityMotor", charges,
                                       "        target_speed: " + number(-sign * speed) +
                                           "\n        gain: " + number(100.0 * grip / speed) +
                                           "\n        min_effort: " + number(-grip) +
                                           "\n        max_effort: " + number(grip) + "\n")
                         : interaction(std::string(side) + "_push", "ForceMotor", charges,
                                       "        default_force: " + number(-sign * grip) + "\n"));
    }
    const bool objectFirst = draw.chance(0.5);
    for (std::size_t k = 0; k < bodies.size(); ++k) {
        const BodyText& body = objectFirst ? bodies[k] : bodies[(k + 1) % bodies.size()];
        addBody(model, scene, body);
        scene.bodies.back().lowest = onFloor ? 0.5 * body.solid.c : z - 0.5 * held.c;
        if (body.name == "object") {
            scene.held = {k};
        }
    }
    scene.invariants = holdCheck | overlapCheck | followCheck | (onFloor ? floorCheck : 0u);
    scene.seconds = 3.0;
    scene.heldFrom = onFloor ? 0.0 : std::min(1.0, closing + 0.3);
    scene.energyGiven = 2.0 * grip * (gap + held.a);
    scene.speedGiven = speed;
    scene.freeFall = !onFloor;
}

// Three to seven balls of radius 0.02 to 0.1 m, of 2000 to 10,000 kg/m³, each hung by a hinge
// about y 0.1 to 0.5 m above it from a support, side by side along x and touching; the first one
// or two swung out by 0.2 to 1 rad; they meet with a restitution of 0.9 to 1 and no friction: 4 s.
void makeCradle(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene)
{
    const std::string steel = model.material("Steel", draw.ratio(2000.0, 10000.0));
    model.contact(steel, steel, 0.0, draw.uniform(0.9, 1.0));
    const int count = draw.count(3, 7);
    const double radius = draw.ratio(0.02, 0.1);
    const double string = draw.uniform(0.1, 0.5);
    const double height = string + radius + 0.1;
    std::string axles = beam;
    for (int k = 0; k < count; ++k) {
        axles += connector("axle" + std::to_string(k), {2.0 * radius * k, 0, 0}, "Y");
    }
    model.support("support", {0, 0, height}, axles);
    const int swung = draw.count(1, 2);
    const double swing = draw.uniform(0.2, 1.0);
    for (int k = 0; k < count; ++k) {
        const std::string name = "ball" + std::to_string(k);
        BodyText ball{name, {info.shape, radius, 0.0, 0.0, {}}, steel};
        ball.placed = false;
        ball.extra = connector("top", {0, 0, string}, "Y");
        addBody(model, scene, ball);
        scene.bodies.back().lowest = height - string;
        scene.coordinates.push_back("hinge" + std::to_string(k));
        // A turn about y takes the way down towards -x: the first balls swing out that way.
        model.member(interaction(scene.coordinates.back(), "Hinge",
                                 "support.axle" + std::to_string(k) + ", " + name + ".top",
                                 k < swung ? "        initial_angle: " + number(swing) + "\n"
                                           : std::string()));
    }
    scene.invariants = energyCheck | overlapCheck | followCheck;
    scene.seconds = 4.0;
}

} // namespace kvovelmora::scenes
