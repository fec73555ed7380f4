#pragma once

// The functions that make each group's scenes: each draws its parameters with `draw`, writes the
// model into `model` and says in `scene` what its bodies are and what is checked.

#include "Draw.h"
#include "ModelText.h"

#include "kvovelmora/scenes/GeneratedScene.h"

namespace kvovelmora::scenes {

using MakeScene = void (*)(const FamilyInfo& info, Draw& draw, ModelText& model,
                           GeneratedScene& scene);

// StackFamilies.cpp
void makeColumn(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
void makePile(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
// FloorFamilies.cpp
void makeDrop(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
void makeRoll(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
void makeRest(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
void makeRamp(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
// JointFamilies.cpp
void makeChain(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
void makeGrasp(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
// FlightFamilies.cpp
void makeThrow(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);
void makeImpact(const FamilyInfo& info, Draw& draw, ModelText& model, GeneratedScene& scene);

inline constexpr unsigned energyCheck = bit(Invariant::Energy);
inline constexpr unsigned restCheck = bit(Invariant::RestMove) | bit(Invariant::RestTurn);
inline constexpr unsigned floorCheck = bit(Invariant::Floor);
inline constexpr unsigned overlapCheck = bit(Invariant::Overlap);
inline constexpr unsigned followCheck = bit(Invariant::FollowMove) | bit(Invariant::FollowTurn);
inline constexpr unsigned holdCheck = bit(Invariant::Hold);
inline constexpr unsigned columnChecks = bit(Invariant::Drift) | bit(Invariant::Tilt);

// A density of 100 to 10,000 kg/m³: from foam to a heavy metal.
inline double drawDensity(Draw& draw)
{
    return draw.ratio(100.0, 10000.0);
}

} // namespace kvovelmora::scenes
