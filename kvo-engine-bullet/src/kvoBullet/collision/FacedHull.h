#pragma once

#include "kvoBullet/collision/FlatFace.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include <vector>

namespace kvoBullet {

// A convex hull that knows its flat faces (coplanar triangles of its hull merged into one
// polygon), found once when it is made. The collision queries still see a plain hull.
class FacedHull : public btConvexHullShape {
public:
    FacedHull(const btVector3* points, int count);

    // The face whose outward normal is nearest the direction (of unit length, in the hull's
    // frame); false when no face's normal makes a cosine of at least `leastCosine` with it.
    bool faceFacing(const btVector3& direction, btScalar leastCosine, FlatFace& face) const;
    // Its faces, each by its index.
    std::size_t faceCount() const { return m_faces.size(); }
    FlatFace face(std::size_t index) const;

private:
    struct Face {
        btVector3 normal;
        btScalar offset;
        int firstEdge;
        int edgeCount;
    };
    std::vector<Face> m_faces;
    std::vector<FaceEdge> m_edges;
};

} // namespace kvoBullet
