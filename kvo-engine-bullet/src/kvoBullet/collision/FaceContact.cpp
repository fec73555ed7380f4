#include "kvoBullet/collision/FaceContact.h"

#include "kvoBullet/collision/ContactShapes.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace kvoBullet {
namespace {

struct FacePoint {
    // On the other shape, in the world.
    btVector3 at;
    double distance;
    double reached;
};

bool flatShape(const Leaf& leaf)
{
    const int type = leaf.shape->getShapeType();
    return type == BOX_SHAPE_PROXYTYPE || type == CONVEX_HULL_SHAPE_PROXYTYPE;
}

// Whether the solver's shape of `other` rounds the corners of its side facing a face of `flat`
// along `normal` (in the world), which the points of that side then stand for: a cylinder on an
// end, a box on a hull (a box on a box is collided with its corners sharp), a ball on a hull (whose
// margin lifted it by 0.1 mm), and a hull's points on a floor (a face of a body the solver does not
// move, `flatStill`): between moving hulls, such as the links of an arm, the points of the
// library's own are kept, which cost the solve fewer rows.
bool sideStandsFor(const Leaf& flat, bool flatStill, const Leaf& other, const btVector3& normal)
{
    switch (other.shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
        return flat.shape->getShapeType() == CONVEX_HULL_SHAPE_PROXYTYPE;
    case CONVEX_HULL_SHAPE_PROXYTYPE:
        return flatStill;
    case SPHERE_SHAPE_PROXYTYPE:
        return flat.shape->getShapeType() == CONVEX_HULL_SHAPE_PROXYTYPE;
    default: {
        Round round;
        return roundOf(other, round) && round.coreRadius > 0.0 &&
               std::abs(normal.dot(round.axis)) > lyingAlong;
    }
    }
}

// The points of `other`'s side on the face of `flat` that faces along `fromFlat`, within `reach`;
// false where the pair is not one of a face and a side it stands for.
bool facePoints(const Leaf& flat, bool flatStill, const BodyMove& flatMove, const Leaf& other,
                const BodyMove& otherMove, const btVector3& fromFlat, double reach, double alike,
                btVector3& normal, std::vector<FacePoint>& points)
{
    points.clear();
    if (!flatShape(flat)) {
        return false;
    }
    const btMatrix3x3& basis = flat.place.getBasis();
    std::array<FaceEdge, 4> boxEdges;
    FlatFace face;
    if (!faceFacing(flat.shape, basis.transpose() * fromFlat, boxEdges, face)) {
        return false;
    }
    normal = basis * face.normal;
    if (!sideStandsFor(flat, flatStill, other, normal)) {
        return false;
    }
    FacingSide side;
    if (!facingSide(other, normal, side)) {
        return false;
    }
    // The side in the flat shape's frame, cut to the face's outline (its points kept over it).
    std::vector<btVector3> polygon;
    for (const btVector3& at : side.points) {
        polygon.push_back(flat.place.invXform(at));
    }
    if (side.polygon) {
        std::vector<btVector3> scratch;
        cutToOutline(polygon, face.edges, scratch);
    } else {
        std::erase_if(polygon,
                      [&face](const btVector3& at) { return !withinOutline(at, face.edges); });
    }
    // A box's face lies its margin out of the flat part it is given by; a hull's is its points'.
    const double surface =
        face.offset +
        (flat.shape->getShapeType() == BOX_SHAPE_PROXYTYPE ? flat.shape->getMargin() : 0.0);
    for (const btVector3& at : polygon) {
        const double distance = face.normal.dot(at) - surface;
        if (distance <= reach) {
            const btVector3 onOther = flat.place(at);
            points.push_back({onOther, distance,
                              reachedBy(otherMove, onOther, flatMove, onOther - normal * distance,
                                        normal, distance)});
        }
    }
    chooseFour(points, alike);
    return true;
}

// The margin by which the solver's shape rounds `shape`'s corners that face `other`.
double roundedAgainst(const btCollisionShape* shape, const btCollisionShape* other)
{
    const int type = shape->getShapeType();
    const int against = other->getShapeType();
    const bool rounded =
        (type == BOX_SHAPE_PROXYTYPE && against == CONVEX_HULL_SHAPE_PROXYTYPE) ||
        (type == CYLINDER_SHAPE_PROXYTYPE &&
         (against == BOX_SHAPE_PROXYTYPE || against == CONVEX_HULL_SHAPE_PROXYTYPE));
    return rounded ? shape->getMargin() : 0.0;
}

} // namespace

double roundedOff(const btCollisionObject* body0, const btCollisionObject* body1)
{
    // The shapes of a body's group, or its shape alone.
    const auto forEachShape = [](const btCollisionShape* shape, const auto& visit) {
        if (!shape->isCompound()) {
            visit(shape);
            return;
        }
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
            visit(compound->getChildShape(i));
        }
    };
    double most = 0.0;
    forEachShape(body0->getCollisionShape(), [&](const btCollisionShape* shape0) {
        forEachShape(body1->getCollisionShape(), [&](const btCollisionShape* shape1) {
            most = std::max({most, roundedAgainst(shape0, shape1), roundedAgainst(shape1, shape0)});
        });
    });
    return most;
}

void holdFaceContact(btPersistentManifold& manifold, const PairMoves& moves)
{
    Leaf leaf0;
    Leaf leaf1;
    if (!foundOn(manifold, leaf0, leaf1)) {
        return;
    }
    const btManifoldPoint& found = manifold.getContactPoint(0);
    // The face is looked for first on the body that does not move (or the larger one), where a
    // floor's face is: a hull landing flat on a hull floor faces it with a face of its own too,
    // whose outline the floor's corners lie far outside.
    const auto still = [](const btCollisionObject* body) {
        return body->isStaticOrKinematicObject();
    };
    bool preferred = still(manifold.getBody0()) && !still(manifold.getBody1());
    if (still(manifold.getBody0()) == still(manifold.getBody1())) {
        preferred = leaf0.shape->getAngularMotionDisc() > leaf1.shape->getAngularMotionDisc();
    }
    std::vector<FacePoint> points;
    btVector3 normal;
    bool flatIsFirst = preferred;
    for (const bool first : {preferred, !preferred}) {
        // The normal on the second body points from it to the first.
        const btVector3 fromFlat = first ? -found.m_normalWorldOnB : found.m_normalWorldOnB;
        if (facePoints(first ? leaf0 : leaf1,
                       still(first ? manifold.getBody0() : manifold.getBody1()),
                       first ? moves.body0 : moves.body1, first ? leaf1 : leaf0,
                       first ? moves.body1 : moves.body0, fromFlat,
                       manifold.getContactBreakingThreshold(), moves.alike, normal, points) &&
            !points.empty()) {
            flatIsFirst = first;
            break;
        }
    }
    if (points.empty()) {
        return;
    }
    btManifoldPoint made[manifoldPoints];
    int from[manifoldPoints];
    const btTransform& place0 = manifold.getBody0()->getWorldTransform();
    const btTransform& place1 = manifold.getBody1()->getWorldTransform();
    const int count = static_cast<int>(points.size());
    for (int i = 0; i < count; ++i) {
        const btVector3 onOther = points[i].at;
        const btVector3 onFlat = onOther - normal * points[i].distance;
        const btVector3 onA = flatIsFirst ? onFlat : onOther;
        const btVector3 onB = flatIsFirst ? onOther : onFlat;
        from[i] = nearestPoint(manifold, onA);
        btManifoldPoint& point = made[i];
        point = manifold.getContactPoint(from[i]);
        point.m_positionWorldOnA = onA;
        point.m_positionWorldOnB = onB;
        point.m_localPointA = place0.invXform(onA);
        point.m_localPointB = place1.invXform(onB);
        point.m_normalWorldOnB = flatIsFirst ? -normal : normal;
        point.setDistance(points[i].distance);
    }
    replacePoints(manifold, made, from, count);
}

} // namespace kvoBullet
