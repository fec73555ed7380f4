#pragma once

#include "kvo/Constraint.h"

namespace kvo {

// A lock joint: no free degree of freedom. Rows: three translational (normal, cross,
// main), then three rotational (normal, cross, main).
class LockJoint : public Constraint {
public:
    LockJoint(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2);
};

using LockJointRef = ref_ptr<LockJoint>;

} // namespace kvo
