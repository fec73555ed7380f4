#pragma once

// Nearest points of a triangle: to a point, and to a segment.

#include <LinearMath/btVector3.h>

namespace kvoBullet {

// The point of the triangle abc nearest p.
btVector3 nearestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b,
                            const btVector3& c);

// The points of the segment from p to q and of the triangle (its corners, of a non-zero area)
// nearest each other: `along` is the first's share of the way from p to q, `onTriangle` the
// second. False where the segment passes through the triangle (no nearest pair apart).
bool nearestToSegment(const btVector3& p, const btVector3& q, const btVector3 (&corners)[3],
                      double& along, btVector3& onTriangle);

} // namespace kvoBullet
