#pragma once

#include "kvoCollide/Shape.h"
#include "kvoCollide/SolidMass.h"

namespace kvoCollide::internal {

// The solid of unit density that a shape fills, in the shape's own frame (its local transform
// not applied). `fromHull`: a triangle mesh that closes no surface, or closes one inside out,
// counts as its convex hull. Massless for a height field, a shape whose sizes are not positive
// and finite, and points or a mesh that enclose no volume.
struct ShapeSolid {
    SolidMass solid;
    bool fromHull = false;
};

ShapeSolid shapeSolid(const Shape& shape);

} // namespace kvoCollide::internal
