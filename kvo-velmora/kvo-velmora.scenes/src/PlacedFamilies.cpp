// Single bodies placed on or dropped onto a floor: boxes and hulls dropped at random, hulls whose
// points are written from an origin off their centre, boxes of 0.01 to 1000 m, and a ball in a
// bowl.

#include "FamilyMakers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kvovelmora::scenes {

namespace {

// A hexagonal prism of corner radius and height 0.1 to 1 m whose points are written from one of
// its corners, the middle of its base, or a point outside it up to twice its reach from its
// centre.
Solid drawOffCentreHull(Draw& draw)
{
    const double radius = 0.5 * draw.ratio(0.1, 1.0);
    Solid hull{Shape::Hull, radius, draw.ratio(0.1, 1.0), 0.0, {}};
    switch (draw.count(0, 2)) {
    case 0: {
        const double angle = draw.count(0, 5) * std::numbers::pi / 3.0;
        hull.centre = {-radius * std::cos(angle), -radius * std::sin(angle),
                       draw.chance(0.5) ? 0.5 * hull.b : -0.5 * hull.b};
        break;
    }
    case 1:
        hull.centre = {0, 0, 0.5 * hull.b};
        break;
    default:
        hull.centre = drawDirection(draw) * (reach(hull) * draw.uniform(1.1, 2.0));
        break;
    }
    return hull;
}

} // namespace

// A box or a hull of 0.1 to 1 m and 300 to 8000 kg/m³, turned any way, spinning at up to
// 5 rad/s, dropped from 0 to 1 m.
void makeRandomDrop(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene)
{
    const std::string stuff = model.material("Stuff", draw.ratio(300.0, 8000.0));
    addGround(info, draw, model, scene, stuff);
    const double size = draw.ratio(0.1, 1.0);
    const auto near = [&draw, size] { return std::clamp(size * draw.ratio(0.5, 2.0), 0.1, 1.0); };
    Solid solid{Shape::Box, size, near(), near(), {}};
    if (draw.chance(0.5)) {
        solid = {Shape::Hull, 0.5 * size, solid.b, 0.0, {}};
    }
    BodyText body{"body", solid, stuff};
    body.rotation = drawRotation(draw);
    drop(draw, model, scene, body, 5.0);
}

// An off-centre hull on its base, turned any way about the vertical: 2 s.
void makeOffCentreRest(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene)
{
    const std::string stuff = model.material("Stuff", drawDensity(draw));
    addGround(info, draw, model, scene, stuff);
    BodyText body{"body", drawOffCentreHull(draw), stuff};
    body.rotation = kvo::Quat::fromAxisAngle({0, 0, 1}, draw.uniform(0.0, std::numbers::pi));
    const Probe probe = probeOf(body.name, body.solid);
    body.position = {draw.uniform(-1, 1), draw.uniform(-1, 1), depthBelow(probe, body.rotation)};
    addBody(model, scene, body);
    scene.resting = {0};
    scene.invariants = energyCheck | restCheck | floorCheck | followCheck;
    scene.seconds = 2.0;
}

// An off-centre hull turned any way, spinning at up to 5 rad/s, dropped from 0 to 1 m.
void makeOffCentreDrop(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene)
{
    const std::string stuff = model.material("Stuff", drawDensity(draw));
    addGround(info, draw, model, scene, stuff);
    BodyText body{"body", drawOffCentreHull(draw), stuff};
    body.rotation = drawRotation(draw);
    drop(draw, model, scene, body, 5.0);
    // Its lowest reach is its centre's, not its origin's: the energy counts the centre's height.
    scene.bodies.back().lowest = 0.5 * std::min(body.solid.b, std::sqrt(3.0) * body.solid.a);
}

namespace {

// A box of edges of 0.01 to 1000 m, each within a factor of two of the first, and a floor
// beyond its reach, on which it lies.
Solid drawLargeBox(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene,
                   const std::string& stuff)
{
    const double size = draw.ratio(0.01, 1000.0);
    const auto near = [&draw, size] {
        return std::clamp(size * draw.ratio(0.5, 2.0), 0.01, 1000.0);
    };
    const Solid box{Shape::Box, size, near(), near(), {}};
    model.floorHalf(std::max(10.0, 2.0 * reach(box)));
    addGround(info, draw, model, scene, stuff);
    return box;
}

} // namespace

// A box of 0.01 to 1000 m on a face, turned any way about the vertical: 2 s.
void makeLargeRest(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene)
{
    const std::string stuff = model.material("Stuff", drawDensity(draw));
    BodyText body{"body", drawLargeBox(info, draw, model, scene, stuff), stuff};
    body.rotation = kvo::Quat::fromAxisAngle({0, 0, 1}, draw.uniform(0.0, std::numbers::pi));
    body.position = {0, 0, halfHeight(body.solid)};
    addBody(model, scene, body);
    scene.resting = {0};
    scene.invariants = energyCheck | restCheck | floorCheck | followCheck;
    scene.seconds = 2.0;
}

// A box of 0.01 to 1000 m turned any way, spinning at up to 1 rad/s, dropped from 0 to 1 m.
void makeLargeDrop(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene)
{
    const std::string stuff = model.material("Stuff", drawDensity(draw));
    BodyText body{"body", drawLargeBox(info, draw, model, scene, stuff), stuff};
    body.rotation = drawRotation(draw);
    drop(draw, model, scene, body, 1.0);
}

// A ball of radius 0.03 to 0.3 m placed 5 mm above the bowl z = r²/2 at 0.1 to 1 m from its
// bottom, rolling along the rim at up to 1 m/s or at rest: 4 s.
void makeBowl(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene)
{
    const std::string stuff = model.material("Stuff", drawDensity(draw));
    addGround(info, draw, model, scene, stuff);
    const double radius = draw.ratio(0.03, 0.3);
    BodyText body{"ball", {Shape::Sphere, radius, 0.0, 0.0, {}}, stuff};
    const double from = draw.uniform(0.1, 1.0);
    const double angle = draw.uniform(0.0, 2.0 * std::numbers::pi);
    const kvo::Vec3 out(std::cos(angle), std::sin(angle), 0.0);
    const kvo::Vec3 normal = (kvo::Vec3(0, 0, 1) - out * from) * (1.0 / std::hypot(1.0, from));
    body.position = out * from + kvo::Vec3(0, 0, 0.5 * from * from) + normal * (radius + 0.005);
    const double speed = draw.chance(0.5) ? draw.uniform(0.0, 1.0) : 0.0;
    const kvo::Vec3 along(-out.y, out.x, 0.0);
    body.velocity = along * speed;
    // Rolling: the normal crossed with the way.
    body.angularVelocity = kvo::Vec3(-normal.z * along.y, normal.z * along.x,
                                     normal.x * along.y - normal.y * along.x) *
                           (speed / radius);
    addBody(model, scene, body);
    scene.bodies.back().lowest = radius;
    scene.invariants = energyCheck | floorCheck | followCheck;
    scene.seconds = 4.0;
}

} // namespace kvovelmora::scenes
