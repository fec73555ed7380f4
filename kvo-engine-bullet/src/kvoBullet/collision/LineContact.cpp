#include "kvoBullet/collision/LineContact.h"

#include "kvoBullet/collision/ContactShapes.h"
#include "kvoBullet/collision/ShapeGap.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace kvoBullet {
namespace {

// The corners of a box or hull within this share of a round shape's radius of the one farthest
// along the normal of its contact make the edge the round shape leans on.
constexpr double edgeAlike = 1e-3;

// The line along which a round shape reaches a box or hull, in the frame of the box or hull:
// from `start` to `end`, measured against a plane (its outward normal and where it lies along
// it), the share of it from `first` to `last` held.
struct HeldLine {
    btVector3 start;
    btVector3 end;
    btVector3 normal;
    double offset;
    double first;
    double last;
};

// The line cut where the flat part of the face ends; false where none of it lies over that part.
bool onFlatPart(const FlatFace& face, HeldLine& line)
{
    line.first = 0.0;
    line.last = 1.0;
    for (const FaceEdge& edge : face.edges) {
        const double inside = edge.inward.dot(line.start) - edge.offset;
        const double run = edge.inward.dot(line.end - line.start);
        if (std::abs(run) < SIMD_EPSILON) {
            if (inside < 0.0) {
                return false;
            }
            continue;
        }
        const double cut = -inside / run;
        if (run > 0.0) {
            line.first = std::max(line.first, cut);
        } else {
            line.last = std::min(line.last, cut);
        }
    }
    return line.first <= line.last;
}

// The line against the edge or the corner of a box or hull that reaches farthest along the
// line's normal: the plane across the normal through it, over the share of the line alongside
// it. Of the shape's corners (a box's without its margin, which rounds its edges), those within
// `alike` of the farthest make the edge.
void alongEdge(const btCollisionShape* shape, double alike, HeldLine& line)
{
    std::array<btVector3, 8> boxCorners;
    const btVector3* corners = boxCorners.data();
    int count = 0;
    double margin = 0.0;
    btVector3 scale(1, 1, 1);
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithoutMargin();
        for (; count < 8; ++count) {
            boxCorners[count] =
                btVector3(count & 1 ? half.x() : -half.x(), count & 2 ? half.y() : -half.y(),
                          count & 4 ? half.z() : -half.z());
        }
        margin = shape->getMargin();
    } else {
        const auto* hull = static_cast<const btConvexHullShape*>(shape);
        corners = hull->getUnscaledPoints();
        count = hull->getNumPoints();
        scale = hull->getLocalScaling();
    }
    double farthest = -SIMD_INFINITY;
    for (int i = 0; i < count; ++i) {
        farthest = std::max(farthest, double(line.normal.dot(corners[i] * scale)));
    }
    const btVector3 run = line.end - line.start;
    double first = 1.0;
    double last = 0.0;
    for (int i = 0; i < count; ++i) {
        const btVector3 corner = corners[i] * scale;
        if (line.normal.dot(corner) < farthest - alike) {
            continue;
        }
        const double along =
            run.length2() > 0.0 ? run.dot(corner - line.start) / run.length2() : 0.0;
        first = std::min(first, along);
        last = std::max(last, along);
    }
    line.offset = farthest + margin;
    line.first = std::clamp(first, 0.0, 1.0);
    line.last = std::clamp(last, 0.0, 1.0);
}

// Whether a shape rolls on a box or hull along a line (a cylinder, a capsule) or at a point (a
// ball).
bool rolls(const btCollisionShape* shape)
{
    return isRound(shape) || (shape && shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE);
}

// What lineOn finds.
enum class LineFound { held, unheld, rim };

// The line of the round shape facing the box or hull across `fromFlat` (in the world, from the
// box or hull towards the round shape): on the face facing that way, cut to its flat part, or,
// where `edgeToo` and no face holds it, across the edge or the corner that reaches farthest
// that way. A cylinder facing it with an end's rim holds no line (FaceContact.h).
LineFound lineOn(const Leaf& flat, const Leaf& round, const btVector3& fromFlat, bool edgeToo,
                 HeldLine& line)
{
    const btMatrix3x3& basis = flat.place.getBasis();
    std::array<FaceEdge, 4> boxEdges;
    FlatFace face;
    FacingSide side;
    // A ball's line is its one point.
    const auto lineFacing = [&](const btVector3& normal) {
        if (!facingSide(round, basis * normal, side) || side.points.size() > 2) {
            return false;
        }
        line.start = flat.place.invXform(side.points.front());
        line.end = flat.place.invXform(side.points.back());
        line.normal = normal;
        return true;
    };
    if (faceFacing(flat.shape, basis.transpose() * fromFlat, boxEdges, face)) {
        // A box's face lies its margin out of the flat part it is given by, a hull's where its
        // points are (the margin the solver keeps around a hull lifted a cylinder lying on it by
        // that margin, 0.1 mm).
        line.offset =
            face.offset +
            (flat.shape->getShapeType() == BOX_SHAPE_PROXYTYPE ? flat.shape->getMargin() : 0.0);
        if (!lineFacing(face.normal)) {
            return LineFound::rim;
        }
        if (onFlatPart(face, line)) {
            return LineFound::held;
        }
    }
    if (!edgeToo) {
        return LineFound::unheld;
    }
    if (!lineFacing(basis.transpose() * fromFlat)) {
        return LineFound::rim;
    }
    Round shape;
    const double radius = roundOf(round, shape)
                              ? shape.coreRadius + shape.margin
                              : static_cast<const btSphereShape*>(round.shape)->getRadius();
    alongEdge(flat.shape, edgeAlike * radius, line);
    return LineFound::held;
}

} // namespace

void holdLineContact(btPersistentManifold& manifold, bool met)
{
    if (manifold.getNumContacts() == 0) {
        return;
    }
    const btManifoldPoint& found = manifold.getContactPoint(0);
    // Two sides neither of which rolls (boxes, hulls) hold no line: placing their leaves in the
    // world is left out.
    if (!rolls(leafShape(manifold.getBody0(), found.m_index0)) &&
        !rolls(leafShape(manifold.getBody1(), found.m_index1))) {
        return;
    }
    Leaf leaf0;
    Leaf leaf1;
    if (!foundOn(manifold, leaf0, leaf1)) {
        return;
    }
    const bool roundFirst = rolls(leaf0.shape);
    const Leaf& flatLeaf = roundFirst ? leaf1 : leaf0;
    const Leaf& roundLeaf = roundFirst ? leaf0 : leaf1;
    if (flatLeaf.shape->getShapeType() != BOX_SHAPE_PROXYTYPE &&
        flatLeaf.shape->getShapeType() != CONVEX_HULL_SHAPE_PROXYTYPE) {
        return;
    }
    // The normal on the second body points from it to the first.
    const btVector3 fromFlat = roundFirst ? found.m_normalWorldOnB : -found.m_normalWorldOnB;
    HeldLine line;
    const LineFound onFound = lineOn(flatLeaf, roundLeaf, fromFlat, false, line);
    // A ball found on a face touches it at the point found (on a hull without the hull's
    // margin: FaceContact.h).
    const bool ball = !isRound(roundLeaf.shape);
    if (onFound == LineFound::rim || (ball && onFound == LineFound::held)) {
        return;
    }
    if (onFound == LineFound::unheld) {
        // Found ahead on an edge or a corner, or on a face the round shape is off where the bodies
        // stand, the contact of a pair that does not meet on its way (a body resting, rolling or
        // sliding on a box or hull that does not move) is measured from where they stand: on the
        // face the round shape still lies on, or across the edge it leans on. Measured from the
        // plane through the point found ahead, a cylinder sliding over a hull's edge at 4.3 m/s,
        // still on its face, was 41 mm into that plane, and the push out threw it up 0.15 m. A pair
        // that meets keeps the points found where it meets: measured from where they stood a step
        // before, a ball striking a cube's edge at 1 ms turned it 7% too fast. So does a round
        // shape on a box or hull that moves (in a pile, measured where they stood, a hull among
        // cylinders and balls was driven through the floor at 60 Hz).
        const btCollisionObject* flatBody = roundFirst ? manifold.getBody1() : manifold.getBody0();
        if (met || !flatBody->isStaticObject()) {
            return;
        }
        ShapeGap gap;
        if (!gapOf({static_cast<const btConvexShape*>(roundLeaf.shape), roundLeaf.place},
                   btVector3(0, 0, 0),
                   {static_cast<const btConvexShape*>(flatLeaf.shape), flatLeaf.place},
                   btVector3(0, 0, 0), manifold.getContactBreakingThreshold(), gap) ||
            lineOn(flatLeaf, roundLeaf, gap.normal, true, line) != LineFound::held) {
            return;
        }
    }
    const btVector3& start = line.start;
    const btVector3& end = line.end;
    const btVector3 normal = flatLeaf.place.getBasis() * line.normal;
    const double first = line.first;
    const double last = line.last;
    btManifoldPoint ends[2];
    int from[2] = {-1, -1};
    int count = 0;
    const btTransform& place0 = manifold.getBody0()->getWorldTransform();
    const btTransform& place1 = manifold.getBody1()->getWorldTransform();
    for (const double t : {first, last}) {
        const btVector3 at = start + (end - start) * t;
        const double distance = line.normal.dot(at) - line.offset;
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
