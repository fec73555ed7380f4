#pragma once

// What the contact generators read of a manifold's shapes: the shape a point lies on, a round
// shape's core, and how new points take over the points found before.

#include <LinearMath/btTransform.h>

class btCollisionObject;
class btCollisionShape;
class btPersistentManifold;
class btManifoldPoint;

namespace kvoBullet {

// A shape a contact point lies on, where it stands in the world.
struct Leaf {
    const btCollisionShape* shape;
    btTransform place;
};

// The shape of a body a manifold's points lie on: the body's own, or the child of its compound
// the points name.
bool leafOf(const btCollisionObject* body, int child, Leaf& leaf);
// That shape alone, without where it stands (null where the child named is none).
const btCollisionShape* leafShape(const btCollisionObject* body, int child);

// A round shape as the solver collides it: a core cylinder (of no radius for a capsule) around
// a segment, grown by a margin all round.
struct Round {
    btVector3 centre;
    btVector3 axis;
    double halfLength;
    double coreRadius;
    double margin;
};

// The round shape of a cylinder or a capsule; false for any other shape.
bool roundOf(const Leaf& leaf, Round& round);
// Whether roundOf finds a round shape in a leaf of this shape.
bool isRound(const btCollisionShape* shape);

// How far a round shape lying along a face whose outward normal is `normal` may turn its axis
// towards that normal (a cylinder nearer the normal than this stands on an end): a cosine.
inline constexpr double lyingAlong = 0.7071;

// Makes `count` new points the manifold's points, each having taken over the found point
// `from[i]` (its material and what the solver kept on it; none where it is negative): where
// several take over one point, only the one nearest it starts from its push, the others from
// none.
void replacePoints(btPersistentManifold& manifold, btManifoldPoint* points, const int* from,
                   int count);

// The index of the manifold's point nearest the given one on its first body.
int nearestPoint(const btPersistentManifold& manifold, const btVector3& onA);

} // namespace kvoBullet
