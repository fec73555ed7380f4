#pragma once

#include "kvoCollide/Shape.h"

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btStridingMeshInterface.h>

#include <memory>
#include <string>
#include <vector>

namespace kvoBullet {

// The solver shapes of one body and the meshes they read, alive as long as the body.
struct ShapeStore {
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btStridingMeshInterface>> meshes;
    // Height samples; each vector's buffer stays where it is when the list grows.
    std::vector<std::vector<double>> samples;
    // Engine shapes whose arrays the solver shapes read in place.
    std::vector<kvo::ref_ptr<const kvoCollide::Shape>> held;
};

struct ShapeBuild {
    // On a dynamic body a triangle mesh collides as the hull of at most a few dozen of its
    // vertices (those its hull reaches farthest in evenly spread directions), computed once
    // here: a hull of every vertex would cost each collision query a walk through all of them.
    bool dynamic = false;
    // The vertices of the meshes made hulls, and of those hulls, for the caller's log line.
    std::size_t meshVertices = 0;
    std::size_t hullVertices = 0;
    // The meshes of a body the solver does not move that have no triangle the contacts take:
    // they collide as nothing, which the caller warns of.
    std::size_t meshesWithoutArea = 0;
    // What made a shape unusable, for the caller's error line; empty when all is well.
    std::string fault;
};

// The solver shape of an engine shape, without its local transform (a group places its
// children by theirs); null, with the fault set, for a shape with a non-finite or non-positive
// size. Cylinders and capsules lie along their y axis; a height field's grid is centred on its
// origin, its heights along z.
btCollisionShape* buildShape(const kvoCollide::Shape& shape, ShapeStore& store, ShapeBuild& build);

} // namespace kvoBullet
