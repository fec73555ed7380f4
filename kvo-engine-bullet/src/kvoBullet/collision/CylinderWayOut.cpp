#include "kvoBullet/collision/CylinderWayOut.h"

#include <LinearMath/btVector3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace kvoBullet {
namespace {

// How many sides the polygon the cylinder's side is taken as has (around the side, never within
// it: a corner lies 2 % of the radius beyond it).
constexpr int sideCount = 16;

// The point of the segment from p to q (across the axis, from it) nearest the axis.
btVector3 nearestToAxis(const btVector3& p, const btVector3& q)
{
    const btVector3 d = q - p;
    const double length2 = d.length2();
    if (length2 < SIMD_EPSILON) {
        return p;
    }
    return p + d * std::clamp(-p.dot(d) / length2, 0.0, 1.0);
}

} // namespace

bool wayOutOfCylinder(const Round& round, const btVector3 (&corners)[3], const btVector3& up,
                      btVector3& at, btVector3& along, double& distance)
{
    const double half = round.halfLength + round.margin;
    const double radius = round.coreRadius + round.margin;
    const btVector3& axis = round.axis;
    btVector3 u;
    btVector3 v;
    btPlaneSpace1(axis, u, v);
    // The cylinder as a prism, in a frame centred on it.
    std::array<FaceEdge, sideCount + 2> outline;
    outline[0] = {axis, btScalar(-half)};
    outline[1] = {-axis, btScalar(-half)};
    for (int k = 0; k < sideCount; ++k) {
        const double angle = 2.0 * SIMD_PI * k / sideCount;
        outline[k + 2] = {-(u * std::cos(angle) + v * std::sin(angle)), btScalar(-radius)};
    }
    std::vector<btVector3> part{corners[0] - round.centre, corners[1] - round.centre,
                                corners[2] - round.centre};
    std::vector<btVector3> scratch;
    cutToOutline(part, outline, scratch);
    if (part.empty()) {
        return false;
    }
    // Across the end it lies nearer: past its point deepest from that end.
    const btVector3* lowest = &part.front();
    const btVector3* highest = &part.front();
    for (const btVector3& point : part) {
        lowest = point.dot(axis) < lowest->dot(axis) ? &point : lowest;
        highest = point.dot(axis) > highest->dot(axis) ? &point : highest;
    }
    double depth = SIMD_INFINITY;
    btVector3 onTriangle(0, 0, 0);
    const auto keep = [&](const btVector3& way, double deep, const btVector3& point) {
        if (way.dot(up) >= 0.0 && deep < depth) {
            along = way;
            depth = deep;
            onTriangle = point;
        }
    };
    if (half - lowest->dot(axis) < half + highest->dot(axis)) {
        keep(-axis, half - lowest->dot(axis), *lowest);
    } else {
        keep(axis, half + highest->dot(axis), *highest);
    }
    // Across the side: away from its point nearest the axis, on its outline unless the axis
    // passes through it.
    btVector3 nearest(0, 0, 0);
    double apart = SIMD_INFINITY;
    double turn = 0.0;
    for (std::size_t i = 0; i < part.size(); ++i) {
        const btVector3& p = part[i];
        const btVector3& q = part[(i + 1) % part.size()];
        const btVector3 acrossP = p - axis * p.dot(axis);
        const btVector3 acrossQ = q - axis * q.dot(axis);
        const btVector3 onEdge = nearestToAxis(acrossP, acrossQ);
        if (onEdge.length() < apart) {
            apart = onEdge.length();
            const double share = (acrossQ - acrossP).length2() < SIMD_EPSILON
                                     ? 0.0
                                     : (onEdge - acrossP).length() / (acrossQ - acrossP).length();
            nearest = p + (q - p) * share;
        }
        turn += std::atan2(acrossP.cross(acrossQ).dot(axis), acrossP.dot(acrossQ));
    }
    if (std::abs(turn) < SIMD_PI && apart > SIMD_EPSILON) {
        const btVector3 outward = nearest - axis * nearest.dot(axis);
        keep(-outward / outward.length(), radius - apart, nearest);
    }
    if (depth == SIMD_INFINITY) {
        return false;
    }
    distance = -depth;
    at = round.centre + onTriangle + along * distance;
    return true;
}

} // namespace kvoBullet
