#include "kvoBullet/contacts/PairMeeting.h"

#include "kvoBullet/collision/ShapeGap.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>

namespace kvoBullet {
namespace {

// Within this of touching a pair of shapes meets (a thousandth of a micrometre).
constexpr double touchingGap = 1e-9;
// The steps towards a meeting: each closes the gap along the normal as it stands, which reaches
// two spheres at once and a corner or an edge within a few.
constexpr int searchSteps = 32;

int shapeCount(const btCollisionObject* body)
{
    const btCollisionShape* shape = body->getCollisionShape();
    return shape->isCompound() ? static_cast<const btCompoundShape*>(shape)->getNumChildShapes()
                               : 1;
}

// The body's shape `index` if it is convex.
bool convexOf(const btCollisionObject* body, int index, ConvexPart& convex)
{
    const btCollisionShape* shape = body->getCollisionShape();
    btTransform place = body->getWorldTransform();
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        place = place * compound->getChildTransform(index);
        shape = compound->getChildShape(index);
    }
    if (!shape->isConvex()) {
        return false;
    }
    convex = {static_cast<const btConvexShape*>(shape), place};
    return true;
}

// The box that bounds a convex shape over its move.
void sweptBox(const ConvexPart& convex, const btVector3& move, btVector3& low, btVector3& high)
{
    convex.shape->getAabb(convex.place, low, high);
    for (int axis = 0; axis < 3; ++axis) {
        (move[axis] < 0 ? low : high)[axis] += move[axis];
    }
}

// Whether the boxes that bound the two shapes over their moves overlap.
bool mayMeet(const ConvexPart& a, const btVector3& moveA, const ConvexPart& b,
             const btVector3& moveB)
{
    btVector3 lowA, highA, lowB, highB;
    sweptBox(a, moveA, lowA, highA);
    sweptBox(b, moveB, lowB, highB);
    return TestAabbAgainstAabb2(lowA, highA, lowB, highB);
}

// How thick a convex shape is along the direction (of unit length, in the world).
double thickness(const ConvexPart& convex, const btVector3& direction)
{
    const btVector3 local = direction * convex.place.getBasis();
    return (convex.shape->localGetSupportingVertex(local) -
            convex.shape->localGetSupportingVertex(-local))
        .dot(local);
}

// How far two convex shapes touching across the normal may be moved into each other along it and
// still be found in each other across it: less than half their thicknesses along it together,
// past which the shorter way out of each other is through the far side, and less than either is
// wide across it, past which it is sideways. Three quarters of that.
double deepestOn(const ConvexPart& a, const ConvexPart& b, const btVector3& normal)
{
    btVector3 u;
    btVector3 v;
    btPlaneSpace1(normal, u, v);
    double across = SIMD_INFINITY;
    for (const ConvexPart* convex : {&a, &b}) {
        for (const btVector3& direction : {u, v, (u + v) * SIMDSQRT12, (u - v) * SIMDSQRT12}) {
            across = std::min(across, thickness(*convex, direction));
        }
    }
    const double along = 0.5 * (thickness(a, normal) + thickness(b, normal));
    return 0.75 * std::min(along, across);
}

// Where two convex shapes moved by `move0` and `move1` meet, or that they touch where they
// stand (with the normal they touch on, where their cores do not overlap). Each step closes the
// gap along its normal as it stands by the part of the moves along that normal: the gap is the
// distance of a convex set (of the differences of their points) from a point moving along a
// line, convex along it, so the steps approach the meeting from before it and never pass it.
MeetingFound meetOnTheWay(const ConvexPart& a, const btVector3& move0, const ConvexPart& b,
                          const btVector3& move1, PairMeeting& meeting)
{
    // Farther apart than they move towards each other, they cannot meet.
    const btVector3 closing = move0 - move1;
    const double reach = closing.length();
    ShapeGap gap;
    if (!gapOf(a, btVector3(0, 0, 0), b, btVector3(0, 0, 0), reach, gap)) {
        meeting = {0.0, btVector3(0, 0, 0), 0.0};
        return MeetingFound::inTouch;
    }
    if (gap.distance <= touchingGap) {
        meeting = {0.0, gap.normal, 0.0};
        return MeetingFound::inTouch;
    }
    double share = 0.0;
    for (int i = 0; i < searchSteps; ++i) {
        const double along = -closing.dot(gap.normal);
        if (!(along > 0.0)) {
            return MeetingFound::apart;
        }
        const double next = share + gap.distance / along;
        if (!(next <= 1.0)) {
            return MeetingFound::apart;
        }
        ShapeGap there;
        if (!gapOf(a, next * move0, b, next * move1, reach, there)) {
            // Rounding took the step into the shapes: they meet where it started.
            break;
        }
        share = next;
        gap = there;
        if (gap.distance <= touchingGap) {
            break;
        }
    }
    meeting = {share, gap.normal, deepestOn(a, b, gap.normal)};
    return MeetingFound::met;
}

} // namespace

MeetingFound meetingOf(const btCollisionObject* body0, const btVector3& move0,
                       const btCollisionObject* body1, const btVector3& move1, PairMeeting& meeting)
{
    MeetingFound met = MeetingFound::apart;
    meeting.share = 2.0;
    const int count0 = shapeCount(body0);
    const int count1 = shapeCount(body1);
    for (int i = 0; i < count0; ++i) {
        ConvexPart a;
        if (!convexOf(body0, i, a)) {
            continue;
        }
        for (int j = 0; j < count1; ++j) {
            ConvexPart b;
            if (!convexOf(body1, j, b) || !mayMeet(a, move0, b, move1) ||
                (gCompoundCompoundChildShapePairCallback &&
                 !gCompoundCompoundChildShapePairCallback(a.shape, b.shape))) {
                continue;
            }
            PairMeeting found;
            switch (meetOnTheWay(a, move0, b, move1, found)) {
            case MeetingFound::inTouch:
                meeting = found;
                return MeetingFound::inTouch;
            case MeetingFound::met:
                if (found.share < meeting.share) {
                    meeting = found;
                    met = MeetingFound::met;
                }
                break;
            case MeetingFound::apart:
                break;
            }
        }
    }
    return met;
}

} // namespace kvoBullet
