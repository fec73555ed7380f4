#pragma once

// The collision structure of a triangle mesh on a body that does not move by the solver: a tree
// of the triangles' boxes over the engine mesh's own vertices and indices, which it reads in
// place.

#include "kvoBullet/collision/Shapes.h"

#include "kvoCollide/Trimesh.h"

#include <LinearMath/btScalar.h>

namespace kvoBullet {

// The contacts pass over a triangle whose two edges from a corner have a cross product (twice
// its area, as a vector) shorter than this: it has no side to push along.
inline constexpr btScalar leastTriangleCross = SIMD_EPSILON;

// The solver shape of the mesh, kept in the store with what it reads (the mesh itself is held
// there too, so that its arrays live as long as the shape); null, with the fault set, for a mesh
// beyond kvo::defaults::maxMeshTriangles. A mesh without a triangle the contacts take is counted
// in the build's meshesWithoutArea.
btCollisionShape* meshInPlace(const kvoCollide::Trimesh& trimesh, ShapeStore& store,
                              ShapeBuild& build);

} // namespace kvoBullet
