#include "kvoBullet/collision/RoundMeeting.h"

#include "kvoBullet/collision/CylinderWayOut.h"
#include "kvoBullet/collision/TriangleNearest.h"

#include <algorithm>

namespace kvoBullet {
namespace {

// Within this of a triangle a point lies on it (m).
constexpr double onSurface = 1e-9;

// Whether the surface of the triangles near `at` (a point of one of them) reaches nowhere beyond
// the plane through `at` across `along`: each triangle that `at` lies on has its corners on or
// behind that plane, so that `at` is where the surface reaches farthest along `along` (a needle's
// tip, a ridge), not a point of an edge or a corner within a flat stretch of it.
bool reachesFarthest(std::span<const MeshTriangle> triangles, const btVector3& at,
                     const btVector3& along)
{
    for (const MeshTriangle& triangle : triangles) {
        // Most lie nowhere near it.
        bool near = true;
        for (int k = 0; k < 3; ++k) {
            const auto [low, high] = std::minmax(
                {triangle.corners[0][k], triangle.corners[1][k], triangle.corners[2][k]});
            near = near && at[k] >= low - onSurface && at[k] <= high + onSurface;
        }
        if (!near) {
            continue;
        }
        const btVector3 nearest =
            nearestOnTriangle(at, triangle.corners[0], triangle.corners[1], triangle.corners[2]);
        if ((nearest - at).length2() > onSurface * onSurface) {
            continue;
        }
        for (const btVector3& corner : triangle.corners) {
            if (along.dot(corner - at) > onSurface) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

TriangleMeeting roundMeeting(const Round& round, const MeshTriangle& triangle,
                             std::span<const MeshTriangle> nearby, const btVector3& normal,
                             double better, const btVector3& up, btVector3& at, btVector3& along,
                             double& distance)
{
    const double radius = round.coreRadius + round.margin;
    const bool capsule = round.coreRadius == 0.0;
    const btVector3 half =
        round.axis * (capsule ? round.halfLength : round.halfLength + round.margin);
    const btVector3 from = round.centre - half;
    const btVector3 to = round.centre + half;
    const double fromEnd = normal.dot(from - triangle.corners[0]);
    const double fromOther = normal.dot(to - triangle.corners[0]);
    if (std::max(fromEnd, fromOther) <= -radius) {
        return TriangleMeeting::byPlane;
    }
    double share = 0.0;
    btVector3 onTriangle;
    const bool apartFromAxis = nearestToSegment(from, to, triangle.corners, share, onTriangle);
    if (!capsule && (!apartFromAxis || share <= 0.0 || share >= 1.0)) {
        if (better >= 0.0) {
            return TriangleMeeting::byPlane;
        }
        if (!wayOutOfCylinder(round, triangle.corners, up, at, along, distance)) {
            return normal.dot(up) < 0.0 ? TriangleMeeting::none : TriangleMeeting::byPlane;
        }
        return distance > better ? TriangleMeeting::across : TriangleMeeting::byPlane;
    }
    if (!apartFromAxis) {
        return TriangleMeeting::byPlane;
    }
    const btVector3 outward = onTriangle - (from + (to - from) * share);
    const double apart = outward.length();
    if (apart < SIMD_EPSILON || apart - radius <= better) {
        return TriangleMeeting::byPlane;
    }
    along = -outward / apart;
    distance = apart - radius;
    if (apart >= radius &&
        (along.dot(normal) > onFace || !reachesFarthest(nearby, onTriangle, along))) {
        return TriangleMeeting::byPlaneApart;
    }
    at = onTriangle + along * distance;
    return TriangleMeeting::across;
}

} // namespace kvoBullet
