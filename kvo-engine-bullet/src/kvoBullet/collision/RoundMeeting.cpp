#include "kvoBullet/collision/RoundMeeting.h"

#include "kvoBullet/collision/CylinderWayOut.h"
#include "kvoBullet/collision/TriangleNearest.h"

#include <algorithm>

namespace kvoBullet {

TriangleMeeting roundMeeting(const Round& round, const MeshTriangle& triangle,
                             const btVector3& normal, double better, const btVector3& up,
                             btVector3& at, btVector3& along, double& distance)
{
    const double radius = round.coreRadius + round.margin;
    const bool capsule = round.coreRadius == 0.0;
    const btVector3 half =
        round.axis * (capsule ? round.halfLength : round.halfLength + round.margin);
    const btVector3 from = round.centre - half;
    const btVector3 to = round.centre + half;
    const double fromEnd = normal.dot(from - triangle.corners[0]);
    const double fromOther = normal.dot(to - triangle.corners[0]);
    if (better >= 0.0 || std::min(fromEnd, fromOther) >= radius ||
        std::max(fromEnd, fromOther) <= -radius) {
        return TriangleMeeting::byPlane;
    }
    double share = 0.0;
    btVector3 onTriangle;
    const bool apartFromAxis = nearestToSegment(from, to, triangle.corners, share, onTriangle);
    if (!capsule && (!apartFromAxis || share <= 0.0 || share >= 1.0)) {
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
    if (apart < SIMD_EPSILON || apart >= radius || apart - radius <= better) {
        return TriangleMeeting::byPlane;
    }
    along = -outward / apart;
    distance = apart - radius;
    at = onTriangle + along * distance;
    return TriangleMeeting::across;
}

} // namespace kvoBullet
