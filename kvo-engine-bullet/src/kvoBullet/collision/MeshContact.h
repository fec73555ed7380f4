#pragma once

// Contacts of a convex shape against the triangles of a triangle mesh or a height field (which
// sits in a group of its own within its body's).

#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <LinearMath/btTransform.h>

class btCollisionObject;
class btCollisionShape;
class btPersistentManifold;

namespace kvoBullet {

struct PairMoves;

// Whether a body's shape, or a child of its group (or of a group in it), is a triangle mesh or a
// height field (a concave shape).
bool holdsConcave(const btCollisionObject* body);

// The collision of a pair of bodies one of which holds a triangle mesh: a
// manifold between them (in the pair's order) whose points holdMeshContact makes.
class MeshCollision : public btCollisionAlgorithm {
public:
    MeshCollision(btDispatcher* dispatcher, const btCollisionObject* body0,
                  const btCollisionObject* body1);
    ~MeshCollision() override;
    MeshCollision(const MeshCollision&) = delete;
    MeshCollision& operator=(const MeshCollision&) = delete;

    // The points are made after the dispatch, not here.
    void processCollision(const btCollisionObjectWrapper*, const btCollisionObjectWrapper*,
                          const btDispatcherInfo&, btManifoldResult*) override
    {}
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override
    {
        return 1.0;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override
    {
        manifolds.push_back(m_manifold);
    }

private:
    btPersistentManifold* m_manifold;
};

// Makes the collision of the pair (a body holding a triangle mesh among them) in
// memory of the dispatcher's.
btCollisionAlgorithm* newMeshCollision(btDispatcher& dispatcher, const btCollisionObject* body0,
                                       const btCollisionObject* body1);

// Makes the points of a manifold of a MeshCollision (`meshFirst`: its first body holds the meshes)
// those where the other body's convex shapes, on their sides that face each triangle of the meshes
// nearby, lie over the triangle within the manifold's breaking threshold, each measured where the
// bodies stand along the triangle's normal turned towards the convex shape's centre: a box's face,
// a hull's points, a cylinder's or a capsule's line of contact (or a cylinder's end, standing on
// it), each cut to the triangle's outline, and a sphere's point nearest the triangle. Where a
// face of a box or a hull, turned towards the triangle's front, parts the two better than the
// triangle's plane (a needle's tip under the face), the triangle's corners are measured against
// that face instead, cut to its outline, along its normal (on a height field, solid below its
// surface, never a face so pushed down, and a triangle whose plane passes over the shape's middle
// is met by such faces alone); where a triangle's point nearest a cylinder's or a capsule's axis
// (a needle's tip or edge under its side, or reached into it) parts the two better than the
// triangle's plane, that point is met across the side, along the line from the axis through it.
// At most four of them (chooseFour, the bodies moving within the step as `moves` says). A face
// landing flat on a mesh meets it at every corner at once, a round shape lying on it rests on
// both ends of its line, and no triangle is met from its far side by a body that stands on its
// near one. Each point takes over what the solver kept on the nearest point found before, and its
// material from the shapes it lies on. Where no point is within reach the manifold is left empty.
void holdMeshContact(btPersistentManifold& manifold, bool meshFirst, const PairMoves& moves);

} // namespace kvoBullet
