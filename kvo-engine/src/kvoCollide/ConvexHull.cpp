// The convex hull of a point cloud, grown face by face: every point not yet inside waits on one
// face it lies above; the farthest point above a face becomes a hull vertex, the faces it sees
// go, and new faces join it to the horizon of those faces.

#include "kvoCollide/ConvexHull.h"

#include "kvoCollide/SolidMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace kvoCollide::internal {

namespace {

class HullBuilder {
public:
    HullBuilder(const std::vector<kvo::Vec3>& points, double tolerance)
        : m_points(points)
        , m_tolerance(tolerance)
    {}

    // The first tetrahedron, from points far apart; false when the cloud is flat.
    bool start();
    void grow();
    std::vector<std::uint32_t> triangles() const;

private:
    struct Face {
        std::array<std::uint32_t, 3> vertices;
        kvo::Vec3 normal;
        double offset = 0.0;
        std::vector<std::uint32_t> outside;
        bool alive = true;
    };

    static std::uint64_t edgeKey(std::uint32_t from, std::uint32_t to)
    {
        return (static_cast<std::uint64_t>(from) << 32) | to;
    }

    double distance(const Face& face, std::uint32_t point) const
    {
        return dot(face.normal, m_points[point]) - face.offset;
    }

    std::uint32_t addFace(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // Puts the point on the first of the faces it lies above; false when it lies above none.
    bool assign(std::uint32_t point, const std::vector<std::uint32_t>& faces);
    void addVertex(std::uint32_t face);

    const std::vector<kvo::Vec3>& m_points;
    const double m_tolerance;
    std::vector<Face> m_faces;
    // Each directed edge of a live face, to that face.
    std::unordered_map<std::uint64_t, std::uint32_t> m_edges;
    // The pass of addVertex in which a face was found visible.
    std::vector<std::uint32_t> m_seen;
    std::uint32_t m_pass = 0;
};

std::uint32_t HullBuilder::addFace(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    Face face;
    face.vertices = {a, b, c};
    const kvo::Vec3 normal = cross(m_points[b] - m_points[a], m_points[c] - m_points[a]);
    const double length = normal.length();
    // A sliver (the new vertex in line with a horizon edge) keeps its place in the surface but
    // no point ever lies above it.
    if (length > 0.0) {
        face.normal = normal * (1.0 / length);
        face.offset = dot(face.normal, m_points[a]);
    }
    const auto index = static_cast<std::uint32_t>(m_faces.size());
    m_edges[edgeKey(a, b)] = index;
    m_edges[edgeKey(b, c)] = index;
    m_edges[edgeKey(c, a)] = index;
    m_faces.push_back(std::move(face));
    m_seen.push_back(0);
    return index;
}

bool HullBuilder::assign(std::uint32_t point, const std::vector<std::uint32_t>& faces)
{
    for (const std::uint32_t face : faces) {
        if (distance(m_faces[face], point) > m_tolerance) {
            m_faces[face].outside.push_back(point);
            return true;
        }
    }
    return false;
}

bool HullBuilder::start()
{
    const auto count = static_cast<std::uint32_t>(m_points.size());
    const auto farthest = [&](auto&& measure) {
        std::uint32_t best = 0;
        double bestValue = -1.0;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (const double value = measure(m_points[i]); value > bestValue) {
                best = i;
                bestValue = value;
            }
        }
        return std::pair{best, bestValue};
    };
    // The two extreme points along the axis of the widest spread.
    std::array<std::pair<std::uint32_t, std::uint32_t>, 3> extremes{};
    for (std::uint32_t i = 0; i < count; ++i) {
        for (int axis = 0; axis < 3; ++axis) {
            const auto coordinate = [axis](const kvo::Vec3& p) {
                return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
            };
            auto& [low, high] = extremes[static_cast<std::size_t>(axis)];
            if (coordinate(m_points[i]) < coordinate(m_points[low])) {
                low = i;
            }
            if (coordinate(m_points[i]) > coordinate(m_points[high])) {
                high = i;
            }
        }
    }
    const auto spread = [&](const std::pair<std::uint32_t, std::uint32_t>& pair) {
        return (m_points[pair.second] - m_points[pair.first]).length();
    };
    const auto widest =
        *std::max_element(extremes.begin(), extremes.end(),
                          [&](const auto& a, const auto& b) { return spread(a) < spread(b); });
    const std::uint32_t a = widest.first;
    const std::uint32_t b = widest.second;
    if (spread(widest) <= m_tolerance) {
        return false;
    }
    const kvo::Vec3 direction = (m_points[b] - m_points[a]) * (1.0 / spread(widest));
    const auto [c, lineDistance] =
        farthest([&](const kvo::Vec3& p) { return cross(p - m_points[a], direction).length(); });
    if (lineDistance <= m_tolerance) {
        return false;
    }
    kvo::Vec3 normal = cross(m_points[b] - m_points[a], m_points[c] - m_points[a]);
    normal = normal * (1.0 / normal.length());
    const auto [d, planeDistance] =
        farthest([&](const kvo::Vec3& p) { return std::abs(dot(normal, p - m_points[a])); });
    if (planeDistance <= m_tolerance) {
        return false;
    }
    // Each face turned away from the fourth corner.
    const std::array<std::array<std::uint32_t, 4>, 4> corners{
        {{a, b, c, d}, {a, b, d, c}, {a, c, d, b}, {b, c, d, a}}};
    std::vector<std::uint32_t> faces;
    for (const auto& [p, q, r, opposite] : corners) {
        const kvo::Vec3 n = cross(m_points[q] - m_points[p], m_points[r] - m_points[p]);
        const bool outward = dot(n, m_points[opposite] - m_points[p]) < 0.0;
        faces.push_back(outward ? addFace(p, q, r) : addFace(p, r, q));
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i != a && i != b && i != c && i != d) {
            assign(i, faces);
        }
    }
    return true;
}

void HullBuilder::addVertex(std::uint32_t start)
{
    const auto& waiting = m_faces[start].outside;
    const std::uint32_t eye =
        *std::max_element(waiting.begin(), waiting.end(), [&](std::uint32_t p, std::uint32_t q) {
            return distance(m_faces[start], p) < distance(m_faces[start], q);
        });

    // The faces the eye sees, and the edges between them and those it does not see.
    ++m_pass;
    std::vector<std::uint32_t> visible{start};
    m_seen[start] = m_pass;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> horizon;
    for (std::size_t i = 0; i < visible.size(); ++i) {
        const auto vertices = m_faces[visible[i]].vertices;
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t from = vertices[static_cast<std::size_t>(k)];
            const std::uint32_t to = vertices[static_cast<std::size_t>((k + 1) % 3)];
            const auto twin = m_edges.find(edgeKey(to, from));
            if (twin == m_edges.end()) {
                horizon.emplace_back(from, to);
            } else if (m_seen[twin->second] != m_pass) {
                if (distance(m_faces[twin->second], eye) > m_tolerance) {
                    m_seen[twin->second] = m_pass;
                    visible.push_back(twin->second);
                } else {
                    horizon.emplace_back(from, to);
                }
            }
        }
    }

    std::vector<std::uint32_t> orphans;
    for (const std::uint32_t index : visible) {
        Face& face = m_faces[index];
        face.alive = false;
        for (int k = 0; k < 3; ++k) {
            const auto from = face.vertices[static_cast<std::size_t>(k)];
            const auto to = face.vertices[static_cast<std::size_t>((k + 1) % 3)];
            const auto edge = m_edges.find(edgeKey(from, to));
            if (edge != m_edges.end() && edge->second == index) {
                m_edges.erase(edge);
            }
        }
        for (const std::uint32_t point : face.outside) {
            if (point != eye) {
                orphans.push_back(point);
            }
        }
        face.outside.clear();
        face.outside.shrink_to_fit();
    }
    std::vector<std::uint32_t> cone;
    for (const auto& [from, to] : horizon) {
        cone.push_back(addFace(from, to, eye));
    }
    for (const std::uint32_t point : orphans) {
        assign(point, cone);
    }
}

void HullBuilder::grow()
{
    // Faces made here are appended, so the scan reaches them too.
    for (std::size_t face = 0; face < m_faces.size(); ++face) {
        if (m_faces[face].alive && !m_faces[face].outside.empty()) {
            addVertex(static_cast<std::uint32_t>(face));
        }
    }
}

std::vector<std::uint32_t> HullBuilder::triangles() const
{
    std::vector<std::uint32_t> result;
    for (const Face& face : m_faces) {
        if (face.alive) {
            result.insert(result.end(), face.vertices.begin(), face.vertices.end());
        }
    }
    return result;
}

} // namespace

std::vector<std::uint32_t> convexHull(const std::vector<kvo::Vec3>& points)
{
    if (points.size() < 4 || points.size() > std::numeric_limits<std::uint32_t>::max() ||
        !std::all_of(points.begin(), points.end(),
                     [](const kvo::Vec3& p) { return p.isFinite(); })) {
        return {};
    }
    double extent = 0.0;
    for (const kvo::Vec3& p : points) {
        extent = std::max({extent, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
    }
    HullBuilder builder(points, 1e-11 * 3.0 * extent);
    if (!builder.start()) {
        return {};
    }
    builder.grow();
    return builder.triangles();
}

} // namespace kvoCollide::internal
