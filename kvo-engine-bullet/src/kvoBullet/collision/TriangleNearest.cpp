/*
 * Finds nearest points by sorting out which feature of a triangle faces the query: a corner, a
 * side or the inside. The segment search builds on the point search. It first rules out that the
 * segment passes through the triangle, then takes the closest of five candidate pairs: each end
 * against the whole triangle, and each side against the segment. When it returns false, its
 * outputs are not written.
 */
#include "kvoBullet/collision/TriangleNearest.h"

#include <algorithm>

namespace kvoBullet {

btVector3 nearestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b,
                            const btVector3& c)
{
    const btVector3 ab = b - a;
    const btVector3 ac = c - a;
    const btVector3 ap = p - a;
    const double d1 = ab.dot(ap);
    const double d2 = ac.dot(ap);
    // The tests run in order and each return relies on the earlier ones having failed, so they
    // cannot be rearranged freely.
    if (d1 <= 0.0 && d2 <= 0.0) {
        return a;
    }
    const btVector3 bp = p - b;
    const double d3 = ab.dot(bp);
    const double d4 = ac.dot(bp);
    if (d3 >= 0.0 && d4 <= d3) {
        return b;
    }
    // Up to a common factor, vc is the weight of c, negative beyond side ab. With a = (0,0,0), b =
    // (2,0,0), c = (0,2,0) and p = (1,-1,0), d1 = 2 and d3 = -2, vc = -8, and the point is a + ab
    // * 2/4 = (1,0,0).
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) {
        return a + ab * (d1 / (d1 - d3));
    }
    const btVector3 cp = p - c;
    const double d5 = ab.dot(cp);
    const double d6 = ac.dot(cp);
    if (d6 >= 0.0 && d5 <= d6) {
        return c;
    }
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) {
        return a + ac * (d2 / (d2 - d6));
    }
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && d4 - d3 >= 0.0 && d5 - d6 >= 0.0) {
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    // Inside, the weights add up to more than zero for a triangle with area. For the same triangle
    // and p = (0.5,0.5,1) they are va = 8, vb = 4, vc = 4, giving (0.5,0.5,0).
    const double denominator = 1.0 / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

namespace {

// The shares of the way along two segments (from p1 by d1, from p2 by d2, the second not of
// zero length) of their points nearest each other.
void nearestOfSegments(const btVector3& p1, const btVector3& d1, const btVector3& p2,
                       const btVector3& d2, double& s, double& t)
{
    const btVector3 r = p1 - p2;
    const double a = d1.length2();
    const double e = d2.length2();
    const double f = d2.dot(r);
    // The first segment is as good as a point: dividing by its length would blow up, so only t is
    // sought.
    if (a <= SIMD_EPSILON * e) {
        s = 0.0;
        t = std::clamp(f / e, 0.0, 1.0);
        return;
    }
    const double b = d1.dot(d2);
    const double c = d1.dot(r);
    const double denominator = a * e - b * b;
    // Parallel segments have no single nearest pair, so s starts at 0 and t follows from it.
    s = denominator > SIMD_EPSILON * a * e ? std::clamp((b * f - c * e) / denominator, 0.0, 1.0)
                                           : 0.0;
    // Nearest point on the second line for this s. If it falls off the segment, t goes to that end
    // and s is worked out anew for it.
    t = (b * s + f) / e;
    if (t < 0.0) {
        t = 0.0;
        s = std::clamp(-c / a, 0.0, 1.0);
    } else if (t > 1.0) {
        t = 1.0;
        s = std::clamp((b - c) / a, 0.0, 1.0);
    }
}

} // namespace

bool nearestToSegment(const btVector3& p, const btVector3& q, const btVector3 (&corners)[3],
                      double& along, btVector3& onTriangle)
{
    const btVector3& a = corners[0];
    const btVector3 normal = (corners[1] - a).cross(corners[2] - a);
    const double fromP = normal.dot(p - a);
    const double fromQ = normal.dot(q - a);
    // An end in the plane counts with the negative side, so the two distances differ here and the
    // division below is never by zero: 3 and -1 cross at 0.75.
    if ((fromP <= 0.0) != (fromQ <= 0.0)) {
        // Where it crosses the triangle's plane: within the triangle, it passes through.
        const btVector3 crossing = p + (q - p) * (fromP / (fromP - fromQ));
        bool within = true;
        for (int e = 0; e < 3; ++e) {
            const btVector3& from = corners[e];
            within =
                within && (corners[(e + 1) % 3] - from).cross(crossing - from).dot(normal) >= 0.0;
        }
        if (within) {
            return false;
        }
    }
    double nearest = SIMD_INFINITY;
    const auto keep = [&](double share, const btVector3& on) {
        const double apart = (p + (q - p) * share - on).length2();
        // On a tie the earlier candidate stays.
        if (apart < nearest) {
            nearest = apart;
            along = share;
            onTriangle = on;
        }
    };
    // Without a crossing, a nearest pair can be found at an end of the segment or on a side of the
    // triangle, so these five candidates are enough.
    keep(0.0, nearestOnTriangle(p, a, corners[1], corners[2]));
    keep(1.0, nearestOnTriangle(q, a, corners[1], corners[2]));
    for (int e = 0; e < 3; ++e) {
        const btVector3& from = corners[e];
        const btVector3 side = corners[(e + 1) % 3] - from;
        double s = 0.0;
        double t = 0.0;
        nearestOfSegments(p, q - p, from, side, s, t);
        keep(s, from + side * t);
    }
    return true;
}

} // namespace kvoBullet
