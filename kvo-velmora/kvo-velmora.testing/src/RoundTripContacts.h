#pragma once

// What a round-trip model says of contacts: collision groups and the pairs of them that do not
// collide, and contact models between the materials its geometries use.

#include "RoundTripDraws.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kvovelmora::testing::roundtrip {

// Three groups of drawn bodies and geometries, and up to two pairs of them that do not collide;
// `geometries` holds each body's number of geometries.
void writeCollisionGroups(std::string& text, Draw& draw,
                          const std::vector<std::size_t>& geometries);

// The friction models oriented by a body or by a geometry, one of each orientable kind, named
// after the trait's reference and the kind.
void writeOrientedFrictionModels(std::string& text);

// A contact model with a dry friction of its own kind, oriented or not, for a pair of materials
// that geometries use.
void writeContactModel(std::string& text, Draw& draw, std::size_t first, std::size_t second,
                       const std::vector<std::size_t>& geometries);

} // namespace kvovelmora::testing::roundtrip
