#include "kvoBullet/collision/LineContact.h"

#include "kvoBullet/collision/ContactShapes.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace kvoBullet {

void holdLineContact(btPersistentManifold& manifold)
{
    if (manifold.getNumContacts() == 0) {
        return;
    }
    const btManifoldPoint& found = manifold.getContactPoint(0);
    // Two sides neither of which is round (boxes, hulls) hold no line: placing their leaves in
    // the world is left out.
    const auto ball = [](const btCollisionShape* shape) {
        return shape && shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
    };
    const btCollisionShape* shape0 = leafShape(manifold.getBody0(), found.m_index0);
    const btCollisionShape* shape1 = leafShape(manifold.getBody1(), found.m_index1);
    if (!isRound(shape0) && !isRound(shape1) && !ball(shape0) && !ball(shape1)) {
        return;
    }
    Leaf leaf0;
    Leaf leaf1;
    if (!foundOn(manifold, leaf0, leaf1)) {
        return;
    }
    // A ball touches at one point, as a capsule of no height.
    const auto roundOrBall = [&ball](const Leaf& leaf, Round& round) {
        if (ball(leaf.shape)) {
            round = {leaf.place.getOrigin(), leaf.place.getBasis().getColumn(2), 0.0, 0.0,
                     static_cast<const btSphereShape*>(leaf.shape)->getRadius()};
            return true;
        }
        return roundOf(leaf, round);
    };
    Round round;
    const bool roundFirst = roundOrBall(leaf0, round);
    if (!(roundFirst || roundOrBall(leaf1, round))) {
        return;
    }
    const Leaf& flatLeaf = roundFirst ? leaf1 : leaf0;
    // The solver meets a ball on a box as it is; on a hull, around the margin it keeps.
    if (ball(roundFirst ? leaf0.shape : leaf1.shape) &&
        flatLeaf.shape->getShapeType() != CONVEX_HULL_SHAPE_PROXYTYPE) {
        return;
    }
    // The normal on the second body points from it to the first.
    const btVector3 fromFlat = roundFirst ? found.m_normalWorldOnB : -found.m_normalWorldOnB;
    const btMatrix3x3& basis = flatLeaf.place.getBasis();
    std::array<FaceEdge, 4> boxEdges;
    FlatFace flatFace;
    if (!faceFacing(flatLeaf.shape, basis.transpose() * fromFlat, boxEdges, flatFace)) {
        return;
    }
    // The face's outward normal, and how far out of the shape's origin its surface lies: a box's
    // face its margin out of the flat part it is given by, a hull's at its points (the margin the
    // solver keeps around a hull lifted a cylinder or a capsule lying on its face by it, 0.1 mm,
    // in its first steps while it read no speed).
    const btVector3 normal = basis * flatFace.normal;
    const double face =
        flatFace.offset +
        (flatLeaf.shape->getShapeType() == BOX_SHAPE_PROXYTYPE ? flatLeaf.shape->getMargin() : 0.0);
    const double along = -normal.dot(round.axis);
    btVector3 lowest = round.centre - normal * round.margin;
    if (round.coreRadius > 0.0) {
        if (std::abs(along) > lyingAlong) {
            return;
        }
        lowest += (-normal - round.axis * along).normalized() * round.coreRadius;
    }
    // The line in the shape's frame, cut to the flat part of the face.
    const btVector3 start = flatLeaf.place.invXform(lowest - round.axis * round.halfLength);
    const btVector3 end = flatLeaf.place.invXform(lowest + round.axis * round.halfLength);
    double first = 0.0;
    double last = 1.0;
    for (const FaceEdge& edge : flatFace.edges) {
        const double inside = edge.inward.dot(start) - edge.offset;
        const double run = edge.inward.dot(end - start);
        if (std::abs(run) < SIMD_EPSILON) {
            if (inside < 0.0) {
                return;
            }
            continue;
        }
        const double cut = -inside / run;
        if (run > 0.0) {
            first = std::max(first, cut);
        } else {
            last = std::min(last, cut);
        }
    }
    if (first > last) {
        return;
    }
    btManifoldPoint ends[2];
    int from[2] = {-1, -1};
    int count = 0;
    const btTransform& place0 = manifold.getBody0()->getWorldTransform();
    const btTransform& place1 = manifold.getBody1()->getWorldTransform();
    for (const double t : {first, last}) {
        const btVector3 at = start + (end - start) * t;
        const double distance = flatFace.normal.dot(at) - face;
        // A line cut to a point (or a capsule of no height) touches at that point once.
        if (distance > manifold.getContactBreakingThreshold() ||
            (count == 1 && 2.0 * round.halfLength * (last - first) < SIMD_EPSILON)) {
            continue;
        }
        const btVector3 onRound = flatLeaf.place(at);
        const btVector3 onBox = onRound - normal * distance;
        const btVector3 onA = roundFirst ? onRound : onBox;
        const btVector3 onB = roundFirst ? onBox : onRound;
        from[count] = nearestPoint(manifold, onA);
        btManifoldPoint& point = ends[count++];
        point = manifold.getContactPoint(from[count - 1]);
        point.m_positionWorldOnA = onA;
        point.m_positionWorldOnB = onB;
        point.m_localPointA = place0.invXform(onA);
        point.m_localPointB = place1.invXform(onB);
        point.m_normalWorldOnB = roundFirst ? normal : -normal;
        point.setDistance(distance);
    }
    replacePoints(manifold, ends, from, count);
}

} // namespace kvoBullet
