#include "kvoBullet/collision/MeshContact.h"

#include "kvoBullet/collision/ContactShapes.h"
#include "kvoBullet/collision/EdgeCrossing.h"
#include "kvoBullet/collision/FacedHull.h"
#include "kvoBullet/collision/MeshShape.h"
#include "kvoBullet/collision/MeshTriangles.h"
#include "kvoBullet/collision/RoundMeeting.h"
#include "kvoBullet/collision/TriangleNearest.h"

#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConcaveShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <new>
#include <optional>
#include <vector>

namespace kvoBullet {
namespace {

// A point on a convex shape (in the mesh's frame) facing a triangle along its normal, at its
// distance, with the children of the two bodies' groups it lies on.
struct Candidate {
    btVector3 at;
    btVector3 normal;
    double distance;
    int part;
    int index;
    int convexChild;
    int meshChild;
    // Its distance once the bodies have moved within the step.
    double reached = 0.0;
    // Whether it faces its triangle's inside along the triangle's normal (a ball's nearest point
    // may lie on an edge or a corner, off the normal).
    bool onFace = true;
};

// How near the normals of two points of a ball on a mesh are for the points to stand on one side
// of the surface (about 18°): a cosine.
constexpr double sameSide = 0.95;

// The sides of a triangle's outline, across its normal.
void sidesOf(const MeshTriangle& triangle, const btVector3& normal, std::array<FaceEdge, 3>& sides)
{
    for (int e = 0; e < 3; ++e) {
        const btVector3& a = triangle.corners[e];
        const btVector3& b = triangle.corners[(e + 1) % 3];
        btVector3 inward = normal.cross(b - a).normalized();
        if (inward.dot(triangle.corners[(e + 2) % 3] - a) < 0.0) {
            inward = -inward;
        }
        sides[e] = {inward, inward.dot(a)};
    }
}

// Adds the candidate unless one already stands where it does across the normal, the deeper kept.
void addCandidate(std::vector<Candidate>& candidates, const Candidate& candidate)
{
    for (Candidate& other : candidates) {
        btVector3 apart = candidate.at - other.at;
        apart -= candidate.normal * apart.dot(candidate.normal);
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
        Candidate* first = nullptr;
        Candidate* last = nullptr;
        for (Candidate& end : ends) {
            if (end.normal.dot(candidate.normal) > 1.0 - 1e-9) {
                (first ? last : first) = &end;
            }
        }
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

// How far a face of a convex shape must turn towards a triangle's front to be measured against
// in its place: a cosine.
constexpr double facingFront = 1e-3;

// The flat faces of a box (at its full size, as facingSide takes its corners) or of a hull, in
// the shape's frame, a box's outlines written into `boxEdges`; none for another shape.
void flatFacesOf(const btCollisionShape* shape, std::vector<FlatFace>& faces,
                 std::array<FaceEdge, 24>& boxEdges)
{
    faces.clear();
    if (shape->getShapeType() == CONVEX_HULL_SHAPE_PROXYTYPE) {
        const auto* hull = static_cast<const FacedHull*>(shape);
        for (std::size_t i = 0; i < hull->faceCount(); ++i) {
            faces.push_back(hull->face(i));
        }
        return;
    }
    if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) {
        return;
    }
    const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    std::size_t edge = 0;
    for (int k = 0; k < 3; ++k) {
        for (const double sign : {1.0, -1.0}) {
            const std::size_t first = edge;
            for (const int i : {(k + 1) % 3, (k + 2) % 3}) {
                btVector3 inward(0, 0, 0);
                inward[i] = 1.0;
                boxEdges[edge++] = {inward, -half[i]};
                boxEdges[edge++] = {-inward, -half[i]};
            }
            btVector3 normal(0, 0, 0);
            normal[k] = sign;
            faces.push_back(
                {normal, half[k], std::span<const FaceEdge>(boxEdges).subspan(first, 4)});
        }
    }
}

// Of a shape's flat faces (in its frame; `corners` the triangle's corners there, `front` the
// triangle's normal towards the shape), the one the triangle lies least deep behind, as a
// separating plane, where it lies less deep behind it than `deepest`, the face turns towards
// the triangle's front and the shape, pushed off along it, moves nowhere along -`up` (a height
// field's up, zero for a mesh): that face's plane then parts the two best. A face turned across
// the triangle's normal or away from it would be pushed along the surface or into it (the side
// of a box sliding on a flat mesh, beside the next triangle, would meet it as a wall). A face
// pushed off downwards would be pushed into the solid below a height field's surface: a needle
// whose plane passed just over a hull's middle, its front so turned down, had the hull's upper
// face part them, and its tip, 1 mm into the hull, pushed the hull 78 mm down among the needles.
const FlatFace* partingFace(std::span<const FlatFace> faces,
                            const std::array<btVector3, 3>& corners, const btVector3& front,
                            const btVector3& up, double deepest)
{
    const FlatFace* parting = nullptr;
    for (const FlatFace& face : faces) {
        if (-face.normal.dot(front) < facingFront || face.normal.dot(up) > 0.0) {
            continue;
        }
        double depth = SIMD_INFINITY;
        for (const btVector3& corner : corners) {
            depth = std::min(depth, double(face.normal.dot(corner) - face.offset));
        }
        if (depth > deepest) {
            parting = &face;
            deepest = depth;
        }
    }
    return parting;
}

// The shapes of a body's group (or its shape alone) with their places in the world, each with
// the index of the group's child it is or lies in: a height field sits in a group of its own
// within its body's, which lifts it to where its samples say.
template <typename Visit>
void forEachLeaf(const btCollisionObject* body, Visit visit)
{
    const btCollisionShape* shape = body->getCollisionShape();
    if (!shape->isCompound()) {
        visit(Leaf{shape, body->getWorldTransform()}, 0);
        return;
    }
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        const btCollisionShape* child = compound->getChildShape(i);
        const btTransform place = body->getWorldTransform() * compound->getChildTransform(i);
        if (!child->isCompound()) {
            visit(Leaf{child, place}, i);
            continue;
        }
        const auto* inner = static_cast<const btCompoundShape*>(child);
        for (int j = 0; j < inner->getNumChildShapes(); ++j) {
            visit(Leaf{inner->getChildShape(j), place * inner->getChildTransform(j)}, i);
        }
    }
}

} // namespace

bool holdsConcave(const btCollisionObject* body)
{
    bool concave = false;
    forEachLeaf(
        body, [&concave](const Leaf& leaf, int) { concave = concave || leaf.shape->isConcave(); });
    return concave;
}

MeshCollision::MeshCollision(btDispatcher* dispatcher, const btCollisionObject* body0,
                             const btCollisionObject* body1)
    : m_manifold(dispatcher->getNewManifold(body0, body1))
{
    m_dispatcher = dispatcher;
}

MeshCollision::~MeshCollision()
{
    if (m_manifold) {
        m_dispatcher->releaseManifold(m_manifold);
    }
}

btCollisionAlgorithm* newMeshCollision(btDispatcher& dispatcher, const btCollisionObject* body0,
                                       const btCollisionObject* body1)
{
    void* memory = dispatcher.allocateCollisionAlgorithm(sizeof(MeshCollision));
    return new (memory) MeshCollision(&dispatcher, body0, body1);
}

namespace {

// A ball against one triangle: its point nearest the triangle, its point facing the triangle's
// plane, and the triangle's corners.
struct BallFace {
    Candidate nearest;
    Candidate facing;
    std::array<btVector3, 3> corners;
    // Whether the ball's centre stands over the triangle, or within reach of its outline.
    bool over;
};

// How steeply a triangle must rise above the plane a ball touches to be touched too.
constexpr double valleySlope = 1e-3;
// Within this of the point a ball touches, a triangle's corner is that point: it rises by the
// rounding of the point alone. Taken to rise so, the face beside a terrain's last corner, which a
// ball rolling off the terrain along a line of its corners touched, was touched across its plane
// 14 mm below the ball beyond the terrain, and the ball was thrown up 2.9 mm (at 60 Hz).
constexpr double touchedCorner = 1e-9;

// How much better a face of a convex shape must part it from a triangle than the triangle's own
// plane to be measured against instead (a box lying flat on a triangle is parted as well by
// both).
constexpr double preferTriangle = 1e-4;

// The points at which a ball touches the triangles near it, those within `reach` added to the
// candidates. A ball touches a surface at its nearest point, and at the inside of each other face
// it leans on: the points nearest it on the triangles around the nearest one lie on their edges,
// their normals all through its centre, and four such rows (of rank three at most) solved
// together as one block threw a ball landing on a tilted terrain off at 4e6 m/s, and as
// speculative contacts they turned a ball rolling on a mesh off its way. Of the faces whose
// normals lie within `sameSide` of each other only the nearest is kept. Kept alone, the nearest of
// all let a ball falling into a jagged terrain's pit stop against its wall and pass through its
// floor. A triangle beside the one the ball touches (sharing an edge with it) that rises above
// the plane the ball touches there, the far side of a valley, is touched across its own plane
// too: left out until the ball was nearer to it, a ball rolling into a valley at 60 Hz sank up to
// 2 mm into its far side within a step, and the separate correction that pushed it out raised it
// without slowing it (a ball rolling in a mesh bowl gained 2 % of its energy). Across a valley
// the far side's plane lies below the near side, so that it holds the ball only where the far
// side would; it is touched so only while the ball stands over it or within reach of it, where
// its plane is the surface the ball meets (a jagged field's needles, touched so wherever they
// rose, held balls on their planes and let them through the field).
void touchBall(std::vector<BallFace>& faces, double reach, std::vector<Candidate>& candidates)
{
    if (faces.empty()) {
        return;
    }
    std::sort(faces.begin(), faces.end(), [](const BallFace& a, const BallFace& b) {
        return a.nearest.distance < b.nearest.distance;
    });
    const Candidate& touched = faces.front().nearest;
    std::vector<btVector3> sides{touched.normal};
    if (touched.distance <= reach) {
        addCandidate(candidates, touched);
    }
    for (const BallFace& face : faces) {
        const Candidate& leaned = face.nearest;
        if (leaned.onFace && leaned.distance <= reach &&
            std::none_of(sides.begin(), sides.end(), [&](const btVector3& side) {
                return side.dot(leaned.normal) > sameSide;
            })) {
            sides.push_back(leaned.normal);
            addCandidate(candidates, leaned);
        }
    }
    const btVector3 on = touched.at - touched.normal * touched.distance;
    for (const BallFace& face : faces) {
        const bool rises =
            std::any_of(face.corners.begin(), face.corners.end(), [&](const btVector3& corner) {
                const btVector3 from = corner - on;
                return from.length() > touchedCorner &&
                       touched.normal.dot(from) > valleySlope * from.length();
            });
        const auto shared =
            std::count_if(face.corners.begin(), face.corners.end(), [&](const btVector3& corner) {
                return std::find(faces.front().corners.begin(), faces.front().corners.end(),
                                 corner) != faces.front().corners.end();
            });
        if (rises && shared == 2 && face.over && face.facing.distance <= reach) {
            addCandidate(candidates, face.facing);
        }
    }
}

// The candidates of one convex shape against the triangles of one mesh near it.
void collect(const Leaf& convexInWorld, const Leaf& meshInWorld, double reach, int convexChild,
             int meshChild, std::vector<Candidate>& all)
{
    std::vector<Candidate> candidates;
    const auto* mesh = static_cast<const btConcaveShape*>(meshInWorld.shape);
    Leaf convex{convexInWorld.shape, meshInWorld.place.inverseTimes(convexInWorld.place)};
    const btScalar meshMargin = mesh->getMargin();
    btVector3 low;
    btVector3 high;
    convex.shape->getAabb(convex.place, low, high);
    const btVector3 grow(reach + meshMargin, reach + meshMargin, reach + meshMargin);
    std::vector<MeshTriangle> triangles;
    GatherTriangles gather(triangles);
    mesh->processAllTriangles(&gather, low - grow, high + grow);

    FacingSide side;
    std::vector<BallFace> ballFaces;
    std::vector<FlatFace> faces;
    std::array<FaceEdge, 24> boxEdges;
    flatFacesOf(convex.shape, faces, boxEdges);
    Polytope polytope;
    const bool faceted = polytopeOf(convex.shape, polytope);
    std::vector<btVector3> polygon;
    std::vector<btVector3> scratch;
    // A shape stands on the side of a triangle its middle is on (not its origin, which may lie
    // on the face it rests on, or beyond it).
    const btVector3 centre = middleOf(convex);
    const bool sphere = convex.shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
    Round round;
    const bool rounded = roundOf(convex, round);
    // A height field is solid below its surface: nothing met on it may push a box or a hull
    // down (in the mesh's frame, along its up axis; none for a mesh, met from either side).
    const btVector3 up =
        mesh->getShapeType() == TERRAIN_SHAPE_PROXYTYPE ? btVector3(0, 0, 1) : btVector3(0, 0, 0);
    const btVector3 localUp = convex.place.getBasis().transpose() * up;
    // The points at which the shape meets one triangle, each added as it is found (`met` set).
    // Where the triangle's plane does not part it from a box or a hull, its corners in the
    // shape's frame (`crossable`): an edge of each may cross one of the other's there. False
    // where the shape has no side to meet triangles with.
    bool met = false;
    std::optional<std::array<btVector3, 3>> crossable;
    const auto meet = [&](const MeshTriangle& triangle) {
        const btVector3& a = triangle.corners[0];
        btVector3 normal = (triangle.corners[1] - a).cross(triangle.corners[2] - a);
        if (normal.length2() < leastTriangleCross * leastTriangleCross) {
            return true;
        }
        normal.normalize();
        if (normal.dot(centre - a) < 0.0) {
            normal = -normal;
        }
        const auto add = [&](const btVector3& at, const btVector3& along, double distance) {
            if (distance <= reach) {
                met = true;
                addCandidate(candidates,
                             {at, along, distance, triangle.part, triangle.index, convexChild,
                              meshChild, 0.0, along.dot(normal) > 1.0 - 1e-9});
            }
        };
        if (sphere) {
            // Its point nearest the triangle, towards it from the centre, and where it meets
            // the triangle's plane.
            const double radius = static_cast<const btSphereShape*>(convex.shape)->getRadius();
            const btVector3 nearest =
                nearestOnTriangle(centre, a, triangle.corners[1], triangle.corners[2]);
            btVector3 along = centre - nearest;
            const double apart = along.length();
            along = apart > SIMD_EPSILON ? along / apart : normal;
            const btVector3 over = centre - normal * normal.dot(centre - a);
            ballFaces.push_back(
                {{centre - along * radius, along, apart - radius, triangle.part, triangle.index,
                  convexChild, meshChild, 0.0, along.dot(normal) > 1.0 - 1e-9},
                 {centre - normal * radius, normal, normal.dot(centre - a) - radius, triangle.part,
                  triangle.index, convexChild, meshChild},
                 {triangle.corners[0], triangle.corners[1], triangle.corners[2]},
                 (over - nearestOnTriangle(over, a, triangle.corners[1], triangle.corners[2]))
                         .length() <= reach});
            return true;
        }
        if (!facingSide(convex, normal, side)) {
            return false;
        }
        // The triangle's plane parts the two as far as the shape's deepest point lies behind it;
        // where a face of the shape parts them better (the tip of a needle under a box's face)
        // the triangle's corners are measured against that face, along its normal.
        double behind = SIMD_INFINITY;
        for (const btVector3& at : side.points) {
            behind = std::min(behind, double(normal.dot(at - a)));
        }
        const std::array<btVector3, 3> local{convex.place.invXform(triangle.corners[0]),
                                             convex.place.invXform(triangle.corners[1]),
                                             convex.place.invXform(triangle.corners[2])};
        const btVector3 front = convex.place.getBasis().transpose() * normal;
        if (faceted && behind <= reach) {
            crossable = local;
        }
        if (const FlatFace* face =
                partingFace(faces, local, front, localUp, behind + preferTriangle)) {
            polygon.assign(local.begin(), local.end());
            cutToOutline(polygon, face->edges, scratch);
            const btVector3 along = convex.place.getBasis() * -face->normal;
            for (const btVector3& at : polygon) {
                const double distance = face->normal.dot(at) - face->offset;
                add(convex.place(at - face->normal * distance), along, distance);
            }
            return true;
        }
        // A needle's tip that has reached into a cylinder's or a capsule's side is met across
        // the side, or out of a cylinder's end.
        btVector3 onSide;
        btVector3 across;
        double apart = 0.0;
        const TriangleMeeting meeting =
            rounded ? roundMeeting(round, triangle, triangles, normal, behind + preferTriangle, up,
                                   onSide, across, apart)
                    : TriangleMeeting::byPlane;
        if (meeting == TriangleMeeting::across) {
            add(onSide, across, apart);
        }
        if (meeting != TriangleMeeting::byPlane && meeting != TriangleMeeting::byPlaneApart) {
            return true;
        }
        // A height field's triangle whose plane passes over a box's or a hull's middle (its
        // normal turned down towards the middle) is met by the shape's faces alone: measured
        // along that normal, a needle's side pushed a hull down and across, as deep as the hull
        // lay behind its plane.
        if (!faces.empty() && normal.dot(up) < 0.0) {
            return true;
        }
        const double least =
            meeting == TriangleMeeting::byPlaneApart ? apart - preferTriangle : -SIMD_INFINITY;
        const auto onPlane = [&](const btVector3& at) {
            if (normal.dot(at - a) >= least) {
                add(at, normal, normal.dot(at - a));
            }
        };
        std::array<FaceEdge, 3> sides;
        sidesOf(triangle, normal, sides);
        if (side.polygon && side.points.size() > 1) {
            polygon = side.points;
            cutToOutline(polygon, sides, scratch);
            for (const btVector3& at : polygon) {
                onPlane(at);
            }
            return true;
        }
        for (const btVector3& at : side.points) {
            if (withinOutline(at, sides)) {
                onPlane(at);
            }
        }
        return true;
    };
    // Where no corner of either lies within the other, the two meet at the point across the
    // crossing edges, if any. The neighbours tell which of a triangle's edges are ridges; they are
    // found once, for the first triangle that needs them.
    std::optional<TriangleNeighbours> neighbours;
    int crossed = 0;
    std::array<btVector3, 3> beyond;
    const std::function<const btVector3*(int)> across = [&](int e) -> const btVector3* {
        if (!neighbours) {
            neighbours.emplace(triangles);
        }
        const btVector3* far = neighbours->beyond(crossed, e);
        if (!far) {
            return nullptr;
        }
        beyond[e] = convex.place.invXform(*far);
        return &beyond[e];
    };
    const auto cross = [&](const MeshTriangle& triangle, const std::array<btVector3, 3>& local) {
        crossed = int(&triangle - triangles.data());
        EdgeCrossing crossing;
        if (edgeCrossing(polytope, faces, local, across, localUp, reach, preferTriangle,
                         crossing)) {
            addCandidate(candidates, {convex.place(crossing.at),
                                      convex.place.getBasis() * crossing.normal, crossing.distance,
                                      triangle.part, triangle.index, convexChild, meshChild});
        }
    };
    for (const MeshTriangle& triangle : triangles) {
        met = false;
        crossable.reset();
        if (!meet(triangle)) {
            break;
        }
        if (!met && crossable) {
            cross(triangle, *crossable);
        }
    }
    if (sphere) {
        touchBall(ballFaces, reach, candidates);
    }
    // A line rests on its ends: of the points it was cut into on triangles of one plane, only
    // the two farthest apart along it.
    if (side.polygon && side.points.size() == 2) {
        keepEnds(candidates, side.points[1] - side.points[0]);
    }
    // Back into the world.
    for (Candidate& candidate : candidates) {
        candidate.at = meshInWorld.place(candidate.at);
        candidate.normal = meshInWorld.place.getBasis() * candidate.normal;
        addCandidate(all, candidate);
    }
}

} // namespace

void holdMeshContact(btPersistentManifold& manifold, bool meshFirst, const PairMoves& moves)
{
    const btCollisionObject* convexBody = meshFirst ? manifold.getBody1() : manifold.getBody0();
    const btCollisionObject* meshBody = meshFirst ? manifold.getBody0() : manifold.getBody1();
    const double reach = manifold.getContactBreakingThreshold();
    std::vector<Candidate> candidates;
    forEachLeaf(meshBody, [&](const Leaf& mesh, int meshChild) {
        if (!mesh.shape->isConcave()) {
            return;
        }
        forEachLeaf(convexBody, [&](const Leaf& convex, int convexChild) {
            if (convex.shape->isConvex()) {
                collect(convex, mesh, reach, convexChild, meshChild, candidates);
            }
        });
    });
    const BodyMove& convexMove = meshFirst ? moves.body1 : moves.body0;
    const BodyMove& meshMove = meshFirst ? moves.body0 : moves.body1;
    for (Candidate& candidate : candidates) {
        candidate.reached = reachedBy(convexMove, candidate.at, meshMove,
                                      candidate.at - candidate.normal * candidate.distance,
                                      candidate.normal, candidate.distance);
    }
    chooseFour(candidates, moves.alike);

    btManifoldPoint points[MANIFOLD_CACHE_SIZE];
    int from[MANIFOLD_CACHE_SIZE];
    const btTransform& place0 = manifold.getBody0()->getWorldTransform();
    const btTransform& place1 = manifold.getBody1()->getWorldTransform();
    const int count = static_cast<int>(candidates.size());
    for (int i = 0; i < count; ++i) {
        const Candidate& candidate = candidates[i];
        const int meshChild = candidate.meshChild;
        const btVector3 onConvex = candidate.at;
        const btVector3 onMesh = onConvex - candidate.normal * candidate.distance;
        const btVector3 onA = meshFirst ? onMesh : onConvex;
        const btVector3 onB = meshFirst ? onConvex : onMesh;
        btManifoldPoint& point = points[i];
        if (manifold.getNumContacts() > 0) {
            from[i] = nearestPoint(manifold, onA);
            point = manifold.getContactPoint(from[i]);
        } else {
            from[i] = -1;
            // The constructor that sets every member.
            point =
                btManifoldPoint(btVector3(0, 0, 0), btVector3(0, 0, 0), btVector3(0, 0, 1), 0.0);
        }
        point.m_positionWorldOnA = onA;
        point.m_positionWorldOnB = onB;
        point.m_localPointA = place0.invXform(onA);
        point.m_localPointB = place1.invXform(onB);
        point.m_normalWorldOnB = meshFirst ? -candidate.normal : candidate.normal;
        point.setDistance(candidate.distance);
        (meshFirst ? point.m_partId1 : point.m_partId0) = -1;
        (meshFirst ? point.m_index1 : point.m_index0) = candidate.convexChild;
        (meshFirst ? point.m_partId0 : point.m_partId1) = candidate.part;
        (meshFirst ? point.m_index0 : point.m_index1) = candidate.index;
        // Its material, from the shapes it lies on.
        Leaf convexLeaf;
        Leaf meshLeaf;
        if (gContactAddedCallback && leafOf(convexBody, candidate.convexChild, convexLeaf) &&
            leafOf(meshBody, meshChild, meshLeaf)) {
            const btCollisionObjectWrapper onConvexShape(
                nullptr, convexLeaf.shape, convexBody, convexLeaf.place, -1, candidate.convexChild);
            const btCollisionObjectWrapper onMeshShape(
                nullptr, meshLeaf.shape, meshBody, meshLeaf.place, candidate.part, candidate.index);
            if (meshFirst) {
                gContactAddedCallback(point, &onMeshShape, candidate.part, candidate.index,
                                      &onConvexShape, -1, candidate.convexChild);
            } else {
                gContactAddedCallback(point, &onConvexShape, -1, candidate.convexChild,
                                      &onMeshShape, candidate.part, candidate.index);
            }
        }
    }
    replacePoints(manifold, points, from, count);
}

} // namespace kvoBullet
