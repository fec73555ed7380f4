#pragma once

#include "kvo/Constraint.h"

namespace kvo {

// A ball joint: free to turn about any axis. Rows: three translational (normal, cross,
// main).
class BallJoint : public Constraint {
public:
    BallJoint(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2);
};

using BallJointRef = ref_ptr<BallJoint>;

} // namespace kvo
