// Single bodies on a floor: dropped tumbling, rolling, placed at rest, and held by friction on a
// ramp.

#include "FamilyMakers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kvovelmora::scenes {

namespace {

// The body's material and the floor's, and how they meet; the floor made first or last.
std::string floorAndMaterials(const FamilyInfo& info, Draw& draw, ModelText& model,
                              GeneratedScene& scene, double tilt = 0.0)
{
    const std::string stuff = model.material("Stuff", drawDensity(draw));
    if (tilt == 0.0) {
        addGround(info, draw, model, scene, stuff);
        return stuff;
    }
    model.floor(info.floor, model.material("Ground", 2400.0), tilt);
    model.floorFirst(draw.chance(0.5));
    return stuff;
}

} // namespace

void addGround(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene,
               const std::string& stuff)
{
    const std::string ground = model.material("Ground", 2400.0);
    addFloor(draw, model, info.floor, ground, scene);
    model.floorFirst(draw.chance(0.5));
    if (info.floor != Floor::Field) {
        drawContact(draw, model, stuff, ground);
    }
}

void drop(Draw& draw, ModelText& model, GeneratedScene& scene, BodyText body, double spin)
{
    const Probe probe = probeOf(body.name, body.solid);
    body.position = {draw.uniform(-1, 1), draw.uniform(-1, 1),
                     draw.uniform(0.0, 1.0) + scene.floorTop + depthBelow(probe, body.rotation)};
    body.angularVelocity = drawDirection(draw) * draw.uniform(0.0, spin);
    addBody(model, scene, body);
    scene.bodies.back().lowest = probe.inner;
    scene.invariants = energyCheck | floorCheck | followCheck;
    scene.seconds = 3.0;
}

// Turned any way, 0 to 1 m above the floor, spinning at up to 5 rad/s: 3 s.
void makeDrop(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene)
{
    const std::string stuff = floorAndMaterials(info, draw, model, scene);
    BodyText body{"body", drawSolid(draw, info.shape), stuff};
    body.rotation = drawRotation(draw);
    drop(draw, model, scene, body, 5.0);
}

// A ball any way across the floor, a cylinder or capsule across its axis, rolling at 0.2 to
// 1 m/s: 3 s.
void makeRoll(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene)
{
    const std::string stuff = floorAndMaterials(info, draw, model, scene);
    BodyText body{"body", drawSolid(draw, info.shape), stuff};
    const double radius = body.solid.a;
    const double angle =
        info.shape == Shape::Sphere ? draw.uniform(0.0, 2.0 * std::numbers::pi) : 0.0;
    const kvo::Vec3 along(std::cos(angle), std::sin(angle), 0.0);
    const double speed = draw.uniform(0.2, 1.0);
    body.position = {0, 0, radius};
    body.velocity = along * speed;
    // Rolling: the point on the floor at rest, the turn about the up axis crossed with the way.
    body.angularVelocity = kvo::Vec3(-along.y, along.x, 0.0) * (speed / radius);
    addBody(model, scene, body);
    scene.bodies.back().lowest = radius;
    scene.invariants = energyCheck | floorCheck | followCheck;
    scene.seconds = 3.0;
}

// On a face, or a cylinder or capsule on its side, turned any way about the vertical: 2 s.
void makeRest(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene)
{
    const std::string stuff = floorAndMaterials(info, draw, model, scene);
    BodyText body{"body", drawSolid(draw, info.shape), stuff};
    body.rotation = kvo::Quat::fromAxisAngle({0, 0, 1}, draw.uniform(0.0, std::numbers::pi));
    body.position = {draw.uniform(-1, 1), draw.uniform(-1, 1), halfHeight(body.solid)};
    addBody(model, scene, body);
    scene.resting = {0};
    scene.invariants = energyCheck | restCheck | floorCheck | followCheck;
    scene.seconds = 2.0;
}

// A box on the floor tilted by 20 to 80 % of the angle its friction (0.3 to 1, no bounce; a
// terrain's default 0.5) can hold: 3 s.
void makeRamp(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene)
{
    const bool field = info.floor == Floor::Field;
    const double friction = field ? 0.5 : draw.uniform(0.3, 1.0);
    const double tilt = draw.uniform(0.2, 0.8) * std::atan(friction);
    const std::string stuff = floorAndMaterials(info, draw, model, scene, tilt);
    if (!field) {
        model.contact(stuff, "Ground", friction, 0.0);
    }
    BodyText body{"body", drawSolid(draw, Shape::Box), stuff};
    body.rotation = kvo::Quat::fromAxisAngle({0, 1, 0}, tilt);
    scene.floorNormal = rotate(body.rotation, {0, 0, 1});
    body.position = scene.floorNormal * halfHeight(body.solid);
    addBody(model, scene, body);
    scene.bodies.back().lowest = body.position.z - body.solid.c;
    scene.held = {0};
    scene.invariants = energyCheck | holdCheck | floorCheck | followCheck;
    scene.seconds = 3.0;
}

} // namespace kvovelmora::scenes
