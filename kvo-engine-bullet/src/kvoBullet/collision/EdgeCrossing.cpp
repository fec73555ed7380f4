#include "kvoBullet/collision/EdgeCrossing.h"

#include "kvoBullet/collision/FacedHull.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kvoBullet {

namespace {

// How near two edges' directions must lie to count as one: the sine of the angle between them.
constexpr double parallelWithin = 1e-12;

// Orders the polytope's edges so that parallel ones follow each other, each run one direction.
void groupByDirection(Polytope& polytope)
{
    const auto alongOf = [&](const std::array<int, 2>& edge) {
        return (polytope.corners[edge[1]] - polytope.corners[edge[0]]).normalized();
    };
    polytope.directions.clear();
    const int count = int(polytope.edges.size());
    for (int first = 0; first < count;) {
        EdgeDirection direction{alongOf(polytope.edges[first]), first, 1};
        for (int next = first + 1; next < count; ++next) {
            if (direction.along.cross(alongOf(polytope.edges[next])).length2() <=
                parallelWithin * parallelWithin) {
                std::swap(polytope.edges[first + direction.count++], polytope.edges[next]);
            }
        }
        polytope.directions.push_back(direction);
        first += direction.count;
    }
}

} // namespace

bool polytopeOf(const btCollisionShape* shape, Polytope& polytope)
{
    polytope.corners.clear();
    polytope.edges.clear();
    if (shape->getShapeType() == CONVEX_HULL_SHAPE_PROXYTYPE) {
        const auto* hull = static_cast<const FacedHull*>(shape);
        polytope.corners.assign(hull->corners().begin(), hull->corners().end());
        polytope.edges.assign(hull->edges().begin(), hull->edges().end());
        groupByDirection(polytope);
        return true;
    }
    if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) {
        return false;
    }
    // Corner i lies at +half or -half along each axis k as bit k of i is set or not; an edge
    // joins two corners that differ along one axis.
    const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    for (int i = 0; i < 8; ++i) {
        btVector3 corner;
        for (int k = 0; k < 3; ++k) {
            corner[k] = (i >> k) & 1 ? half[k] : -half[k];
            if (!((i >> k) & 1)) {
                polytope.edges.push_back({i, i | (1 << k)});
            }
        }
        polytope.corners.push_back(corner);
    }
    groupByDirection(polytope);
    return true;
}

namespace {

// The ways out of a triangle's edge: between the normals (each pointing out of the surface, to
// the polytope's side) of the triangle and of its neighbour across the edge, where the two meet
// in a ridge; any way out of an edge without a neighbour; none out of an edge within a flat
// stretch of the surface or at the foot of a valley, where the neighbour goes on with the
// surface (a corner of a prism landing by a flat mesh's edge between two triangles was pushed
// across it, out of the triangle and onto the other, and sank 10 mm).
struct Ridge {
    bool exposed = true;
    btVector3 normal{0, 0, 0};
    btVector3 beyond{0, 0, 0};

    bool lets(const btVector3& way) const
    {
        return exposed && way.dot(normal) >= 0.0 && way.dot(beyond) >= 0.0;
    }
};

// An edge of the polytope and one of the triangle, each from a corner along its span.
struct EdgePair {
    btVector3 from;
    btVector3 span;
    btVector3 fromTriangle;
    btVector3 spanTriangle;
    // Which of the triangle's edges it is.
    int edge;
};

// Two edges that meet across a way, as far apart along it as `apart`.
struct Across {
    double apart;
    btVector3 way;
    EdgePair edges;
};

// The best ways found so far.
struct Ways {
    // The farthest apart the two lie along any way.
    double apart = -SIMD_INFINITY;
    // Along a face's normal or the triangle's, pushing the polytope nowhere down.
    double byFace = -SIMD_INFINITY;
    // Across two edges, pushing the polytope nowhere down, each its shape's outermost along the
    // way, in the order they were measured: those farther apart than `least` alone.
    std::vector<Across> byEdges;
    double least = -SIMD_INFINITY;
};

// How near the outermost corner of a shape along an axis an edge must lie to be outermost (m).
constexpr double outermostWithin = 1e-9;

// Where the polytope and the triangle lie along an axis: the least and the most of each.
struct Extent {
    double low = SIMD_INFINITY;
    double high = -SIMD_INFINITY;
    double lowTriangle = SIMD_INFINITY;
    double highTriangle = -SIMD_INFINITY;
};

Extent extentAlong(const Polytope& polytope, const std::array<btVector3, 3>& triangle,
                   const btVector3& axis)
{
    Extent extent;
    for (const btVector3& corner : polytope.corners) {
        extent.low = std::min(extent.low, double(axis.dot(corner)));
        extent.high = std::max(extent.high, double(axis.dot(corner)));
    }
    for (const btVector3& corner : triangle) {
        extent.lowTriangle = std::min(extent.lowTriangle, double(axis.dot(corner)));
        extent.highTriangle = std::max(extent.highTriangle, double(axis.dot(corner)));
    }
    return extent;
}

// How far apart the polytope and the triangle lie along the axis (of unit length) either way,
// as `extent` has them along it, kept in `ways`: across the two edges where `edges` is given,
// along a face's normal where not.
void measure(const Extent& extent, const btVector3& up, const btVector3& axis,
             const EdgePair* edges, Ways& ways)
{
    const auto& [low, high, lowTriangle, highTriangle] = extent;
    for (const double sign : {1.0, -1.0}) {
        const double apart = sign > 0.0 ? low - highTriangle : lowTriangle - high;
        ways.apart = std::max(ways.apart, apart);
        if (up.dot(axis) * sign < 0.0) {
            continue;
        }
        if (!edges) {
            ways.byFace = std::max(ways.byFace, apart);
            continue;
        }
        // The two edges meet across the axis only where each is its shape's outermost towards
        // the other; any other pair's axis parts the shapes no better than those that do.
        const bool outermost =
            std::abs(axis.dot(edges->from) - (sign > 0.0 ? low : high)) <= outermostWithin &&
            std::abs(axis.dot(edges->fromTriangle) - (sign > 0.0 ? highTriangle : lowTriangle)) <=
                outermostWithin;
        if (outermost && apart > ways.least) {
            ways.byEdges.push_back({apart, axis * sign, *edges});
        }
    }
}

// How far across the other an edge must run for the two to give an axis: the sine of the angle
// between them.
constexpr double leastCrossing = 1e-3;

// Whether the points of the two edges' lines nearest each other lie within both edges; `along`
// is where that point lies along the polytope's edge, as a share of its span.
bool nearestWithin(const EdgePair& edges, double& along)
{
    const btVector3 between = edges.from - edges.fromTriangle;
    const double a = edges.span.length2();
    const double b = edges.span.dot(edges.spanTriangle);
    const double c = edges.spanTriangle.length2();
    const double d = edges.span.dot(between);
    const double e = edges.spanTriangle.dot(between);
    const double denominator = a * c - b * b;
    const double s = (b * e - c * d) / denominator;
    const double t = (a * e - b * d) / denominator;
    along = s;
    return s >= 0.0 && s <= 1.0 && t >= 0.0 && t <= 1.0;
}

// The ways out of the triangle's edge `e`, its neighbour across it reaching `far` (null where it
// has none), `front` the triangle's normal towards the polytope.
Ridge ridgeOf(const std::array<btVector3, 3>& triangle, int e, const btVector3* far,
              const btVector3& front)
{
    Ridge ridge;
    if (!far) {
        return ridge;
    }
    const btVector3& from = triangle[e];
    const btVector3& to = triangle[(e + 1) % 3];
    btVector3 other = (to - from).cross(*far - from);
    if (other.length2() < SIMD_EPSILON * SIMD_EPSILON ||
        front.dot(*far - from) > -leastCrossing * (*far - from).length()) {
        ridge.exposed = false;
        return ridge;
    }
    other.normalize();
    const btVector3& opposite = triangle[(e + 2) % 3];
    ridge.normal = front;
    ridge.beyond = other.dot(opposite - from) > 0.0 ? -other : other;
    return ridge;
}

} // namespace

bool edgeCrossing(const Polytope& polytope, std::span<const FlatFace> faces,
                  const std::array<btVector3, 3>& triangle,
                  const std::function<const btVector3*(int)>& beyond, const btVector3& up,
                  double reach, double prefer, EdgeCrossing& crossing)
{
    Ways ways;
    const btVector3 normal =
        (triangle[1] - triangle[0]).cross(triangle[2] - triangle[0]).normalized();
    measure(extentAlong(polytope, triangle, normal), up, normal, nullptr, ways);
    if (ways.apart > reach) {
        return false;
    }
    // The two meet across edges only where no corner of the triangle lies within the polytope.
    const auto within = [&](const btVector3& corner) {
        return std::all_of(faces.begin(), faces.end(), [&](const FlatFace& face) {
            return face.normal.dot(corner) < face.offset;
        });
    };
    if (std::any_of(triangle.begin(), triangle.end(), within)) {
        return false;
    }
    for (const FlatFace& face : faces) {
        measure(extentAlong(polytope, triangle, face.normal), up, face.normal, nullptr, ways);
    }
    if (ways.apart > reach) {
        return false;
    }
    btVector3 middle(0, 0, 0);
    for (const btVector3& corner : polytope.corners) {
        middle += corner;
    }
    middle /= btScalar(polytope.corners.size());
    const btVector3 front = normal.dot(middle - triangle[0]) < 0.0 ? -normal : normal;
    ways.least = ways.byFace + prefer;
    // Parallel edges of the polytope cross a triangle's edge along one axis, measured once.
    for (int e = 0; e < 3; ++e) {
        const btVector3 spanTriangle = triangle[(e + 1) % 3] - triangle[e];
        for (const EdgeDirection& direction : polytope.directions) {
            btVector3 axis = direction.along.cross(spanTriangle);
            if (axis.length2() < leastCrossing * leastCrossing * spanTriangle.length2()) {
                continue;
            }
            axis.normalize();
            const Extent extent = extentAlong(polytope, triangle, axis);
            for (int k = direction.first; k < direction.first + direction.count; ++k) {
                const auto& [first, second] = polytope.edges[k];
                const EdgePair edges{polytope.corners[first],
                                     polytope.corners[second] - polytope.corners[first],
                                     triangle[e], spanTriangle, e};
                measure(extent, up, axis, &edges, ways);
            }
        }
    }
    if (ways.apart > reach) {
        return false;
    }
    // The farthest apart of the crossings that part the two better than any normal and whose way
    // leaves the triangle's edge, where the edges' nearest points lie within both and it parts
    // them if anything does. The edges' neighbours are sought only where one such might.
    std::stable_sort(
        ways.byEdges.begin(), ways.byEdges.end(),
        [](const Across& one, const Across& other) { return one.apart > other.apart; });
    const auto meets = [&](const Across& across, double& along) {
        return nearestWithin(across.edges, along) && !(ways.apart > 0.0 && across.apart < 0.0);
    };
    double along = 0.0;
    if (std::none_of(ways.byEdges.begin(), ways.byEdges.end(),
                     [&](const Across& across) { return meets(across, along); })) {
        return false;
    }
    std::array<std::optional<Ridge>, 3> ridges;
    for (const Across& across : ways.byEdges) {
        std::optional<Ridge>& ridge = ridges[across.edges.edge];
        if (!ridge) {
            ridge = ridgeOf(triangle, across.edges.edge, beyond(across.edges.edge), front);
        }
        if (ridge->lets(across.way)) {
            if (!meets(across, along)) {
                return false;
            }
            crossing = {across.edges.from + across.edges.span * along, across.way, across.apart};
            return true;
        }
    }
    return false;
}

} // namespace kvoBullet
