#pragma once

// How a triangle of a mesh near a round shape (a cylinder or a capsule) meets it: by the
// triangle's plane, across the shape's side, or out of a cylinder's end.

#include "kvoBullet/collision/ContactShapes.h"

#include <LinearMath/btVector3.h>

namespace kvoBullet {

// A triangle of a mesh (its corners in the mesh's frame), with the part and the index the mesh
// gives it.
struct MeshTriangle {
    btVector3 corners[3];
    int part;
    int index;
};

// How a triangle near a round shape is met.
enum class TriangleMeeting {
    // Along its own normal, from its plane.
    byPlane,
    // Along the line roundMeeting gives.
    across,
    // Not at all.
    none,
};

// Where a triangle has reached into a round shape's side (its core in the mesh's frame; a
// needle's tip or edge under it): the triangle's point nearest the shape's axis, where that lies
// within the side's radius of the axis, is met across the side, along the line from the axis
// through it, as deep as it lies within the side (`at` on the side, the normal on the triangle
// `along`, their `distance`). A capsule's axis is the segment its ends are round about. A
// cylinder's reaches to its flat ends: a triangle whose point nearest it lies at an end, or that
// the axis passes through, is met by the shortest way out of the cylinder that pushes it nowhere
// along -`up` (a height field's up, zero for a mesh; wayOutOfCylinder); where it has none such and
// the triangle's normal (its unit `normal`, turned towards the shape's middle) points down into
// the field, not at all: a needle's tip 5.9 cm into a cylinder's end, along the axis, was met
// along the needle's plane, turned down, 11 cm deep, and pushed the cylinder 11.5 cm across and
// down in one step, through the field. By the plane elsewhere, or where the plane parts the two
// as well, to within `better`: always where that plane finds them apart, or where the axis lies
// a radius or more before or behind it.
TriangleMeeting roundMeeting(const Round& round, const MeshTriangle& triangle,
                             const btVector3& normal, double better, const btVector3& up,
                             btVector3& at, btVector3& along, double& distance);

} // namespace kvoBullet
