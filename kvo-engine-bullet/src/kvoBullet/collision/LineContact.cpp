#include "kvoBullet/collision/LineContact.h"

#include "kvoBullet/collision/ContactShapes.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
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
    if (!isRound(leafShape(manifold.getBody0(), found.m_index0)) &&
        !isRound(leafShape(manifold.getBody1(), found.m_index1))) {
        return;
    }
    Leaf leaf0;
    Leaf leaf1;
    if (!foundOn(manifold, leaf0, leaf1)) {
        return;
    }
    const bool roundFirst = isRound(leaf0.shape);
    const Leaf& flatLeaf = roundFirst ? leaf1 : leaf0;
    // The normal on the second body points from it to the first.
    const btVector3 fromFlat = roundFirst ? found.m_normalWorldOnB : -found.m_normalWorldOnB;
    const btMatrix3x3& basis = flatLeaf.place.getBasis();
    std::array<FaceEdge, 4> boxEdges;
    FlatFace flatFace;
    if (!faceFacing(flatLeaf.shape, basis.transpose() * fromFlat, boxEdges, flatFace)) {
        return;
    }
    // The face's outward normal, and how far out of the shape's origin its surface lies: a box's
    // its margin out of the flat part it is given by, a hull's where its points are (the margin
    // the solver keeps around a hull lifted a cylinder lying on it by that margin, 0.1 mm).
    const btVector3 normal = basis * flatFace.normal;
    const double face =
        flatFace.offset +
        (flatLeaf.shape->getShapeType() == BOX_SHAPE_PROXYTYPE ? flatLeaf.shape->getMargin() : 0.0);
    // A cylinder standing on an end faces the face with its rim (FaceContact.h).
    FacingSide side;
    if (!facingSide(roundFirst ? leaf0 : leaf1, normal, side) || side.points.size() != 2) {
        return;
    }
    // The line in the shape's frame, cut to the flat part of the face.
    const btVector3 start = flatLeaf.place.invXform(side.points[0]);
    const btVector3 end = flatLeaf.place.invXform(side.points[1]);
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
            (count == 1 && (end - start).length() * (last - first) < SIMD_EPSILON)) {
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
