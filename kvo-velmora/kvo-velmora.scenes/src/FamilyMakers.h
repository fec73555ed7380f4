#pragma once

// The functions that make each group's scenes: each draws its parameters with `draw`, writes the
// model into `model` and says in `scene` what its bodies are and what is checked.

#include "Draw.h"
#include "ModelText.h"

#include "kvovelmora/scenes/GeneratedScene.h"

#include <string>

namespace kvovelmora::scenes {

using MakeScene = void (*)(const FamilyInfo& info, Draw& draw, ModelText& model,
                           GeneratedScene& scene);

// StackFamilies.cpp
void makeColumn(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
void makePile(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
// FloorFamilies.cpp
// The family's floor of the material Ground (2400 kg/m³), made first or last as drawn, and how
// `stuff` meets it, drawn (a terrain has a material of its own and meets everything by the
// defaults).
void addGround(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene,
               const std::string& stuff);
// The body, turned as drawn, its lowest point 0 to 1 m above the floor's top, spinning at up to
// `spin` rad/s about any axis: 3 s of energy, floor and follow.
void drop(Draw& draw, ModelText& model, GeneratedScene& scene, BodyText body, double spin);
void makeDrop(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
void makeRoll(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
void makeRest(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
void makeRamp(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
// JointFamilies.cpp
// A mate connector's lines at `at` of its body about the axis "X", "Y" or "Z".
std::string connector(const std::string& name, const kvo::Vec3& at, const std::string& axis);
// A box that takes no part in collisions: a support's, which holds its connectors.
extern const char* const beam;
// An interaction's member lines of the type between the charges.
std::string interaction(const std::string& name, const std::string& type,
                        const std::string& charges, const std::string& lines);
void makeChain(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
void makeGrasp(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
// FlightFamilies.cpp
void makeThrow(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
void makeImpact(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
// PlacedFamilies.cpp
void makeRandomDrop(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
void makeOffCentreRest(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
void makeOffCentreDrop(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
void makeLargeRest(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
void makeLargeDrop(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
void makeBowl(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
// CrowdFamilies.cpp
void makeInside(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);

void makeMassStack(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
void makeMassPile(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
// FastFamilies.cpp
void makeSpin(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
void makeOverEdge(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
void makeShot(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
// RigFamilies.cpp
void makeChainOnFloor(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
void makeTable(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
void makeGapGrasp(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
void makeCradle(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);

inline constexpr unsigned energyCheck = bit(Invariant::Energy);
inline constexpr unsigned restCheck = bit(Invariant::RestMove) | bit(Invariant::RestTurn);
inline constexpr unsigned floorCheck = bit(Invariant::Floor);
inline constexpr unsigned overlapCheck = bit(Invariant::Overlap);
inline constexpr unsigned followCheck = bit(Invariant::FollowMove) | bit(Invariant::FollowTurn);
inline constexpr unsigned holdCheck = bit(Invariant::Hold);
inline constexpr unsigned columnChecks = bit(Invariant::Drift) | bit(Invariant::Tilt);
// For piles, where nothing drives the bodies: none squeezed out faster than the fastest fall.
inline constexpr unsigned squeezeCheck = bit(Invariant::Squeeze);

// A density of 100 to 10,000 kg/m³: from foam to a heavy metal.
inline double drawDensity(Draw& draw)
{
    return draw.ratio(100.0, 10000.0);
}

} // namespace kvovelmora::scenes
