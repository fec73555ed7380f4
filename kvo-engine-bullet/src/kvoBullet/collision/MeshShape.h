#pragma once

// The collision structure of a triangle mesh on a body that does not move by the solver: a tree
// of the triangles' boxes over the engine mesh's own vertices and indices, which it reads in
// place.

#include "kvoBullet/collision/Shapes.h"

#include "kvoCollide/Trimesh.h"

namespace kvoBullet {

// The solver shape of the mesh, kept in the store with what it reads (the mesh itself is held
// there too, so that its arrays live as long as the shape); null, with the fault set, for a mesh
// beyond kvo::defaults::maxMeshTriangles.
btCollisionShape* meshInPlace(const kvoCollide::Trimesh& trimesh, ShapeStore& store,
                              ShapeBuild& build);

} // namespace kvoBullet
