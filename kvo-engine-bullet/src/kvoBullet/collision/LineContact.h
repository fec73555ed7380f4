#pragma once

class btPersistentManifold;

namespace kvoBullet {

// Makes the points of a manifold between a cylinder or a capsule and a flat face of a box or a
// convex hull the ends of the line along which the round shape reaches the face: the lowest line
// of its sides over the face (a cylinder's at its full radius from end to end, a capsule's the
// margin below its core), cut off where the face's flat part ends, each end with its distance
// where the bodies stand. A round shape lying on the face rests on both ends of its line at once,
// one rolling on it is held where it touches now, and no point found at an earlier pose trails
// behind it. The ends farther than the manifold's breaking threshold are left out. Each end takes
// over the nearest point found before (its material and what the solver kept on it); where both
// take over one point, the farther starts from no push.
// A pair that has not `met` on its way (Collisions.h; a body resting, rolling or sliding on a box
// or hull that does not move) whose contact was found ahead on an edge or a corner of the box or
// hull, or on a face the round shape is off where the bodies stand, is found again where they
// stand: on the face the shape lies on, or across the edge or the corner it leans on, the line held
// where the edge runs alongside it (a ball's line is its one point). A ball otherwise, a pair that
// has met, a box or hull that moves, a cylinder whose axis is nearer the face's normal than its
// face (it stands on an end), or another pair of shapes (a triangle mesh among them) leaves the
// manifold as it is.
void holdLineContact(btPersistentManifold& manifold, bool met);

} // namespace kvoBullet
