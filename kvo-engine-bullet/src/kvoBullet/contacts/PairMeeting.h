#pragma once

// Where two bodies moving along straight lines first touch: the share of their moves at which
// they meet and the normal there.

#include <LinearMath/btVector3.h>

class btCollisionObject;

namespace kvoBullet {

struct PairMeeting {
    // Of the moves, from 0 (where the bodies stand) to 1 (where the moves take them).
    double share;
    // On the second body, towards the first.
    btVector3 normal;
    // How far on along the normal from the meeting the bodies may be moved into each other and
    // still be found in each other across it: moved on farther, a shape can pass the other's
    // middle and be found on its far side (a ball in a thin floor), or be found sideways (a box
    // sunk deeper in a floor than it is wide).
    double depth;
};

// What meetingOf finds: the bodies do not meet within their moves (or have no convex shapes to
// meet on), some pair of their convex shapes touches or overlaps already where they stand, or
// they meet on the way.
enum class MeetingFound { apart, inTouch, met };

// Where the first body, moved by `move0` without turning, and the second, moved by `move1`,
// first touch on the way, on any pair of their convex shapes that may collide. In touch where
// they stand, `meeting.normal` is the normal of the shapes found touching (none where their cores
// overlap).
MeetingFound meetingOf(const btCollisionObject* body0, const btVector3& move0,
                       const btCollisionObject* body1, const btVector3& move1,
                       PairMeeting& meeting);

} // namespace kvoBullet
