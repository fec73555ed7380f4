// Bodies in the air: one thrown tumbling, and two thrown at each other.

#include "FamilyMakers.h"

#include <algorithm>

namespace kvovelmora::scenes {

// A body of any shape, size and turn thrown at 0.5 to 5 m/s any way, spinning at 1 to 20 rad/s
// about any axis: 2 s.
void makeThrow(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene)
{
    const std::string stuff = model.material("Stuff", drawDensity(draw));
    BodyText body{"body", drawSolid(draw, info.shape), stuff};
    body.rotation = drawRotation(draw);
    body.velocity = drawDirection(draw) * draw.uniform(0.5, 5.0);
    body.angularVelocity = drawDirection(draw) * draw.uniform(1.0, 20.0);
    addBody(model, scene, body);
    scene.invariants = energyCheck | followCheck;
    scene.seconds = 2.0;
    scene.freeFall = true;
}

// Two bodies of any shape, size and turn, 0.1 to 1 m apart along x, thrown at each other at
// 0.5 to 5 m/s each, off their line by up to half the smaller one's inner radius, spinning at up
// to 5 rad/s: they meet in free fall within a second: 1.5 s.
void makeImpact(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene)
{
    const std::string first = model.material("First", drawDensity(draw));
    const std::string second = model.material("Second", drawDensity(draw));
    drawContact(draw, model, first, second);
    BodyText a{"a", drawSolid(draw, info.shape), first};
    BodyText b{"b", drawSolid(draw, info.shape), second};
    const double inner = std::min(probeOf("a", a.solid).inner, probeOf("b", b.solid).inner);
    const double gap = draw.uniform(0.1, 1.0);
    a.position = {-reach(a.solid) - 0.5 * gap, 0, 0};
    b.position = {reach(b.solid) + 0.5 * gap, draw.uniform(-0.5, 0.5) * inner,
                  draw.uniform(-0.5, 0.5) * inner};
    for (BodyText* body : {&a, &b}) {
        body->rotation = drawRotation(draw);
        body->angularVelocity = drawDirection(draw) * draw.uniform(0.0, 5.0);
    }
    a.velocity = {draw.uniform(0.5, 5.0), 0, 0};
    b.velocity = {-draw.uniform(0.5, 5.0), 0, 0};
    const bool aFirst = draw.chance(0.5);
    addBody(model, scene, aFirst ? a : b);
    addBody(model, scene, aFirst ? b : a);
    scene.invariants = energyCheck | overlapCheck | followCheck;
    scene.seconds = 1.5;
    scene.freeFall = true;
}

} // namespace kvovelmora::scenes
