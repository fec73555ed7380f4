#include "kvoBullet/collision/EdgeCrossing.h"

#include "kvoBullet/collision/FacedHull.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include <algorithm>
#include <cmath>

namespace kvoBullet {

bool polytopeOf(const btCollisionShape* shape, Polytope& polytope)
{
    polytope.corners.clear();
    polytope.edges.clear();
    if (shape->getShapeType() == CONVEX_HULL_SHAPE_PROXYTYPE) {
        const auto* hull = static_cast<const FacedHull*>(shape);
        polytope.corners.assign(hull->corners().begin(), hull->corners().end());
        polytope.edges.assign(hull->edges().begin(), hull->edges().end());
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
    const Ridge* ridge;
};

// The best ways found so far.
struct Ways {
    // The farthest apart the two lie along any way.
    double apart = -SIMD_INFINITY;
    // Along a face's normal or the triangle's, pushing the polytope nowhere down.
    double byFace = -SIMD_INFINITY;
    // Across two edges, pushing the polytope nowhere down: the way and the edges.
    double byEdges = -SIMD_INFINITY;
    btVector3 way;
    EdgePair edges;
};

// How near the outermost corner of a shape along an axis an edge must lie to be outermost (m).
constexpr double outermostWithin = 1e-9;

// How far apart the polytope and the triangle lie along the axis (of unit length) either way,
// kept in `ways`: across the two edges where `edges` is given, along a face's normal where not.
void measure(const Polytope& polytope, const std::array<btVector3, 3>& triangle,
             const btVector3& up, const btVector3& axis, const EdgePair* edges, Ways& ways)
{
    double low = SIMD_INFINITY;
    double high = -SIMD_INFINITY;
    for (const btVector3& corner : polytope.corners) {
        low = std::min(low, double(axis.dot(corner)));
        high = std::max(high, double(axis.dot(corner)));
    }
    double lowTriangle = SIMD_INFINITY;
    double highTriangle = -SIMD_INFINITY;
    for (const btVector3& corner : triangle) {
        lowTriangle = std::min(lowTriangle, double(axis.dot(corner)));
        highTriangle = std::max(highTriangle, double(axis.dot(corner)));
    }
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
        if (outermost && apart > ways.byEdges && edges->ridge->lets(axis * sign)) {
            ways.byEdges = apart;
            ways.way = axis * sign;
            ways.edges = *edges;
        }
    }
}

// How far across the other an edge must run for the two to give an axis: the sine of the angle
// between them.
constexpr double leastCrossing = 1e-3;

} // namespace

bool edgeCrossing(const Polytope& polytope, std::span<const FlatFace> faces,
                  const std::array<btVector3, 3>& triangle,
                  const std::array<const btVector3*, 3>& beyond, const btVector3& up, double reach,
                  double prefer, EdgeCrossing& crossing)
{
    Ways ways;
    const btVector3 normal =
        (triangle[1] - triangle[0]).cross(triangle[2] - triangle[0]).normalized();
    measure(polytope, triangle, up, normal, nullptr, ways);
    if (ways.apart > reach) {
        return false;
    }
    for (const FlatFace& face : faces) {
        measure(polytope, triangle, up, face.normal, nullptr, ways);
    }
    btVector3 middle(0, 0, 0);
    for (const btVector3& corner : polytope.corners) {
        middle += corner;
    }
    middle /= btScalar(polytope.corners.size());
    const btVector3 front = normal.dot(middle - triangle[0]) < 0.0 ? -normal : normal;
    std::array<Ridge, 3> ridges;
    for (int e = 0; e < 3; ++e) {
        const btVector3* far = beyond[e];
        if (!far) {
            continue;
        }
        const btVector3& from = triangle[e];
        const btVector3& to = triangle[(e + 1) % 3];
        btVector3 other = (to - from).cross(*far - from);
        if (other.length2() < SIMD_EPSILON * SIMD_EPSILON ||
            front.dot(*far - from) > -leastCrossing * (*far - from).length()) {
            ridges[e].exposed = false;
            continue;
        }
        other.normalize();
        const btVector3& opposite = triangle[(e + 2) % 3];
        ridges[e].normal = front;
        ridges[e].beyond = other.dot(opposite - from) > 0.0 ? -other : other;
    }
    for (const auto& [first, second] : polytope.edges) {
        for (int e = 0; e < 3; ++e) {
            const EdgePair edges{polytope.corners[first],
                                 polytope.corners[second] - polytope.corners[first], triangle[e],
                                 triangle[(e + 1) % 3] - triangle[e], &ridges[e]};
            const btVector3 axis = edges.span.cross(edges.spanTriangle);
            if (axis.length2() < leastCrossing * leastCrossing * edges.span.length2() *
                                     edges.spanTriangle.length2()) {
                continue;
            }
            measure(polytope, triangle, up, axis.normalized(), &edges, ways);
        }
    }
    if (ways.apart > reach || ways.byEdges <= ways.byFace + prefer ||
        (ways.apart > 0.0 && ways.byEdges < 0.0)) {
        return false;
    }
    // The points of the two edges' lines nearest each other.
    const EdgePair& edges = ways.edges;
    const btVector3 between = edges.from - edges.fromTriangle;
    const double a = edges.span.length2();
    const double b = edges.span.dot(edges.spanTriangle);
    const double c = edges.spanTriangle.length2();
    const double d = edges.span.dot(between);
    const double e = edges.spanTriangle.dot(between);
    const double denominator = a * c - b * b;
    const double s = (b * e - c * d) / denominator;
    const double t = (a * e - b * d) / denominator;
    if (s < 0.0 || s > 1.0 || t < 0.0 || t > 1.0) {
        return false;
    }
    crossing = {edges.from + edges.span * s, ways.way, ways.byEdges};
    return true;
}

} // namespace kvoBullet
