// Bodies on bodies: a column of boxes and a pile of mixed shapes dropped onto a box floor.

#include "FamilyMakers.h"

#include <string>
#include <utility>
#include <vector>

namespace kvovelmora::scenes {

namespace {

// Writes the bodies in the order given or the other way round, as drawn.
void addInDrawnOrder(Draw& draw, ModelText& model, GeneratedScene& scene,
                     std::vector<BodyText> bodies, const std::vector<double>& lowest)
{
    const bool reversed = draw.chance(0.5);
    for (std::size_t k = 0; k < bodies.size(); ++k) {
        const std::size_t i = reversed ? bodies.size() - 1 - k : k;
        addBody(model, scene, bodies[i]);
        scene.bodies.back().lowest = lowest[i];
    }
}

} // namespace

// Two to eight cubes of one size (0.03 to 1 m), each a gap of up to 5 % of the size above the
// one below, on the floor: 20 s, the time a column must stand.
void makeColumn(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene)
{
    const std::string stuff = model.material("Stuff", drawDensity(draw));
    const std::string ground = model.material("Ground", 2400.0);
    model.floor(info.floor, ground);
    model.floorFirst(draw.chance(0.5));
    drawContact(draw, model, stuff, stuff);
    drawContact(draw, model, stuff, ground);
    const int count = draw.count(2, 8);
    const double size = draw.ratio(0.03, 1.0);
    std::vector<BodyText> boxes;
    std::vector<double> lowest;
    double top = 0.0;
    for (int k = 0; k < count; ++k) {
        top += draw.uniform(0.0, 0.05) * size;
        BodyText box{"box" + std::to_string(k), {Shape::Box, size, size, size, {}}, stuff};
        box.position = {0, 0, top + 0.5 * size};
        top += size;
        boxes.push_back(box);
        lowest.push_back(0.5 * size);
        scene.column.push_back(static_cast<std::size_t>(k));
    }
    addInDrawnOrder(draw, model, scene, std::move(boxes), lowest);
    scene.invariants = columnChecks | energyCheck | floorCheck | overlapCheck | followCheck;
    scene.seconds = 20.0;
}

// Three to eight bodies of any shape, size and turn, of two materials, dropped in a heap from
// up to 0.2 m apart: 4 s.
void makePile(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene)
{
    const std::string light = model.material("Light", draw.ratio(100.0, 1000.0));
    const std::string heavy = model.material("Heavy", draw.ratio(1000.0, 10000.0));
    const std::string ground = model.material("Ground", 2400.0);
    model.floor(info.floor, ground);
    model.floorFirst(draw.chance(0.5));
    for (const auto& [first, second] : std::vector<std::pair<std::string, std::string>>{
             {light, light}, {light, heavy}, {heavy, heavy}, {light, ground}, {heavy, ground}}) {
        drawContact(draw, model, first, second);
    }
    const int count = draw.count(3, 8);
    std::vector<BodyText> bodies;
    std::vector<double> lowest;
    double top = 0.0;
    for (int k = 0; k < count; ++k) {
        BodyText body{"body" + std::to_string(k), drawSolid(draw, info.shape),
                      draw.chance(0.5) ? light : heavy};
        body.rotation = drawRotation(draw);
        const double around = reach(body.solid);
        body.position = {draw.uniform(-0.3, 0.3) * around, draw.uniform(-0.3, 0.3) * around,
                         top + draw.uniform(0.0, 0.2) + around};
        top = body.position.z + around;
        bodies.push_back(body);
        lowest.push_back(probeOf(body.name, body.solid).inner);
    }
    addInDrawnOrder(draw, model, scene, std::move(bodies), lowest);
    scene.invariants = energyCheck | floorCheck | overlapCheck | followCheck | squeezeCheck;
    scene.seconds = 4.0;
}

} // namespace kvovelmora::scenes
