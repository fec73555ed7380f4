#pragma once

#include "kvo/Matrix3x3.h"
#include "kvo/Vec3.h"

#include <cstdint>
#include <vector>

namespace kvoCollide::internal {

// The mass of a solid, its centre of mass and its inertia tensor about that centre. Of unit
// density, the mass is the volume.
struct SolidMass {
    double mass = 0.0;
    kvo::Vec3 centre;
    kvo::Matrix3x3 inertia = kvo::Matrix3x3::diagonal(0.0, 0.0, 0.0);
};

// The solid of unit density that a closed surface of triangles (three indices into `vertices`
// each, turned so that (b - a) × (c - a) points out) bounds, by the divergence theorem: a sum
// over the tetrahedra that join each triangle to the vertices' mean. An inside-out surface
// gives a negative mass.
SolidMass integrateSurface(const std::vector<kvo::Vec3>& vertices,
                           const std::vector<std::uint32_t>& triangles);

// Whether the triangles close a surface (kvoUtil::isClosed) once vertices at the same position
// count as one and triangles with two corners at one position are passed over.
bool isClosedSurface(const std::vector<kvo::Vec3>& vertices,
                     const std::vector<std::uint32_t>& triangles);

// The solid with its mass and tensor multiplied by `factor` (a density, say).
SolidMass scaledBy(const SolidMass& solid, double factor);

// A solid given in a frame that sits in its parent at `translation`, turned by `rotation` (for
// row vectors: v_parent = v_frame · rotation + translation), in the parent's frame and axes.
SolidMass placed(const SolidMass& solid, const kvo::Vec3& translation,
                 const kvo::Matrix3x3& rotation);

// The solids taken together: their masses summed, the centre of mass, and the tensors moved to
// that centre by the parallel-axis rule and summed. Massless when the parts are.
SolidMass combined(const std::vector<SolidMass>& parts);

} // namespace kvoCollide::internal
