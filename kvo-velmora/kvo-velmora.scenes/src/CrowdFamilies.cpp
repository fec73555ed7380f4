// Bodies among bodies on a floor: bodies made inside each other or inside a larger body, a heavy
// and a light box stacked at rest, and a pile of masses up to a million times apart.

#include "FamilyMakers.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace kvovelmora::scenes {

namespace {

Solid scaled(Solid solid, double scale)
{
    solid.a *= scale;
    solid.b *= scale;
    solid.c *= scale;
    return solid;
}

} // namespace

// Two to a hundred bodies of any shape and size, their centres within a third of the first one's
// reach of a point high enough that none reaches the floor; or two to thirty bodies of up to a
// third of the size of a larger box or hull (0.5 to 2 m) on the floor, made inside it: 3 s of
// floor and fling. Pushed apart, they may take the speed that parts them by the largest reach
// among them in a tenth of a second.
void makeInside(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene)
{
    const std::string stuff = model.material("Stuff", drawDensity(draw));
    addGround(info, draw, model, scene, stuff);
    drawContact(draw, model, stuff, stuff);
    const bool larger = info.group == Group::InsideLarger;
    const int count =
        larger ? draw.count(2, 30) : static_cast<int>(std::lround(draw.ratio(2, 100)));
    kvo::Vec3 middle;
    double spread = 0.0;
    double scale = 1.0;
    // The largest reach of a body: what the bodies may have to part by.
    double farthest = 0.0;
    if (larger) {
        const double size = draw.uniform(0.5, 2.0);
        Solid outer{
            Shape::Box, size, size * draw.uniform(0.7, 1.0), size * draw.uniform(0.5, 1.0), {}};
        if (draw.chance(0.5)) {
            outer = {Shape::Hull, 0.5 * size, outer.c, 0.0, {}};
        }
        BodyText body{"outer", outer, stuff};
        body.position = {0, 0, halfHeight(outer)};
        addBody(model, scene, body);
        const double inner = scene.bodies.back().inner;
        middle = body.position;
        spread = 0.5 * inner;
        scale = inner / 3.0;
        farthest = reach(outer);
    }
    for (int k = 0; k < count; ++k) {
        BodyText body{"body" + std::to_string(k), scaled(drawSolid(draw, info.shape), scale),
                      stuff};
        body.rotation = drawRotation(draw);
        const double around = reach(body.solid);
        if (k == 0 && !larger) {
            spread = around / 3.0;
            middle = {0, 0, 2.0 * around + 0.05};
        }
        body.position =
            middle +
            kvo::Vec3(draw.uniform(-1, 1), draw.uniform(-1, 1), draw.uniform(-1, 1)) * spread;
        body.position.z = std::max(body.position.z, around + 0.01);
        farthest = std::max(farthest, around);
        addBody(model, scene, body);
    }
    scene.speedGiven = 10.0 * 2.0 * farthest * std::cbrt(count);
    scene.invariants = floorCheck;
    scene.seconds = 3.0;
}

// A light box (0.05 to 0.5 m, 100 to 1000 kg/m³) and a box 10 to a million times as heavy (0.05
// to 1 m) stacked at rest on the floor, either on top: 2 s.
void makeMassStack(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene)
{
    const double lightDensity = draw.ratio(100.0, 1000.0);
    const std::string light = model.material("Light", lightDensity);
    const Solid small{
        Shape::Box, draw.ratio(0.05, 0.5), draw.ratio(0.05, 0.5), draw.ratio(0.05, 0.5), {}};
    const Solid big{
        Shape::Box, draw.ratio(0.05, 1.0), draw.ratio(0.05, 1.0), draw.ratio(0.05, 1.0), {}};
    const double ratio = draw.ratio(10.0, 1e6);
    const std::string heavy =
        model.material("Heavy", ratio * massOf(small, lightDensity) / volume(big));
    addGround(info, draw, model, scene, light);
    drawContact(draw, model, light, heavy);
    drawContact(draw, model, heavy, "Ground");
    const bool heavyOnTop = draw.chance(0.5);
    BodyText lower{"lower", heavyOnTop ? small : big, heavyOnTop ? light : heavy};
    BodyText upper{"upper", heavyOnTop ? big : small, heavyOnTop ? heavy : light};
    lower.position = {0, 0, 0.5 * lower.solid.c};
    upper.position = {0, 0, lower.solid.c + 0.5 * upper.solid.c};
    upper.rotation = kvo::Quat::fromAxisAngle({0, 0, 1}, draw.uniform(0.0, std::numbers::pi));
    addBody(model, scene, lower);
    addBody(model, scene, upper);
    scene.resting = {0, 1};
    scene.invariants =
        energyCheck | restCheck | floorCheck | overlapCheck | followCheck | squeezeCheck;
    scene.seconds = 2.0;
}

// Three to eight bodies of any shape, size and turn, each of a mass of 1 kg to 1000 t, dropped in
// a heap from up to 0.2 m apart: 4 s.
void makeMassPile(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene)
{
    const std::string ground = model.material("Ground", 2400.0);
    addFloor(draw, model, info.floor, ground, scene);
    model.floorFirst(draw.chance(0.5));
    const int count = draw.count(3, 8);
    double top = 0.0;
    for (int k = 0; k < count; ++k) {
        const std::string name = "body" + std::to_string(k);
        const Solid solid = drawSolid(draw, info.shape);
        BodyText body{
            name, solid,
            model.material("Stuff" + std::to_string(k), draw.ratio(1.0, 1e6) / volume(solid))};
        body.rotation = drawRotation(draw);
        const double around = reach(body.solid);
        body.position = {draw.uniform(-0.3, 0.3) * around, draw.uniform(-0.3, 0.3) * around,
                         top + draw.uniform(0.0, 0.2) + around};
        top = body.position.z + around;
        addBody(model, scene, body);
        scene.bodies.back().lowest = scene.bodies.back().inner;
    }
    scene.invariants = energyCheck | floorCheck | overlapCheck | followCheck | squeezeCheck;
    scene.seconds = 4.0;
}

} // namespace kvovelmora::scenes
