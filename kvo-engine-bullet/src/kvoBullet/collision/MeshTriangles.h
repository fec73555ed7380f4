#pragma once

// The triangles of a mesh gathered near a shape, and which of them meet across each edge.

#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <LinearMath/btVector3.h>

#include <array>
#include <span>
#include <vector>

namespace kvoBullet {

// A triangle of a mesh, its corners in the mesh's frame, with its part and index there.
struct MeshTriangle {
    btVector3 corners[3];
    int part;
    int index;
};

// Keeps each triangle a mesh hands over.
class GatherTriangles : public btTriangleCallback {
public:
    explicit GatherTriangles(std::vector<MeshTriangle>& triangles)
        : m_triangles(triangles)
    {}

    void processTriangle(btVector3* corners, int part, int index) override;

private:
    std::vector<MeshTriangle>& m_triangles;
};

// For each triangle of a list, the triangle across each of its edges (edge e running from corner
// e to corner e + 1): one of the list whose edge has the same two corners. The first few asked
// for are sought along the list; after those, all are found in one pass over the list's edges,
// sorted, however many triangles it holds. The list must outlive it.
class TriangleNeighbours {
public:
    explicit TriangleNeighbours(std::span<const MeshTriangle> triangles)
        : m_triangles(triangles)
    {}

    // The corner of the triangle across edge `e` of triangle `i` that lies off that edge; null
    // where no triangle of the list shares the edge.
    const btVector3* beyond(int i, int e);

private:
    // The far corner across edge `e` of triangle `i` as triangle * 3 + corner, -1 for none.
    int sought(int i, int e) const;
    void findAll();

    std::span<const MeshTriangle> m_triangles;
    int m_asked = 0;
    // Per triangle and edge, as `sought` gives it, once all are found.
    std::vector<std::array<int, 3>> m_across;
};

} // namespace kvoBullet
