// Fast bodies at a floor: spinning on it at up to 10,000 rad/s, a cylinder rolling over its edge
// as fast, and bodies shot at it at up to 10,000 m/s.

#include "FamilyMakers.h"

#include <cmath>
#include <numbers>

namespace kvovelmora::scenes {

// A body of any shape on a face (a cylinder or capsule on its side) spinning at 1 to 10,000
// rad/s about the vertical, or half of the time about any axis: 2 s.
void makeSpin(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene)
{
    const std::string stuff = model.material("Stuff", drawDensity(draw));
    addGround(info, draw, model, scene, stuff);
    BodyText body{"body", drawSolid(draw, info.shape), stuff};
    body.rotation = kvo::Quat::fromAxisAngle({0, 0, 1}, draw.uniform(0.0, std::numbers::pi));
    body.position = {draw.uniform(-1, 1), draw.uniform(-1, 1), halfHeight(body.solid)};
    const kvo::Vec3 axis = draw.chance(0.5) ? kvo::Vec3(0, 0, 1) : drawDirection(draw);
    body.angularVelocity = axis * draw.ratio(1.0, 1e4);
    addBody(model, scene, body);
    scene.bodies.back().lowest = scene.bodies.back().inner;
    scene.invariants = energyCheck | floorCheck | followCheck;
    scene.seconds = 2.0;
}

// A cylinder on its side 0.1 to 1 m from the floor's edge (10 m from its middle), rolling over
// it at 1 to 10,000 rad/s: 1.5 s. Beyond the edge it falls with nothing below it.
void makeOverEdge(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene)
{
    const std::string stuff = model.material("Stuff", drawDensity(draw));
    addGround(info, draw, model, scene, stuff);
    BodyText body{"body", drawSolid(draw, Shape::Cylinder), stuff};
    const double radius = body.solid.a;
    const double spin = draw.ratio(1.0, 1e4);
    body.position = {10.0 - draw.uniform(0.1, 1.0), 0, radius};
    body.velocity = {spin * radius, 0, 0};
    body.angularVelocity = {0, spin, 0};
    addBody(model, scene, body);
    scene.bodies.back().lowest = radius;
    scene.invariants = energyCheck | followCheck;
    scene.seconds = 1.5;
    scene.freeFall = true;
}

// A body of any shape, size and turn shot at the floor from 0.1 to 1 m above it, at 1 to 10,000
// m/s up to 60° from straight down: 1 s.
void makeShot(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene)
{
    const std::string stuff = model.material("Stuff", drawDensity(draw));
    addGround(info, draw, model, scene, stuff);
    BodyText body{"body", drawSolid(draw, info.shape), stuff};
    body.rotation = drawRotation(draw);
    const Probe probe = probeOf(body.name, body.solid);
    body.position = {draw.uniform(-1, 1), draw.uniform(-1, 1),
                     draw.uniform(0.1, 1.0) + depthBelow(probe, body.rotation)};
    const double slant = draw.uniform(0.0, std::numbers::pi / 3.0);
    const double way = draw.uniform(0.0, 2.0 * std::numbers::pi);
    body.velocity = kvo::Vec3(std::sin(slant) * std::cos(way), std::sin(slant) * std::sin(way),
                              -std::cos(slant)) *
                    draw.ratio(1.0, 1e4);
    addBody(model, scene, body);
    scene.bodies.back().lowest = probe.inner;
    scene.invariants = energyCheck | floorCheck | followCheck;
    scene.seconds = 1.0;
}

} // namespace kvovelmora::scenes
