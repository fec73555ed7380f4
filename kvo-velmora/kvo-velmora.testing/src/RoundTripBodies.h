#pragma once

// The bodies of a round-trip model: their kinematics, inertia, geometries and connectors.

#include "RoundTripJoints.h"

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace kvovelmora::testing::roundtrip {

// The materials M0 to M2 that geometries may use.
constexpr std::size_t materialCount = 3;

// A geometry of a drawn shape, placement, material and collision switch, at `indent`; the
// material it uses, if any, joins `usedMaterials`.
void writeGeometry(std::string& text, Draw& draw, const std::string& name, const char* indent,
                   std::set<std::size_t>& usedMaterials);

// Places body `index` (a joint's child where its connector meets its parent's), writes it and
// returns the number of its geometries.
std::size_t writeBody(std::string& text, Draw& draw, std::size_t index,
                      const std::vector<JointPlan>& joints, std::vector<Placement>& placements,
                      std::set<std::size_t>& usedMaterials);

} // namespace kvovelmora::testing::roundtrip
