// The table of families and the scene of a family and a seed.

#include "FamilyMakers.h"

#include <cstddef>

namespace kvovelmora::scenes {

namespace {

// Turns a family and a seed into a complete scene, and answers questions about families and
// invariants from two constant tables filled by the .def lists. An enumerator's value is the index
// of its row, so the enumerators must keep the order of the lists. generateScene seeds one Draw,
// lets the group's maker write the model and the scene's checks, and then copies in what the model
// gathered on the way. The maker has to run before those last steps.
const FamilyInfo families[] = {
#define SCENE_FAMILY(enumerator, name, group, shape, floor, control)                               \
    {name, Group::group, Shape::shape, Floor::floor, Control::control},
#include "kvovelmora/scenes/Families.def"
};

struct InvariantInfo {
    const char* name;
    double tolerance;
    Unit unit;
    double seen;
};

const InvariantInfo invariants[] = {
#define SCENE_INVARIANT(enumerator, name, tolerance, unit, seen, figure)                           \
    {name, tolerance, Unit::unit, seen},
#include "kvovelmora/scenes/SceneInvariants.def"
};

MakeScene maker(Group group)
{
    // Inside and InsideLarger share a maker, as do Table and LoadedTable. A new group needs its
    // case here, because generateScene calls the result without testing it for null.
    switch (group) {
    case Group::Column:
        return makeColumn;
    case Group::Pile:
        return makePile;
    case Group::Grasp:
        return makeGrasp;
    case Group::Chain:
        return makeChain;
    case Group::Throw:
        return makeThrow;
    case Group::Impact:
        return makeImpact;
    case Group::Drop:
        return makeDrop;
    case Group::Roll:
        return makeRoll;
    case Group::Rest:
        return makeRest;
    case Group::Ramp:
        return makeRamp;
    case Group::RandomDrop:
        return makeRandomDrop;
    case Group::OffCentreRest:
        return makeOffCentreRest;
    case Group::OffCentreDrop:
        return makeOffCentreDrop;
    case Group::LargeRest:
        return makeLargeRest;
    case Group::LargeDrop:
        return makeLargeDrop;
    case Group::Bowl:
        return makeBowl;
    case Group::Inside:
    case Group::InsideLarger:
        return makeInside;
    case Group::MassStack:
        return makeMassStack;
    case Group::MassPile:
        return makeMassPile;
    case Group::Spin:
        return makeSpin;
    case Group::OverEdge:
        return makeOverEdge;
    case Group::Shot:
        return makeShot;
    case Group::ChainOnFloor:
        return makeChainOnFloor;
    case Group::Table:
    case Group::LoadedTable:
        return makeTable;
    case Group::GapGrasp:
        return makeGapGrasp;
    case Group::Cradle:
        return makeCradle;
    }
    return nullptr;
}

} // namespace

// The reference points into the static table, so it stays valid for the whole run.
const FamilyInfo& familyInfo(Family family)
{
    return families[static_cast<std::size_t>(family)];
}

// The comparison is exact, case included, and without a match `family` keeps the caller's value.
bool familyNamed(const std::string& name, Family& family)
{
    for (std::size_t k = 0; k < familyCount; ++k) {
        if (name == families[k].name) {
            family = static_cast<Family>(k);
            return true;
        }
    }
    return false;
}

const char* invariantName(Invariant invariant)
{
    return invariants[static_cast<std::size_t>(invariant)].name;
}

double tolerance(Invariant invariant)
{
    return invariants[static_cast<std::size_t>(invariant)].tolerance;
}

Unit unitOf(Invariant invariant)
{
    return invariants[static_cast<std::size_t>(invariant)].unit;
}

double seenAt(Invariant invariant)
{
    return invariants[static_cast<std::size_t>(invariant)].seen;
}

GeneratedScene generateScene(Family family, std::uint64_t seed)
{
    const FamilyInfo& info = familyInfo(family);
    GeneratedScene scene;
    scene.family = family;
    scene.seed = seed;
    Draw draw(seed);
    ModelText model;
    // Makers such as makeThrow assign scene.invariants with =, so the bits added below would be
    // lost if they were set before this call.
    maker(info.group)(info, draw, model, scene);
    // Known only now: the model notes its floor's reach and its largest restitution while the
    // maker writes to it.
    scene.floorHalf = model.floorReach();
    scene.restitution = model.largestRestitution();
    // Every scene fails where a body is flung or the step's guard acts (it catches a fault of
    // the solve).
    scene.invariants |= bit(Invariant::Fling) | bit(Invariant::Guard);
    // The family and the seed in the first line are what it takes to make the scene again.
    scene.text =
        "# " + std::string(info.name) + ", seed " + std::to_string(seed) + "\n" + model.text();
    return scene;
}

} // namespace kvovelmora::scenes
