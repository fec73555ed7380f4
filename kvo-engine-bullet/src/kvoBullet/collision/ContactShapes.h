#pragma once

// What the contact generators read of a manifold's shapes: the shape a point lies on, a round
// shape's core, and how new points take over the points found before.

#include "kvoBullet/collision/FlatFace.h"

#include <LinearMath/btTransform.h>

#include <algorithm>
#include <array>
#include <span>
#include <vector>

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

// The shapes of the two bodies the manifold's first point lies on; false for a manifold without
// points, or one whose point names no shape of its bodies.
bool foundOn(const btPersistentManifold& manifold, Leaf& leaf0, Leaf& leaf1);

// A point inside a convex shape, in the world: a hull's the mean of its points (its origin, where
// its points happen to be written from, may lie on its surface or outside it), any other shape's
// its origin.
btVector3 middleOf(const Leaf& convex);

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

// How many points a manifold holds.
inline constexpr int manifoldPoints = 4;

// The points of a convex shape on its side facing along -normal (in the frame the shape's place is
// given in): a box's face (its corners), a cylinder's or a capsule's line of contact (the lowest
// line of its side, a cylinder's at its full radius from end to end, of a capsule's core the margin
// below it) or, standing on an end (its axis within lyingAlong of the normal), the rim of that end
// at the cylinder's full radius, as a polygon (a segment for a line) to be cut to a face's outline;
// a hull's points (without the margin the solver keeps around a hull, which lifted a hull resting
// on a floor by it) and a ball's point nearest the face, each to be kept where it lies over the
// face. False for another shape.
struct FacingSide {
    std::vector<btVector3> points;
    bool polygon = true;
};
bool facingSide(const Leaf& convex, const btVector3& normal, FacingSide& side);

// How near a contact's normal must be to a face's normal for the contact to be on that face
// (about 8°): a cosine.
inline constexpr double onFace = 0.99;

// The flat face of a box or hull whose outward normal (in the shape's frame) is nearest the
// direction, within onFace of it; a box's face is written with its sides into the given four.
// False for another shape, or where no face faces that way.
bool faceFacing(const btCollisionShape* shape, const btVector3& direction,
                std::array<FaceEdge, 4>& boxEdges, FlatFace& face);

// The polygon (in the face's frame) cut to the inner side of each side of the outline in turn.
void cutToOutline(std::vector<btVector3>& polygon, std::span<const FaceEdge> outline,
                  std::vector<btVector3>& scratch);

// Whether the point lies within the outline (on the inner side of each of its sides).
bool withinOutline(const btVector3& point, std::span<const FaceEdge> outline);

// How a body moves within the step, as far ahead as its contacts are found (Collisions.h): its
// centre's move and its turn (a rotation vector, small beside a turn).
struct BodyMove {
    btVector3 centre{0, 0, 0};
    btVector3 by{0, 0, 0};
    btVector3 turn{0, 0, 0};

    // The move of the body's point `at`.
    btVector3 of(const btVector3& at) const { return by + turn.cross(at - centre); }
};

// How the two bodies of a manifold move within the step, and how near their contact points count
// as touching alike (as near as a contact counts as one).
struct PairMoves {
    BodyMove body0;
    BodyMove body1;
    double alike = 0.0;
};

// How far apart a contact point of two moving bodies (on `moving` at `at`, on `other` at
// `onOther`, `distance` apart along `normal`, which points from `other` to `moving`) stands once
// the bodies have moved so.
inline double reachedBy(const BodyMove& moving, const btVector3& at, const BodyMove& other,
                        const btVector3& onOther, const btVector3& normal, double distance)
{
    return distance + (moving.of(at) - other.of(onOther)).dot(normal);
}

// At most a manifold's four of the points (each with its place `at`, its `distance` and the
// distance `reached` once the bodies have moved within the step): the deepest, then each of
// those the step's motion, turns and all, brings nearest (within `alike` of the nearest) the
// farthest from those chosen. Chosen farthest apart whatever their distances, a prism landing
// on an edge kept the far corners of its side over the other end of that edge, which sank 17 mm
// into the floor; a hull's points on its far side within the reach of a fast turn were taken
// over those of the side it turned onto, which sank 18 mm; a cylinder tipping flat off its rim
// kept the near side of its rim and slapped the far side 4 mm in, and one wobbling on its rim
// kept its rim's far side and sank by the stretch of the rim beyond its four points.
template <typename Point>
void chooseFour(std::vector<Point>& candidates, double alike)
{
    const int most = manifoldPoints;
    if (static_cast<int>(candidates.size()) <= most) {
        return;
    }
    std::size_t deepest = 0;
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        if (candidates[i].distance < candidates[deepest].distance) {
            deepest = i;
        }
    }
    std::swap(candidates[0], candidates[deepest]);
    for (int chosen = 1; chosen < most; ++chosen) {
        double nearest = SIMD_INFINITY;
        for (std::size_t i = chosen; i < candidates.size(); ++i) {
            nearest = std::min(nearest, double(candidates[i].reached));
        }
        std::size_t best = chosen;
        double bestApart = -1.0;
        for (std::size_t i = chosen; i < candidates.size(); ++i) {
            if (candidates[i].reached > nearest + alike) {
                continue;
            }
            double apart = SIMD_INFINITY;
            for (int j = 0; j < chosen; ++j) {
                apart = std::min(apart, double((candidates[i].at - candidates[j].at).length2()));
            }
            if (apart > bestApart) {
                best = i;
                bestApart = apart;
            }
        }
        std::swap(candidates[chosen], candidates[best]);
    }
    candidates.resize(most);
}

// Makes `count` new points the manifold's points, each having taken over the found point
// `from[i]` (its material and what the solver kept on it; none where it is negative): where
// several take over one point, only the one nearest it starts from its push, the others from
// none.
void replacePoints(btPersistentManifold& manifold, btManifoldPoint* points, const int* from,
                   int count);

// The index of the manifold's point nearest the given one on its first body.
int nearestPoint(const btPersistentManifold& manifold, const btVector3& onA);

} // namespace kvoBullet
