/*
 * Builds the convex hull of a point set and measures triangle meshes by signed volume and by
 * whether they are closed. The hull starts as a tetrahedron of points far apart and is then
 * offered each point in turn: the faces that see the point are removed, and the hole is closed
 * with triangles from its rim to the point. One tolerance, taken from the size of the point set,
 * decides what counts as flat and what counts as outside. The hull keeps all input points as
 * vertices, and its index list stays empty when no hull can be built.
 */
#include "kvoUtil/ConvexHull.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace kvoUtil {
namespace {

double dot(const kvo::Vec3& a, const kvo::Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

kvo::Vec3 cross(const kvo::Vec3& a, const kvo::Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Packs a directed edge into one number, so 1 to 2 and 2 to 1 have different keys. Two
// neighbouring triangles that wind alike run along their shared edge in opposite directions, which
// both the horizon search and isClosed rely on.
std::uint64_t edgeKey(std::uint32_t from, std::uint32_t to)
{
    return (std::uint64_t{from} << 32) | to;
}

// One triangle of the hull under construction, with its outward plane.
struct HullFace {
    std::uint32_t corner[3];
    kvo::Vec3 normal;
    // The plane's position along the normal: a point p lies in front when dot(normal, p) is
    // greater. HullBuilder::add overwrites it with deadFace to mark a face for removal.
    double offset;
};

// Call start first and go on only if it returns true, then add the points, then read indices. The
// builder refers to the caller's points, which must outlive it and stay unchanged.
class HullBuilder {
public:
    HullBuilder(const std::vector<kvo::Vec3>& points, double tolerance)
        : m_points(points)
        , m_tolerance(tolerance)
    {}

    // False when the points span no volume.
    bool start()
    {
        const auto farthest = [this](auto&& distance) {
            std::uint32_t best = 0;
            // Starting below zero lets even a distance of 0 be taken, so the index and distance
            // belong to a real point when all points coincide.
            double bestDistance = -1.0;
            for (std::uint32_t i = 0; i < m_points.size(); ++i) {
                const double d = distance(m_points[i]);
                if (d > bestDistance) {
                    best = i;
                    bestDistance = d;
                }
            }
            return std::pair{best, bestDistance};
        };
        const auto lowest =
            std::min_element(m_points.begin(), m_points.end(),
                             [](const auto& a, const auto& b) { return a.x < b.x; });
        const auto i0 = static_cast<std::uint32_t>(lowest - m_points.begin());
        const kvo::Vec3 p0 = m_points[i0];
        const auto [i1, d1] = farthest([&](const kvo::Vec3& p) { return (p - p0).length(); });
        if (d1 <= m_tolerance) {
            return false;
        }
        // With an axis of length one, the length of the cross product below is the distance of a
        // point from the line through the first two points.
        const kvo::Vec3 axis = (m_points[i1] - p0) * (1.0 / d1);
        const auto [i2, d2] =
            farthest([&](const kvo::Vec3& p) { return cross(p - p0, axis).length(); });
        if (d2 <= m_tolerance) {
            return false;
        }
        kvo::Vec3 normal = cross(m_points[i1] - p0, m_points[i2] - p0);
        // The test on d2 has ruled out three points in one line, whose normal would have no length
        // to divide by.
        normal = normal * (1.0 / normal.length());
        const auto [i3, d3] =
            farthest([&](const kvo::Vec3& p) { return std::abs(dot(p - p0, normal)); });
        if (d3 <= m_tolerance) {
            return false;
        }
        // The mean of the four corners lies inside the tetrahedron. The hull grows outward from
        // there, so this one point can orient later faces as well.
        m_inside = (p0 + m_points[i1] + m_points[i2] + m_points[i3]) * 0.25;
        const std::uint32_t tetrahedron[4] = {i0, i1, i2, i3};
        for (int skipped = 0; skipped < 4; ++skipped) {
            std::uint32_t corners[3];
            int k = 0;
            for (int i = 0; i < 4; ++i) {
                // Each face leaves out one corner: skipping the first gives i1, i2, i3. The order
                // of the corners does not matter yet, as addFace settles it.
                if (i != skipped) {
                    corners[k++] = tetrahedron[i];
                }
            }
            addFace(corners[0], corners[1], corners[2]);
        }
        return true;
    }

    void add(std::uint32_t point)
    {
        const kvo::Vec3& p = m_points[point];
        m_visibleEdges.clear();
        bool visible = false;
        for (auto& face : m_faces) {
            // A point inside the hull, on a face or less than the tolerance outside is seen by no
            // face and leaves the hull as it is.
            if (dot(face.normal, p) - face.offset > m_tolerance) {
                visible = true;
                for (int i = 0; i < 3; ++i) {
                    m_visibleEdges.insert(edgeKey(face.corner[i], face.corner[(i + 1) % 3]));
                }
                // The face is only marked here, since erasing it would disturb the loop over
                // m_faces.
                face.offset = deadFace;
            }
        }
        if (!visible) {
            return;
        }
        // The horizon: the edges of the visible faces whose other face stays.
        for (const std::uint64_t edge : m_visibleEdges) {
            const auto from = static_cast<std::uint32_t>(edge >> 32);
            const auto to = static_cast<std::uint32_t>(edge);
            // An edge between two visible faces is present in both directions and drops out. If
            // faces 0, 1, 2 and 0, 2, 3 are seen, 2 to 0 and 0 to 2 cancel, and the rim 0-1, 1-2,
            // 2-3, 3-0 remains.
            if (!m_visibleEdges.contains(edgeKey(to, from))) {
                m_horizon.push_back({from, to});
            }
        }
        std::erase_if(m_faces, [](const HullFace& face) { return face.offset == deadFace; });
        for (const auto& [from, to] : m_horizon) {
            addFace(from, to, point);
        }
        m_horizon.clear();
    }

    std::vector<std::uint32_t> indices() const
    {
        std::vector<std::uint32_t> result;
        result.reserve(m_faces.size() * 3);
        for (const auto& face : m_faces) {
            result.insert(result.end(), face.corner, face.corner + 3);
        }
        return result;
    }

private:
    static constexpr double deadFace = -HUGE_VAL;

    // A face turned to face away from the inside point; a face without area faces nowhere and
    // sees no point.
    void addFace(std::uint32_t a, std::uint32_t b, std::uint32_t c)
    {
        kvo::Vec3 normal = cross(m_points[b] - m_points[a], m_points[c] - m_points[a]);
        const double length = normal.length();
        // A zero normal also gives offset 0, so the distance computed in add is 0 for any point
        // and does not exceed the tolerance.
        normal = length > 0.0 ? normal * (1.0 / length) : kvo::Vec3();
        // A positive product means the normal points at the inside. Swapping two corners reverses
        // the winding, so that it still agrees with the negated normal.
        if (dot(normal, m_inside - m_points[a]) > 0.0) {
            std::swap(b, c);
            normal = normal * -1.0;
        }
        m_faces.push_back({{a, b, c}, normal, dot(normal, m_points[a])});
    }

    const std::vector<kvo::Vec3>& m_points;
    double m_tolerance;
    kvo::Vec3 m_inside;
    std::vector<HullFace> m_faces;
    // This set and the horizon list are working storage for add, kept as members so that their
    // memory can be reused from point to point.
    std::unordered_set<std::uint64_t> m_visibleEdges;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_horizon;
};

} // namespace

MeshData convexHull(const std::vector<kvo::Vec3>& points)
{
    MeshData hull{points, {}};
    // Fewer than four points span no volume, the indices have to fit in 32 bits, and NaN or
    // infinity would upset the distance comparisons. In these cases the points come back without
    // triangles.
    if (points.size() < 4 || points.size() > std::uint64_t{UINT32_MAX} ||
        !std::all_of(points.begin(), points.end(), [](const auto& p) { return p.isFinite(); })) {
        return hull;
    }
    kvo::Vec3 low = points.front();
    kvo::Vec3 high = points.front();
    for (const auto& p : points) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    // Scaling with the diagonal of the bounding box makes the result independent of the unit of
    // length: a diagonal of 10 gives a tolerance of 1e-8.
    HullBuilder builder(points, 1e-9 * (high - low).length());
    if (!builder.start()) {
        return hull;
    }
    // The size limit above lets this 32-bit counter reach the end without wrapping.
    for (std::uint32_t i = 0; i < points.size(); ++i) {
        builder.add(i);
    }
    hull.indices = builder.indices();
    return hull;
}

// Adds up the signed tetrahedra between each triangle and the first vertex; the result is positive
// when the triangles of a closed mesh wind counter-clockwise seen from outside. For the corners
// (0,0,0), (1,0,0), (0,1,0) and (0,0,1), the three faces at the first corner add 0 and the fourth
// adds 1, which gives 1/6. The indices must be valid for the vertices.
double signedVolume(const std::vector<kvo::Vec3>& vertices,
                    const std::vector<std::uint32_t>& indices)
{
    if (vertices.empty()) {
        return 0.0;
    }
    // Tetrahedra from a point near the mesh keep the sum's rounding small.
    const kvo::Vec3 origin = vertices.front();
    double sixTimes = 0.0;
    // Comparing i + 2 leaves out an incomplete last triangle and avoids subtracting from an
    // unsigned size that may be 0.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const kvo::Vec3 a = vertices[indices[i]] - origin;
        const kvo::Vec3 b = vertices[indices[i + 1]] - origin;
        const kvo::Vec3 c = vertices[indices[i + 2]] - origin;
        sixTimes += dot(a, cross(b, c));
    }
    return sixTimes / 6.0;
}

bool isClosed(const std::vector<std::uint32_t>& indices)
{
    if (indices.empty() || indices.size() % 3 != 0) {
        return false;
    }
    std::unordered_map<std::uint64_t, int> runs;
    for (std::size_t i = 0; i < indices.size(); i += 3) {
        for (std::size_t k = 0; k < 3; ++k) {
            // A second run in the same direction means that more than two triangles meet at the
            // edge or that two neighbours wind differently.
            if (++runs[edgeKey(indices[i + k], indices[i + (k + 1) % 3])] > 1) {
                return false;
            }
        }
    }
    // Each edge must also be run in reverse, otherwise it is the border of a hole. A closed
    // tetrahedron has 12 directed edges, which form 6 such pairs.
    return std::all_of(runs.begin(), runs.end(), [&runs](const auto& run) {
        const auto from = static_cast<std::uint32_t>(run.first >> 32);
        const auto to = static_cast<std::uint32_t>(run.first);
        return runs.contains(edgeKey(to, from));
    });
}

} // namespace kvoUtil
