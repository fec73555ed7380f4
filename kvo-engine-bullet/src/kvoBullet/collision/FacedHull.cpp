/*
 * Builds a convex hull's flat faces, outlines, corners and edges in the constructor, then answers
 * queries from those lists. Each face holds its plane and a run of consecutive sides in one shared
 * list. A direction query picks a face by cosine and hands it out through the by-index lookup, as
 * a view of that run.
 */
#include "kvoBullet/collision/FacedHull.h"

#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>

#include <algorithm>

namespace kvoBullet {

FacedHull::FacedHull(const btVector3* points, int count)
    : btConvexHullShape(reinterpret_cast<const btScalar*>(points), count,
                        static_cast<int>(sizeof(btVector3)))
{
    // The faces come from a hull of the same points of its own: a hull holding its polyhedron
    // would be collided against other hulls by another algorithm.
    btConvexHullShape polyhedral(reinterpret_cast<const btScalar*>(points), count,
                                 static_cast<int>(sizeof(btVector3)));
    if (!polyhedral.initializePolyhedralFeatures()) {
        // The lists stay empty here, so every later direction query returns false.
        return;
    }
    const btConvexPolyhedron& polyhedron = *polyhedral.getConvexPolyhedron();
    for (int v = 0; v < polyhedron.m_vertices.size(); ++v) {
        // Copied in the polyhedron's order, so the index pairs of the edges hold for this list
        // too.
        m_corners.push_back(polyhedron.m_vertices[v]);
    }
    for (int f = 0; f < polyhedron.m_faces.size(); ++f) {
        const btFace& face = polyhedron.m_faces[f];
        const int corners = face.m_indices.size();
        if (corners < 3) {
            continue;
        }
        const btVector3 normal(face.m_plane[0], face.m_plane[1], face.m_plane[2]);
        btVector3 centre(0, 0, 0);
        for (int i = 0; i < corners; ++i) {
            centre += polyhedron.m_vertices[face.m_indices[i]];
        }
        centre /= btScalar(corners);
        const int first = static_cast<int>(m_edges.size());
        for (int i = 0; i < corners; ++i) {
            const int from = face.m_indices[i];
            const int to = face.m_indices[(i + 1) % corners];
            const btVector3& a = polyhedron.m_vertices[from];
            const btVector3& b = polyhedron.m_vertices[to];
            btVector3 inward = normal.cross(b - a);
            // A side of almost no length gives no direction to normalize, so it adds neither an
            // edge nor an outline side.
            if (inward.length2() < SIMD_EPSILON * SIMD_EPSILON) {
                continue;
            }
            // Each edge bounds two faces, and is kept once.
            const std::array<int, 2> pair{std::min(from, to), std::max(from, to)};
            // Neighbouring faces may run the edge as 5 to 2 and 2 to 5; both become {2, 5}.
            if (std::find(m_cornerPairs.begin(), m_cornerPairs.end(), pair) ==
                m_cornerPairs.end()) {
                m_cornerPairs.push_back(pair);
            }
            inward.normalize();
            // The mean of a convex face's corners lies inside it, so this sets the sign whatever
            // the winding.
            if (inward.dot(centre - a) < 0) {
                inward = -inward;
            }
            m_edges.push_back({inward, inward.dot(a)});
        }
        // Bullet's plane is normal · x + d = 0, hence the minus: a face at x = 2 facing +x has d =
        // -2 and offset 2. The count is a difference because sides may have been skipped.
        m_faces.push_back(
            {normal, -face.m_plane[3], first, static_cast<int>(m_edges.size()) - first});
    }
}

bool FacedHull::faceFacing(const btVector3& direction, btScalar leastCosine, FlatFace& face) const
{
    std::size_t best = m_faces.size();
    btScalar bestCosine = leastCosine;
    for (std::size_t i = 0; i < m_faces.size(); ++i) {
        const btScalar cosine = m_faces[i].normal.dot(direction);
        // A cosine equal to the limit passes, and of equal faces the last wins.
        if (cosine >= bestCosine) {
            best = i;
            bestCosine = cosine;
        }
    }
    if (best == m_faces.size()) {
        return false;
    }
    face = this->face(best);
    return true;
}

FlatFace FacedHull::face(std::size_t index) const
{
    const Face& chosen = m_faces[index];
    // The span points into this hull's own list, so the face must not outlive the hull.
    return {chosen.normal, chosen.offset,
            std::span<const FaceEdge>(m_edges).subspan(static_cast<std::size_t>(chosen.firstEdge),
                                                       static_cast<std::size_t>(chosen.edgeCount))};
}

} // namespace kvoBullet
