/*
 * Builds the contact points between a body of convex shapes and a body holding concave meshes.
 * holdMeshContact pairs the leaves of the two bodies, and collect works in the mesh's frame, where
 * it matches the triangles near a convex leaf with the side the leaf turns to them and adds the
 * resulting candidates, in world terms, to one list. choose then thins the list to what a manifold
 * can hold. The chosen points start as copies of the manifold's nearest old points, so the old
 * ones must stay in place until all new ones are built. MeshCollision owns such a manifold from
 * its constructor to its destructor.
 */
#include "MeshContact.h"

#include "ContactShapes.h"

#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConcaveShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <cmath>
#include <new>
#include <numbers>
#include <vector>

namespace kvoBullet {
namespace {

// How many rim points stand for a cylinder's end.
constexpr int rimPoints = 8;

// Corners in the mesh's own frame, in the order the mesh gives them. The part and index are
// carried unchanged into the contact point and the material callback.
struct Triangle {
    btVector3 corners[3];
    int part;
    int index;
};

// Collects triangles into a vector owned by the caller, which must outlive this object.
class Gather : public btTriangleCallback {
public:
    explicit Gather(std::vector<Triangle>& triangles)
        : m_triangles(triangles)
    {}

    void processTriangle(btVector3* corners, int part, int index) override
    {
        // The corners are copied because the pointer belongs to the mesh and is good only during
        // this call.
        m_triangles.push_back({{corners[0], corners[1], corners[2]}, part, index});
    }

private:
    std::vector<Triangle>& m_triangles;
};

// The points of a convex shape on its side facing along -normal (all in the mesh's frame): a
// polygon (a segment for a line) to be cut to a triangle, or points each kept where it lies over
// it.
struct Side {
    std::vector<btVector3> points;
    // False for a hull, whose points come in no order round a face and so cannot be cut as a
    // polygon.
    bool polygon = true;
};

// Expects a unit normal pointing from the triangle towards the shape. Returns false, with no
// points, for a shape that is neither box nor hull and that roundOf does not take. Spheres never
// get here, as collect deals with them first.
bool sideOf(const Leaf& convex, const btVector3& normal, Side& side)
{
    side.points.clear();
    side.polygon = true;
    const btMatrix3x3& basis = convex.place.getBasis();
    switch (convex.shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        const btVector3 half =
            static_cast<const btBoxShape*>(convex.shape)->getHalfExtentsWithMargin();
        // The transpose undoes the rotation, giving the direction to the triangle in the box's
        // frame. Its largest component picks the face: (0.1, -0.9, 0.4) gives k = 1, so the face
        // at -half[1], with i = 2 and j = 0 spanning it.
        const btVector3 down = basis.transpose() * -normal;
        const int k = down.closestAxis();
        const int i = (k + 1) % 3;
        const int j = (k + 2) % 3;
        // The signs go round the face, so neighbours in the list share an edge. cut relies on that
        // order; a crossed order would fold the polygon over itself.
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
        // Every point of the hull goes in, also those on its far side; collect drops the ones
        // beyond its reach. The margin is applied along the normal, not outwards from each point.
        for (int i = 0; i < hull->getNumPoints(); ++i) {
            side.points.push_back(convex.place(points[i] * hull->getLocalScaling()) -
                                  normal * hull->getMargin());
        }
        side.polygon = false;
        return true;
    }
    default:
        break;
    }
    Round round;
    if (!roundOf(convex, round)) {
        return false;
    }
    // The cosine of the angle between the axis and the direction to the triangle: near 1 or -1 the
    // shape stands on an end, and the sign says which; near 0 it lies on its side.
    const double along = -normal.dot(round.axis);
    if (round.coreRadius > 0.0 && std::abs(along) > lyingAlong) {
        // A cylinder standing on an end: the rim of that end, each point of its core's rim
        // grown by the margin towards the triangle (grown along the axis, the rim of a tilted
        // cylinder stood above its surface by up to 0.29 of the margin, and the cylinder sank
        // into the mesh by that as it tipped over its rim and was pushed out as it passed 45°).
        const btVector3 end = round.centre - normal * round.margin +
                              round.axis * ((along > 0.0 ? 1.0 : -1.0) * round.halfLength);
        // The part of the direction to the triangle that lies across the axis, so the first rim
        // point is the lowest one of a tilted cylinder. Standing upright, this part shrinks to
        // nothing and cannot be normalised, and then any two directions across the axis will do.
        btVector3 u = -normal - round.axis * along;
        btVector3 v;
        if (u.length2() < 1e-12) {
            btPlaneSpace1(round.axis, u, v);
        } else {
            u.normalize();
            v = round.axis.cross(u);
        }
        // Eight points, 45° apart and in order, so cut can take them as a polygon. Between two of
        // them the polygon's edge runs inside the true rim, at its middle by cos 22.5°, or 0.92 of
        // the radius.
        for (int i = 0; i < rimPoints; ++i) {
            const double angle = 2.0 * std::numbers::pi * i / rimPoints;
            side.points.push_back(end +
                                  (u * std::cos(angle) + v * std::sin(angle)) * round.coreRadius);
        }
        return true;
    }
    // The lowest line of the side (of a capsule, of its core), the margin below it.
    btVector3 lowest = round.centre - normal * round.margin;
    // A cylinder's core has a radius of its own, so its lowest line lies that far from the axis,
    // measured across the axis towards the triangle.
    if (round.coreRadius > 0.0) {
        lowest += (-normal - round.axis * along).normalized() * round.coreRadius;
    }
    // Exactly two points mark the side as a line, which collect checks for before calling
    // keepEnds.
    side.points.push_back(lowest - round.axis * round.halfLength);
    side.points.push_back(lowest + round.axis * round.halfLength);
    return true;
}

// A point on a convex shape (in the mesh's frame) facing a triangle along its normal, at its
// distance, with the children of the two bodies' groups it lies on.
struct Candidate {
    // In the mesh's frame while collect gathers, in the world's once it has handed the candidate
    // on.
    btVector3 at;
    // Of unit length, from the mesh towards the convex shape.
    btVector3 normal;
    // Negative where the shape reaches through the triangle, so the smallest distance is the
    // deepest point.
    double distance;
    int part;
    int index;
    int convexChild;
    int meshChild;
};

// The point of a triangle nearest the given one.
btVector3 nearestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b,
                            const btVector3& c)
{
    // Tries the corners and edges in turn and takes the inside only when none of them claims the
    // point. The d values are the point's offsets from each corner, projected on ab and ac. With a
    // = (0,0,0), b = (1,0,0), c = (0,1,0) and p = (0.5,-1,0), d1 = 0.5, d3 = -0.5 and vc = -1, so
    // the edge ab answers with (0.5,0,0).
    const btVector3 ab = b - a;
    const btVector3 ac = c - a;
    const btVector3 ap = p - a;
    const double d1 = ab.dot(ap);
    const double d2 = ac.dot(ap);
    if (d1 <= 0.0 && d2 <= 0.0) {
        return a;
    }
    const btVector3 bp = p - b;
    const double d3 = ab.dot(bp);
    const double d4 = ac.dot(bp);
    if (d3 >= 0.0 && d4 <= d3) {
        return b;
    }
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) {
        // d1 - d3 equals the squared length of ab, so it is above zero for the triangles collect
        // lets through.
        return a + ab * (d1 / (d1 - d3));
    }
    const btVector3 cp = p - c;
    const double d5 = ab.dot(cp);
    const double d6 = ac.dot(cp);
    if (d6 >= 0.0 && d5 <= d6) {
        return c;
    }
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) {
        return a + ac * (d2 / (d2 - d6));
    }
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && d4 - d3 >= 0.0 && d5 - d6 >= 0.0) {
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    // va, vb and vc are in proportion to the weights of corners a, b and c; dividing by their sum
    // makes the weights add up to 1.
    const double denominator = 1.0 / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

// The inward normals of a triangle's sides, across its normal.
void sidesOf(const Triangle& triangle, const btVector3& normal, btVector3 inward[3])
{
    for (int e = 0; e < 3; ++e) {
        const btVector3& a = triangle.corners[e];
        const btVector3& b = triangle.corners[(e + 1) % 3];
        inward[e] = normal.cross(b - a).normalized();
        // The normal may have been flipped towards the shape, so the winding does not tell which
        // way is inwards; the corner opposite the side does.
        if (inward[e].dot(triangle.corners[(e + 2) % 3] - a) < 0.0) {
            inward[e] = -inward[e];
        }
    }
}

// The polygon cut to the inner side of each of the triangle's sides in turn.
void cut(std::vector<btVector3>& polygon, const Triangle& triangle, const btVector3 inward[3],
         std::vector<btVector3>& scratch)
{
    // Each pass keeps what lies within one side and hands it to the next, in order. A polygon
    // wholly outside a side ends up empty and stops the loop.
    for (int e = 0; e < 3 && !polygon.empty(); ++e) {
        scratch.clear();
        const btVector3& a = triangle.corners[e];
        const std::size_t n = polygon.size();
        for (std::size_t i = 0; i < n; ++i) {
            const btVector3& p = polygon[i];
            const btVector3& q = polygon[(i + 1) % n];
            const double sp = inward[e].dot(p - a);
            const double sq = inward[e].dot(q - a);
            if (sp >= 0.0) {
                scratch.push_back(p);
            }
            // The edge crosses the side, and the new point divides it by the two distances: with
            // sp = 1 and sq = -3 it lies a quarter of the way to q. The signs differ, so sp - sq
            // is never zero. A segment is walked there and back, which gives its crossing twice;
            // addCandidate merges the two.
            if ((sp < 0.0) != (sq < 0.0)) {
                scratch.push_back(p + (q - p) * (sp / (sp - sq)));
            }
        }
        polygon.swap(scratch);
    }
}

// Adds the candidate unless one already stands where it does across the normal, the deeper kept.
void addCandidate(std::vector<Candidate>& candidates, const Candidate& candidate)
{
    for (Candidate& other : candidates) {
        btVector3 apart = candidate.at - other.at;
        apart -= candidate.normal * apart.dot(candidate.normal);
        // Squared, so points within 1e-7 of each other count as one. This merges points on an edge
        // shared by two triangles, which both of them report.
        if (apart.length2() < 1e-14) {
            if (candidate.distance < other.distance) {
                other = candidate;
            }
            return;
        }
    }
    candidates.push_back(candidate);
}

// Of the candidates along a line on each plane, the two farthest apart along it.
void keepEnds(std::vector<Candidate>& candidates, const btVector3& along)
{
    std::vector<Candidate> ends;
    for (const Candidate& candidate : candidates) {
        // Looked up afresh for every candidate, since push_back may move the elements these point
        // to.
        Candidate* first = nullptr;
        Candidate* last = nullptr;
        for (Candidate& end : ends) {
            // Planes are told apart by their normals alone, which may differ by about 4.5e-5
            // radians and still count as one.
            if (end.normal.dot(candidate.normal) > 1.0 - 1e-9) {
                (first ? last : first) = &end;
            }
        }
        // The direction is not of unit length, which does no harm as the values are only compared.
        // With ends at 0 and 2, a point at 5 replaces the one at 2, and a point at 1 is dropped.
        const double t = along.dot(candidate.at);
        if (!first) {
            ends.push_back(candidate);
        } else if (!last) {
            ends.push_back(candidate);
        } else if (t < std::min(along.dot(first->at), along.dot(last->at))) {
            *(along.dot(first->at) < along.dot(last->at) ? first : last) = candidate;
        } else if (t > std::max(along.dot(first->at), along.dot(last->at))) {
            *(along.dot(first->at) > along.dot(last->at) ? first : last) = candidate;
        }
    }
    candidates.swap(ends);
}

// At most the manifold's four: the deepest, then each the farthest from those chosen.
void choose(std::vector<Candidate>& candidates)
{
    // holdMeshContact's arrays have this size, so it relies on no more candidates coming back.
    const int most = MANIFOLD_CACHE_SIZE;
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
    // Those chosen stand at the front, and the rest compete by the distance to their nearest
    // chosen one. Along a line with the deepest at 0 and others at 1, 4 and 10, the order is 10,
    // then 4 (squared 16 from its nearest, against 1), then 1.
    for (int chosen = 1; chosen < most; ++chosen) {
        std::size_t farthest = chosen;
        // Below any squared distance, so a candidate is found even if all of them coincide with
        // chosen ones.
        double farthestApart = -1.0;
        for (std::size_t i = chosen; i < candidates.size(); ++i) {
            double apart = SIMD_INFINITY;
            for (int j = 0; j < chosen; ++j) {
                apart = std::min(apart, double((candidates[i].at - candidates[j].at).length2()));
            }
            if (apart > farthestApart) {
                farthestApart = apart;
                farthest = i;
            }
        }
        std::swap(candidates[chosen], candidates[farthest]);
    }
    candidates.resize(most);
}

} // namespace

// Looks one level into a compound, as forEachLeaf does; a compound inside a compound does not
// count as concave.
bool holdsConcave(const btCollisionObject* body)
{
    const btCollisionShape* shape = body->getCollisionShape();
    if (!shape->isCompound()) {
        return shape->isConcave();
    }
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        if (compound->getChildShape(i)->isConcave()) {
            return true;
        }
    }
    return false;
}

MeshCollision::MeshCollision(btDispatcher* dispatcher, const btCollisionObject* body0,
                             const btCollisionObject* body1)
    : m_manifold(dispatcher->getNewManifold(body0, body1))
{
    // The destructor returns the manifold through this dispatcher, which must therefore outlive
    // the object.
    m_dispatcher = dispatcher;
}

MeshCollision::~MeshCollision()
{
    if (m_manifold) {
        m_dispatcher->releaseManifold(m_manifold);
    }
}

// The memory comes from the dispatcher, so the algorithm is to be ended by its destructor and the
// dispatcher's freeCollisionAlgorithm, not by delete.
btCollisionAlgorithm* newMeshCollision(btDispatcher& dispatcher, const btCollisionObject* body0,
                                       const btCollisionObject* body1)
{
    void* memory = dispatcher.allocateCollisionAlgorithm(sizeof(MeshCollision));
    return new (memory) MeshCollision(&dispatcher, body0, body1);
}

namespace {

// The children of a body's group (or its shape alone) with their places in the world.
template <typename Visit>
void forEachLeaf(const btCollisionObject* body, Visit visit)
{
    const btCollisionShape* shape = body->getCollisionShape();
    if (!shape->isCompound()) {
        // A shape on its own counts as child 0; the number passed to visit is the one later stored
        // in the candidate and given to leafOf.
        visit(Leaf{shape, body->getWorldTransform()}, 0);
        return;
    }
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        visit(Leaf{compound->getChildShape(i),
                   body->getWorldTransform() * compound->getChildTransform(i)},
              i);
    }
}

// The candidates of one convex shape against the triangles of one mesh near it.
void collect(const Leaf& convexInWorld, const Leaf& meshInWorld, double reach, int convexChild,
             int meshChild, std::vector<Candidate>& all)
{
    std::vector<Candidate> candidates;
    const auto* mesh = static_cast<const btConcaveShape*>(meshInWorld.shape);
    // Moving the one convex shape into the mesh's frame spares moving every triangle out of it.
    Leaf convex{convexInWorld.shape, meshInWorld.place.inverseTimes(convexInWorld.place)};
    const btScalar meshMargin = mesh->getMargin();
    btVector3 low;
    btVector3 high;
    convex.shape->getAabb(convex.place, low, high);
    // The box must grow by the reach, or triangles near enough for a contact but not yet touched
    // would be missed. The mesh's margin widens only this search; distances are measured to the
    // bare triangle.
    const btVector3 grow(reach + meshMargin, reach + meshMargin, reach + meshMargin);
    std::vector<Triangle> triangles;
    Gather gather(triangles);
    mesh->processAllTriangles(&gather, low - grow, high + grow);

    Side side;
    std::vector<btVector3> polygon;
    std::vector<btVector3> scratch;
    const btVector3& centre = convex.place.getOrigin();
    const bool sphere = convex.shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
    for (const Triangle& triangle : triangles) {
        const btVector3& a = triangle.corners[0];
        btVector3 normal = (triangle.corners[1] - a).cross(triangle.corners[2] - a);
        // A triangle with next to no area has no usable normal, and the steps below divide by its
        // size.
        if (normal.length2() < SIMD_EPSILON * SIMD_EPSILON) {
            continue;
        }
        normal.normalize();
        // Triangles count from both sides whatever their winding: the normal faces the side on
        // which the shape's origin lies.
        if (normal.dot(centre - a) < 0.0) {
            normal = -normal;
        }
        // Drops what is farther than the reach but sets no limit on depth, so overlapping points
        // get through however deep.
        const auto add = [&](const btVector3& at, const btVector3& along, double distance) {
            if (distance <= reach) {
                addCandidate(candidates, {at, along, distance, triangle.part, triangle.index,
                                          convexChild, meshChild});
            }
        };
        if (sphere) {
            // Its point nearest the triangle, towards it from the centre.
            const double radius = static_cast<const btSphereShape*>(convex.shape)->getRadius();
            const btVector3 nearest =
                nearestOnTriangle(centre, a, triangle.corners[1], triangle.corners[2]);
            // Over an edge or corner this direction leans away from the triangle's normal, so the
            // sphere rolls over it. A radius of 1 with its centre 0.9 from the nearest point gives
            // a distance of -0.1. With the centre on the triangle there is no direction to take,
            // and the triangle's normal steps in.
            btVector3 along = centre - nearest;
            const double apart = along.length();
            along = apart > SIMD_EPSILON ? along / apart : normal;
            add(centre - along * radius, along, apart - radius);
            continue;
        }
        if (!sideOf(convex, normal, side)) {
            // Whether a side can be had depends on the shape and not on the triangle, so the
            // remaining triangles would fare no better.
            break;
        }
        btVector3 inward[3];
        sidesOf(triangle, normal, inward);
        if (side.polygon && side.points.size() > 1) {
            // A copy, since cut overwrites its polygon while the side's own points are still
            // needed after the loop.
            polygon = side.points;
            cut(polygon, triangle, inward, scratch);
            for (const btVector3& at : polygon) {
                add(at, normal, normal.dot(at - a));
            }
            continue;
        }
        for (const btVector3& at : side.points) {
            bool inside = true;
            for (int e = 0; e < 3 && inside; ++e) {
                // A point right on a side counts as inside, so none slips between two triangles
                // that share it.
                inside = inward[e].dot(at - triangle.corners[e]) >= 0.0;
            }
            if (inside) {
                add(at, normal, normal.dot(at - a));
            }
        }
    }
    // A line rests on its ends: of the points it was cut into on triangles of one plane, only
    // the two farthest apart along it.
    if (side.polygon && side.points.size() == 2) {
        // The two points differ by the shape's axis whatever the triangle's normal, so the last
        // side built gives the direction.
        keepEnds(candidates, side.points[1] - side.points[0]);
    }
    // Back into the world.
    for (Candidate& candidate : candidates) {
        candidate.at = meshInWorld.place(candidate.at);
        // A direction is only rotated; the mesh's position must not be added to it.
        candidate.normal = meshInWorld.place.getBasis() * candidate.normal;
        // Going through addCandidate again merges points that different children of the two bodies
        // have in common.
        addCandidate(all, candidate);
    }
}

} // namespace

void holdMeshContact(btPersistentManifold& manifold, bool meshFirst)
{
    const btCollisionObject* convexBody = meshFirst ? manifold.getBody1() : manifold.getBody0();
    const btCollisionObject* meshBody = meshFirst ? manifold.getBody0() : manifold.getBody1();
    // The distance beyond which Bullet drops a contact point, so farther candidates would not
    // last.
    const double reach = manifold.getContactBreakingThreshold();
    std::vector<Candidate> candidates;
    forEachLeaf(meshBody, [&](const Leaf& mesh, int meshChild) {
        // A group may mix meshes and convex children; pairs of two convex or two concave shapes
        // get no points here.
        if (!mesh.shape->isConcave()) {
            return;
        }
        forEachLeaf(convexBody, [&](const Leaf& convex, int convexChild) {
            if (convex.shape->isConvex()) {
                collect(convex, mesh, reach, convexChild, meshChild, candidates);
            }
        });
    });
    choose(candidates);

    btManifoldPoint points[MANIFOLD_CACHE_SIZE];
    int from[MANIFOLD_CACHE_SIZE];
    const btTransform& place0 = manifold.getBody0()->getWorldTransform();
    const btTransform& place1 = manifold.getBody1()->getWorldTransform();
    const int count = static_cast<int>(candidates.size());
    for (int i = 0; i < count; ++i) {
        const Candidate& candidate = candidates[i];
        const int meshChild = candidate.meshChild;
        const btVector3 onConvex = candidate.at;
        // Stepping back along the normal gives the point in the triangle's plane: at height -0.02
        // with a distance of -0.02, it is at height 0.
        const btVector3 onMesh = onConvex - candidate.normal * candidate.distance;
        const btVector3 onA = meshFirst ? onMesh : onConvex;
        const btVector3 onB = meshFirst ? onConvex : onMesh;
        btManifoldPoint& point = points[i];
        if (manifold.getNumContacts() > 0) {
            from[i] = nearestPoint(manifold, onA);
            // Place, normal, distance and ids are overwritten below; the rest, such as the impulse
            // applied so far, starts out as the old point's. Two new points may copy the same old
            // one.
            point = manifold.getContactPoint(from[i]);
        } else {
            // Marks a point that has no old one behind it.
            from[i] = -1;
            // The constructor that sets every member.
            point =
                btManifoldPoint(btVector3(0, 0, 0), btVector3(0, 0, 0), btVector3(0, 0, 1), 0.0);
        }
        point.m_positionWorldOnA = onA;
        point.m_positionWorldOnB = onB;
        // Bullet works out the world positions and the distance again from these local points as
        // the bodies move, so they must match the world points set above.
        point.m_localPointA = place0.invXform(onA);
        point.m_localPointB = place1.invXform(onB);
        // Bullet wants the normal pointing from body B to body A, while the candidate's points
        // from mesh to convex, so it is turned round when the mesh is A.
        point.m_normalWorldOnB = meshFirst ? -candidate.normal : candidate.normal;
        point.setDistance(candidate.distance);
        (meshFirst ? point.m_partId1 : point.m_partId0) = -1;
        (meshFirst ? point.m_index1 : point.m_index0) = candidate.convexChild;
        (meshFirst ? point.m_partId0 : point.m_partId1) = candidate.part;
        (meshFirst ? point.m_index0 : point.m_index1) = candidate.index;
        // Its material, from the shapes it lies on.
        Leaf convexLeaf;
        Leaf meshLeaf;
        // The callback is optional, and it needs both leaves found again from their child numbers;
        // failing that, the point keeps the material values it started with.
        if (gContactAddedCallback && leafOf(convexBody, candidate.convexChild, convexLeaf) &&
            leafOf(meshBody, meshChild, meshLeaf)) {
            const btCollisionObjectWrapper onConvexShape(
                nullptr, convexLeaf.shape, convexBody, convexLeaf.place, -1, candidate.convexChild);
            const btCollisionObjectWrapper onMeshShape(
                nullptr, meshLeaf.shape, meshBody, meshLeaf.place, candidate.part, candidate.index);
            // The callback takes the shapes in the manifold's order, A before B, to match the ids
            // stored in the point.
            if (meshFirst) {
                gContactAddedCallback(point, &onMeshShape, candidate.part, candidate.index,
                                      &onConvexShape, -1, candidate.convexChild);
            } else {
                gContactAddedCallback(point, &onConvexShape, -1, candidate.convexChild,
                                      &onMeshShape, candidate.part, candidate.index);
            }
        }
    }
    // Comes after the loop because the loop still reads the old points, and passes on which old
    // point each new one was copied from.
    replacePoints(manifold, points, from, count);
}

} // namespace kvoBullet
