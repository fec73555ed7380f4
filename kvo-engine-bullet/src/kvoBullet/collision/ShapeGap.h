#pragma once

// The gap between two convex shapes, as the physics library's search for their nearest points
// finds it.

#include <LinearMath/btTransform.h>

class btConvexShape;

namespace kvoBullet {

// A convex shape of a body, where it stands.
struct ConvexPart {
    const btConvexShape* shape;
    btTransform place;
};

// The gap between two convex shapes (negative: their overlap) and its normal on the second.
struct ShapeGap {
    double distance;
    btVector3 normal;
};

// The gap between `a` moved by `byA` and `b` moved by `byB` (without turning). Farther apart
// than `reach`, the search stops as soon as it shows that, reporting a gap beyond it. False
// where the shapes' cores (the shapes without their margins) overlap: how deep does not matter
// to its callers, and finding it costs most.
bool gapOf(const ConvexPart& a, const btVector3& byA, const ConvexPart& b, const btVector3& byB,
           double reach, ShapeGap& gap);

} // namespace kvoBullet
