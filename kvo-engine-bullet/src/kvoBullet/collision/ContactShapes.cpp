/*
 * Reads Bullet's collision shapes for contact generation and writes the resulting points back into
 * a manifold. leafOf and foundOn turn a contact's child index into a Leaf, a shape with its world
 * placement, which middleOf, roundOf and facingSide then measure. facingSide gives either a
 * polygon, which cutToOutline can clip, or loose points, which withinOutline can test one by one.
 * Outlines from faceFacing are in the shape's own frame, so points must be brought into that frame
 * before either test. replacePoints comes last, since it overwrites the found points that the
 * earlier steps read.
 */
#include "kvoBullet/collision/ContactShapes.h"

#include "kvoBullet/collision/FacedHull.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kvoBullet {

// chooseFour trims its candidates to the header's own constant, so that must equal the solver's
// capacity for the chosen points to fit.
static_assert(manifoldPoints == MANIFOLD_CACHE_SIZE);

// The child index counts only for a compound; a plain body gives its shape whatever the index.
// Only one level is opened, so a compound nested in a compound comes back as it is.
const btCollisionShape* leafShape(const btCollisionObject* body, int child)
{
    const btCollisionShape* shape = body->getCollisionShape();
    if (!shape->isCompound()) {
        return shape;
    }
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    if (child < 0 || child >= compound->getNumChildShapes()) {
        return nullptr;
    }
    return compound->getChildShape(child);
}

// On false the leaf is left untouched.
bool leafOf(const btCollisionObject* body, int child, Leaf& leaf)
{
    const btCollisionShape* shape = leafShape(body, child);
    if (!shape) {
        return false;
    }
    leaf = {shape, body->getWorldTransform()};
    if (body->getCollisionShape()->isCompound()) {
        // The child's transform applies first, then the body's: with no rotation, a child at x = 2
        // in a body at x = 10 stands at x = 12.
        leaf.place = leaf.place * static_cast<const btCompoundShape*>(body->getCollisionShape())
                                      ->getChildTransform(child);
    }
    return true;
}

btVector3 middleOf(const Leaf& convex)
{
    if (convex.shape->getShapeType() != CONVEX_HULL_SHAPE_PROXYTYPE) {
        return convex.place.getOrigin();
    }
    const auto* hull = static_cast<const btConvexHullShape*>(convex.shape);
    const btVector3* points = hull->getUnscaledPoints();
    btVector3 sum(0, 0, 0);
    for (int i = 0; i < hull->getNumPoints(); ++i) {
        sum += points[i];
    }
    // A hull without points divides by one instead of zero and so gives its origin. The scaling is
    // applied once, to the sum: points at x = 0 and 4 with a scale of 2 give 4 * 2 / 2 = 4.
    const int count = std::max(1, hull->getNumPoints());
    return convex.place(sum * hull->getLocalScaling() / count);
}

// Accepts null, so leafShape's result can be passed straight in. The types listed here must stay
// the same as those roundOf handles.
bool isRound(const btCollisionShape* shape)
{
    return shape && (shape->getShapeType() == CYLINDER_SHAPE_PROXYTYPE ||
                     shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE);
}

bool foundOn(const btPersistentManifold& manifold, Leaf& leaf0, Leaf& leaf1)
{
    if (manifold.getNumContacts() == 0) {
        return false;
    }
    const btManifoldPoint& found = manifold.getContactPoint(0);
    // leaf0 may already be filled when the second lookup fails, so neither leaf counts unless this
    // returns true.
    return leafOf(manifold.getBody0(), found.m_index0, leaf0) &&
           leafOf(manifold.getBody1(), found.m_index1, leaf1);
}

bool roundOf(const Leaf& leaf, Round& round)
{
    const btMatrix3x3& basis = leaf.place.getBasis();
    switch (leaf.shape->getShapeType()) {
    case CYLINDER_SHAPE_PROXYTYPE: {
        const auto* cylinder = static_cast<const btCylinderShape*>(leaf.shape);
        const int up = cylinder->getUpAxis();
        const btVector3 core = cylinder->getHalfExtentsWithoutMargin();
        // The core excludes the margin, so full sizes need it added back: radius 0.5 with margin
        // 0.04 gives a core radius of 0.46. Either axis across the cylinder gives the radius; X
        // serves unless X is the cylinder's own axis.
        round = {leaf.place.getOrigin(), basis.getColumn(up), core[up], core[up == 0 ? 1 : 0],
                 cylinder->getMargin()};
        return true;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto* capsule = static_cast<const btCapsuleShape*>(leaf.shape);
        // A capsule's whole radius is its margin. The zero core radius is what facingSide later
        // tells it from a cylinder by.
        round = {leaf.place.getOrigin(), basis.getColumn(capsule->getUpAxis()),
                 capsule->getHalfHeight(), 0.0, capsule->getRadius()};
        return true;
    }
    default:
        return false;
    }
}

namespace {

// How many rim points stand for a cylinder's end.
constexpr int rimPoints = 8;

} // namespace

bool facingSide(const Leaf& convex, const btVector3& normal, FacingSide& side)
{
    side.points.clear();
    side.polygon = true;
    const btMatrix3x3& basis = convex.place.getBasis();
    switch (convex.shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        const btVector3 half =
            static_cast<const btBoxShape*>(convex.shape)->getHalfExtentsWithMargin();
        // The transpose of a rotation is its inverse, so this brings -normal into the box's frame.
        // The largest component picks the face: (0.1, -0.9, 0.3) picks the one at -half along Y.
        const btVector3 down = basis.transpose() * -normal;
        const int k = down.closestAxis();
        const int i = (k + 1) % 3;
        const int j = (k + 2) % 3;
        // This order walks round the face, each corner sharing a side with the next, as
        // cutToOutline needs.
        for (const auto& [u, v] : {std::pair{1, 1}, {1, -1}, {-1, -1}, {-1, 1}}) {
            btVector3 corner;
            corner[k] = down[k] > 0.0 ? half[k] : -half[k];
            corner[i] = u * half[i];
            corner[j] = v * half[j];
            side.points.push_back(convex.place(corner));
        }
        return true;
    }
    case CONVEX_HULL_SHAPE_PROXYTYPE: {
        const auto* hull = static_cast<const btConvexHullShape*>(convex.shape);
        const btVector3* points = hull->getUnscaledPoints();
        // Every point is given, those on the far side too, in no outline order; hence polygon is
        // false.
        for (int i = 0; i < hull->getNumPoints(); ++i) {
            side.points.push_back(convex.place(points[i] * hull->getLocalScaling()));
        }
        side.polygon = false;
        return true;
    }
    case SPHERE_SHAPE_PROXYTYPE:
        // Its one point nearest the face.
        side.points.push_back(convex.place.getOrigin() -
                              normal *
                                  static_cast<const btSphereShape*>(convex.shape)->getRadius());
        side.polygon = false;
        return true;
    default:
        break;
    }
    Round round;
    if (!roundOf(convex, round)) {
        return false;
    }
    // The cosine between the axis and the way towards the face; its sign tells which end faces it.
    const double along = -normal.dot(round.axis);
    if (round.coreRadius > 0.0 && std::abs(along) > lyingAlong) {
        // A cylinder standing on an end: the rim of that end, as sharp as the cylinder is (the
        // solver's own shape rounds it by its margin, which let a tilted cylinder resting on
        // its rim sink by up to that margin).
        const btVector3 end = round.centre + round.axis * ((along > 0.0 ? 1.0 : -1.0) *
                                                           (round.halfLength + round.margin));
        // The part of -normal across the axis, so the rim point at angle zero is the lowest one of
        // a tilted cylinder. With the axis along the normal it vanishes and cannot be normalized,
        // and any direction across the axis will do.
        btVector3 u = -normal - round.axis * along;
        btVector3 v;
        if (u.length2() < 1e-12) {
            btPlaneSpace1(round.axis, u, v);
        } else {
            u.normalize();
            v = round.axis.cross(u);
        }
        const double radius = round.coreRadius + round.margin;
        for (int i = 0; i < rimPoints; ++i) {
            const double angle = 2.0 * std::numbers::pi * i / rimPoints;
            side.points.push_back(end + (u * std::cos(angle) + v * std::sin(angle)) * radius);
        }
        return true;
    }
    // The lowest line of the side: of a capsule's core the margin below it, and a cylinder's at
    // its full radius from end to end, as sharp as the cylinder is. The solver's own cylinder
    // rounds its rims by its margin, and the ends of a line drawn on that rounding let a
    // cylinder tilted onto its rim, its axis off the face's normal by more than lyingAlong,
    // sink into the face by up to 0.41 of the margin (11 mm at a radius of 0.38 m).
    btVector3 lowest = round.centre - normal * round.margin;
    double halfLength = round.halfLength;
    if (round.coreRadius > 0.0) {
        // A cylinder gets here only with |along| at most lyingAlong, so the vector normalized is
        // at least about 0.707 long and never near zero.
        lowest = round.centre +
                 (-normal - round.axis * along).normalized() * (round.coreRadius + round.margin);
        halfLength += round.margin;
    }
    side.points.push_back(lowest - round.axis * halfLength);
    side.points.push_back(lowest + round.axis * halfLength);
    return true;
}

bool faceFacing(const btCollisionShape* shape, const btVector3& direction,
                std::array<FaceEdge, 4>& boxEdges, FlatFace& face)
{
    switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        const auto* box = static_cast<const btBoxShape*>(shape);
        const int k = direction.closestAxis();
        // For a unit direction this component is the cosine to the face's normal, so the direction
        // must come in normalized.
        if (std::abs(direction[k]) < onFace) {
            return false;
        }
        btVector3 normal(0, 0, 0);
        normal[k] = direction[k] > 0.0 ? 1.0 : -1.0;
        const btVector3 flat = box->getHalfExtentsWithoutMargin();
        int count = 0;
        for (const int i : {(k + 1) % 3, (k + 2) % 3}) {
            btVector3 inward(0, 0, 0);
            inward[i] = 1.0;
            // A side keeps points with inward.dot(p) >= offset: for a half extent of 2 the pair
            // means x >= -2 and -x >= -2, so x from -2 to 2.
            boxEdges[count++] = {inward, -flat[i]};
            boxEdges[count++] = {-inward, -flat[i]};
        }
        face = {normal, flat[k], boxEdges};
        return true;
    }
    case CONVEX_HULL_SHAPE_PROXYTYPE:
        // The shape type cannot tell a FacedHull from a plain btConvexHullShape, so every hull
        // that reaches this cast must have been created as a FacedHull.
        return static_cast<const FacedHull*>(shape)->faceFacing(direction, onFace, face);
    default:
        return false;
    }
}

// Each pass clips against one side and swaps the buffers, so the result ends in polygon and
// scratch holds leftovers. A segment is walked there and back, so one cut by a side comes out with
// its crossing point twice.
void cutToOutline(std::vector<btVector3>& polygon, std::span<const FaceEdge> outline,
                  std::vector<btVector3>& scratch)
{
    for (const FaceEdge& edge : outline) {
        if (polygon.empty()) {
            return;
        }
        scratch.clear();
        const std::size_t n = polygon.size();
        for (std::size_t i = 0; i < n; ++i) {
            const btVector3& p = polygon[i];
            const btVector3& q = polygon[(i + 1) % n];
            const double sp = edge.inward.dot(p) - edge.offset;
            const double sq = edge.inward.dot(q) - edge.offset;
            if (sp >= 0.0) {
                scratch.push_back(p);
            }
            if ((sp < 0.0) != (sq < 0.0)) {
                // The signs differ here, so the divisor is not zero. With sp = 1 and sq = -3 the
                // crossing lies 1 / 4 of the way from p to q.
                scratch.push_back(p + (q - p) * (sp / (sp - sq)));
            }
        }
        polygon.swap(scratch);
    }
}

// A point exactly on a side counts as within, and an empty outline admits any point.
bool withinOutline(const btVector3& point, std::span<const FaceEdge> outline)
{
    for (const FaceEdge& edge : outline) {
        if (edge.inward.dot(point) < edge.offset) {
            return false;
        }
    }
    return true;
}

// An empty manifold also gives 0, so the caller must make sure there is a point. On a tie the
// lower index wins.
int nearestPoint(const btPersistentManifold& manifold, const btVector3& onA)
{
    int best = 0;
    for (int i = 1; i < manifold.getNumContacts(); ++i) {
        if ((manifold.getContactPoint(i).getPositionWorldOnA() - onA).length2() <
            (manifold.getContactPoint(best).getPositionWorldOnA() - onA).length2()) {
            best = i;
        }
    }
    return best;
}

void replacePoints(btPersistentManifold& manifold, btManifoldPoint* points, const int* from,
                   int count)
{
    // Two points taking over one would start the solve from its push twice.
    for (int i = 0; i < count; ++i) {
        if (from[i] < 0) {
            continue;
        }
        const btVector3 kept = manifold.getContactPoint(from[i]).getPositionWorldOnA();
        const double own = (points[i].getPositionWorldOnA() - kept).length2();
        for (int j = 0; j < count; ++j) {
            const double other = (points[j].getPositionWorldOnA() - kept).length2();
            if (j != i && from[j] == from[i] && (other < own || (other == own && j < i))) {
                points[i].m_appliedImpulse = 0.0;
                break;
            }
        }
    }
    // Removing from the back leaves the remaining indices unchanged.
    while (manifold.getNumContacts() > count) {
        manifold.removeContactPoint(manifold.getNumContacts() - 1);
    }
    for (int i = 0; i < count; ++i) {
        if (i < manifold.getNumContacts()) {
            // The whole point is replaced, so anything to be kept from the found one must already
            // be in points[i].
            manifold.getContactPoint(i) = points[i];
        } else {
            // Appends only while the manifold has room, so count must not exceed manifoldPoints.
            manifold.addManifoldPoint(points[i]);
        }
    }
}

} // namespace kvoBullet
