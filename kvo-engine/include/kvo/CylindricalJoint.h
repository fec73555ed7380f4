#pragma once

#include "kvo/Constraint2DOF.h"

namespace kvo {

// A cylindrical joint: free to slide along and turn about the main axis. Rows: two
// rotational (normal, cross), then two translational (normal, cross).
class CylindricalJoint : public Constraint2DOF {
public:
    CylindricalJoint(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2);
};

using CylindricalJointRef = ref_ptr<CylindricalJoint>;

} // namespace kvo
