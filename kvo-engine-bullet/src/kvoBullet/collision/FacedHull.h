#pragma once

#include "kvoBullet/collision/FlatFace.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include <array>
#include <span>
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
    // Its corners, and its edges (each a pair of indices of its corners), in the hull's frame.
    std::span<const btVector3> corners() const { return m_corners; }
    std::span<const std::array<int, 2>> edges() const { return m_cornerPairs; }

private:
    struct Face {
        btVector3 normal;
        btScalar offset;
        int firstEdge;
        int edgeCount;
    };
    std::vector<Face> m_faces;
    std::vector<FaceEdge> m_edges;
    std::vector<btVector3> m_corners;
    std::vector<std::array<int, 2>> m_cornerPairs;
};

} // namespace kvoBullet
