#include "kvoBullet/collision/MeshTriangles.h"

#include <algorithm>
#include <tuple>

namespace kvoBullet {

void GatherTriangles::processTriangle(btVector3* corners, int part, int index)
{
    m_triangles.push_back({{corners[0], corners[1], corners[2]}, part, index});
}

namespace {

// One edge of one triangle, its two corners in a fixed order, so that the edge of the triangle
// across it compares equal.
struct Edge {
    std::array<double, 6> corners;
    int triangle;
    int edge;

    bool sharesWith(const Edge& other) const { return corners == other.corners; }
    bool operator<(const Edge& other) const
    {
        return std::tie(corners, triangle) < std::tie(other.corners, other.triangle);
    }
};

Edge edgeOf(const MeshTriangle& triangle, int t, int e)
{
    const btVector3& from = triangle.corners[e];
    const btVector3& to = triangle.corners[(e + 1) % 3];
    const auto low = [](const btVector3& p, const btVector3& q) {
        return std::tie(p[0], p[1], p[2]) < std::tie(q[0], q[1], q[2]);
    };
    const btVector3& first = low(from, to) ? from : to;
    const btVector3& second = low(from, to) ? to : from;
    return {{first[0], first[1], first[2], second[0], second[1], second[2]}, t, e};
}

} // namespace

// How many edges are sought along the list before all are found at once: a search along the
// list costs about a ninth of finding all.
constexpr int soughtAlong = 8;

int TriangleNeighbours::sought(int i, int e) const
{
    const btVector3& from = m_triangles[i].corners[e];
    const btVector3& to = m_triangles[i].corners[(e + 1) % 3];
    int found = -1;
    for (int t = 0; t < int(m_triangles.size()); ++t) {
        const btVector3* corners = m_triangles[t].corners;
        for (int k = 0; k < 3; ++k) {
            const btVector3& p = corners[k];
            const btVector3& q = corners[(k + 1) % 3];
            if (t != i && ((p == from && q == to) || (p == to && q == from))) {
                found = t * 3 + (k + 2) % 3;
            }
        }
    }
    return found;
}

void TriangleNeighbours::findAll()
{
    m_across.assign(m_triangles.size(), {-1, -1, -1});
    std::vector<Edge> edges;
    edges.reserve(m_triangles.size() * 3);
    for (std::size_t t = 0; t < m_triangles.size(); ++t) {
        for (int e = 0; e < 3; ++e) {
            edges.push_back(edgeOf(m_triangles[t], int(t), e));
        }
    }
    std::sort(edges.begin(), edges.end());
    // Where more than two triangles share an edge, each takes the last other of them in the
    // list's order, as a search along the list does.
    for (auto first = edges.begin(); first != edges.end();) {
        const auto end = std::find_if(first, edges.end(),
                                      [&](const Edge& edge) { return !edge.sharesWith(*first); });
        for (auto edge = first; edge != end; ++edge) {
            for (auto other = end; other != first;) {
                --other;
                if (other->triangle != edge->triangle) {
                    m_across[edge->triangle][edge->edge] =
                        other->triangle * 3 + (other->edge + 2) % 3;
                    break;
                }
            }
        }
        first = end;
    }
}

const btVector3* TriangleNeighbours::beyond(int i, int e)
{
    if (m_across.empty() && ++m_asked > soughtAlong) {
        findAll();
    }
    const int across = m_across.empty() ? sought(i, e) : m_across[i][e];
    return across < 0 ? nullptr : &m_triangles[across / 3].corners[across % 3];
}

} // namespace kvoBullet
