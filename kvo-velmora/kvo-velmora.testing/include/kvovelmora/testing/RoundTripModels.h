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

// Friction models oriented by a body or a geometry and const materials, then a
// Physics3D.System holding `bodies` rigid bodies: dynamic or kinematic, with or without a given
// mass, inertia tensor, centre of mass and initial velocities, each holding up to three contact
// geometries of every kind with model data (box, cylinder, sphere, inline triangle mesh),
// placed, of a material or the default one, colliding or not; a free geometry beside them;
// joints of the five kinds (hinge, prismatic, cylindrical, ball, lock) with flexibility and
// dissipation per direction, solve types, initial angles and positions and play, each joining
// a body to an earlier one or to the world, the body placed where the joint's connectors meet;
// motors (velocity, torque, force), ranges and springs on the joints' free degrees of freedom,
// some disabled; connectors marked as observer frames; collision groups of bodies and
// geometries and disabled pairs of them; and contact models between the materials the
// geometries use, with every dry friction kind, oriented or not, normal flexibility, damping,
// adhesion and restitution. No number written is below 1e-8 in magnitude unless it is 0.
std::string roundTripSystem(std::uint64_t seed, std::size_t bodies);

} // namespace kvovelmora::testing
