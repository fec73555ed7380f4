#pragma once

// The shortest way out of a cylinder for a triangle that has reached into it near or through one
// of its ends.

#include "kvoBullet/collision/ContactShapes.h"

#include <LinearMath/btVector3.h>

namespace kvoBullet {

// The part of the triangle (its corners) within the cylinder (its round shape, a core of non-zero
// radius, all in one frame) and the shallower of two ways to move the cylinder off it: along the
// axis, across the end the part lies nearer, or across the side, away from the part's point
// nearest the axis (none where the axis passes through the part); a way that moves it anywhere
// along -`up` is none. `along` is that way, of unit length, `distance` (negative) how far, and
// `at` the point of the cylinder's surface that move takes off the triangle. False where no part
// of the triangle lies within the cylinder, or it has no way out.
bool wayOutOfCylinder(const Round& round, const btVector3 (&corners)[3], const btVector3& up,
                      btVector3& at, btVector3& along, double& distance);

} // namespace kvoBullet
