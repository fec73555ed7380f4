#pragma once

#include "kvoCollide/Shape.h"

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btStridingMeshInterface.h>

#include <memory>
#include <set>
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
    // On a dynamic body a triangle mesh becomes its convex hull.
    bool dynamic = false;
    // The meshes already warned about: one warning per mesh.
    std::set<const kvoCollide::Shape*>* warnedMeshes = nullptr;
    // What the shapes belong to, as the warning names it ("Rigid body 'arm'").
    std::string owner;
    // What made a shape unusable, for the caller's error line; empty when all is well.
    std::string fault;
};

// The solver shape of an engine shape, without its local transform (a group places its
// children by theirs); null, with the fault set, for a shape with a non-finite or non-positive
// size. Cylinders and capsules lie along their y axis; a height field's grid is centred on its
// origin, its heights along z.
btCollisionShape* buildShape(const kvoCollide::Shape& shape, ShapeStore& store, ShapeBuild& build);

} // namespace kvoBullet
