#pragma once

// How a triangle of a mesh near a round shape (a cylinder or a capsule) meets it: by the
// triangle's plane, across the shape's side, or out of a cylinder's end.

#include "kvoBullet/collision/ContactShapes.h"
#include "kvoBullet/collision/MeshTriangles.h"

#include <LinearMath/btVector3.h>

#include <span>

namespace kvoBullet {

// How a triangle near a round shape is met.
enum class TriangleMeeting {
    // Along its own normal, from its plane.
    byPlane,
    // So, but nowhere nearer than the triangle lies to the shape (`distance`): a triangle a radius
    // or more from the axis reaches nowhere into the shape, and a point its plane takes as nearer
    // lies beside it, not over it (a needle's face whose plane passed 8.4 cm above a cylinder
    // lying beyond the needle's edge took it as that deep, and pushed it through the needle).
    byPlaneApart,
    // Along the line roundMeeting gives.
    across,
    // Not at all.
    none,
};

// How the triangle meets the round shape (its core in the mesh's frame) where the triangle's plane
// parts them worse than the side does (a needle's tip or edge under the side, or reached into it):
// the triangle's point nearest the shape's axis is met across the side, along the line from the
// axis through it, as far from the side or as deep within it as it lies (`at` on the side, the
// normal on the triangle `along`, their `distance`), where that parts them better than `better`
// (the plane's distance, as far as the shape's deepest point lies behind it, and a little more).
// Apart, only where that line leaves the triangle more than onFace off its normal (nearer it, the
// plane meets the side as well, with the points it keeps ahead of the step) and the point is where
// the surface around it (`nearby`, the triangles near the shape) reaches farthest towards the axis,
// not an edge or a corner within a flat stretch of it; else by the plane, no nearer than that.
// Measured by the plane alone, the tip of a needle under a falling cylinder's side was met along
// the needle's all but level normal, or not at all where no point of the side lay over one of its
// faces: at 60 Hz a cylinder falling at 4.9 m/s met no contact 8.3 cm above a tip, and a step later
// the plane of a face of the tip took its end, above the surface beyond the tip, as 3 cm behind
// that face, and pushed it along the face's normal, off the tip's top: the tip went into the side,
// and the cylinder, wedged among the needles, was pushed 12 cm across, below the surface, and fell
// through the field. Without the onFace bound, round shapes dropped onto a mesh of bumps 2 cm high
// were corrected beyond their speeds in more steps.
// A capsule's axis is the segment its ends are round about. A cylinder's reaches to its flat
// ends: a triangle whose point nearest it lies at an end, or that the axis passes through, is met
// by the plane while the plane finds them apart, and within them by the shortest way out of the
// cylinder that pushes it nowhere along -`up` (a height field's up, zero for a mesh;
// wayOutOfCylinder); where it has none such and the triangle's normal (its unit `normal`, turned
// towards the shape's middle) points down into the field, not at all: a needle's tip 5.9 cm into a
// cylinder's end, along the axis, was met along the needle's plane, turned down, 11 cm deep, and
// pushed the cylinder 11.5 cm across and down in one step, through the field. By the plane
// elsewhere, or where the axis lies a radius or more behind it.
TriangleMeeting roundMeeting(const Round& round, const MeshTriangle& triangle,
                             std::span<const MeshTriangle> nearby, const btVector3& normal,
                             double better, const btVector3& up, btVector3& at, btVector3& along,
                             double& distance);

} // namespace kvoBullet
