#pragma once

// Model text for the round trip model -> engine -> model text -> engine: flat systems (one
// assembly level, as the export writes them) drawn from a seed, the same text for the same seed
// on every machine.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kvovelmora::testing {

// The name of the system roundTripSystem declares last.
inline constexpr const char* roundTripSystemName = "RoundTrip";

// Const materials, then a Physics3D.System holding `bodies` rigid bodies: placed and rotated,
// dynamic or kinematic, with or without a given mass, inertia tensor, centre of mass and
// initial velocities, each holding up to three contact geometries of every kind with model
// data (box, cylinder, sphere, inline triangle mesh), placed, of a material or the default
// one, colliding or not; and a free geometry beside them. No number written is below 1e-8 in
// magnitude unless it is 0.
std::string roundTripSystem(std::uint64_t seed, std::size_t bodies);

} // namespace kvovelmora::testing
