// The row layout of each joint kind. Degree-of-freedom index d of a joint is its d-th row
// counted over these elementary constraints in order.

#include "kvo/BallJoint.h"
#include "kvo/CylindricalJoint.h"
#include "kvo/Hinge.h"
#include "kvo/LockJoint.h"
#include "kvo/Prismatic.h"

namespace kvo {

// Three translational rows followed by two rotational ones, with rotation about MAIN left free.
// The order of the calls fixes the indices: 0 to 2 are translational, and 3 is the rotational
// NORMAL row.
Hinge::Hinge(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2)
    : Constraint1DOF(body1, frame1, body2, frame2, Dof::ROTATIONAL)
{
    addRows(Dof::TRANSLATIONAL, {Dof::NORMAL, Dof::CROSS, Dof::MAIN});
    addRows(Dof::ROTATIONAL, {Dof::NORMAL, Dof::CROSS});
}

// The rotational rows come first here, so index 3 is the translational NORMAL row, unlike in a
// hinge. Translation along MAIN is left free.
Prismatic::Prismatic(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2)
    : Constraint1DOF(body1, frame1, body2, frame2, Dof::TRANSLATIONAL)
{
    addRows(Dof::ROTATIONAL, {Dof::NORMAL, Dof::CROSS, Dof::MAIN});
    addRows(Dof::TRANSLATIONAL, {Dof::NORMAL, Dof::CROSS});
}

// Both MAIN rows are left out, so the bodies may turn about that axis and slide along it; indices
// 2 and 3 are translational.
CylindricalJoint::CylindricalJoint(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2)
    : Constraint2DOF(body1, frame1, body2, frame2)
{
    addRows(Dof::ROTATIONAL, {Dof::NORMAL, Dof::CROSS});
    addRows(Dof::TRANSLATIONAL, {Dof::NORMAL, Dof::CROSS});
}

BallJoint::BallJoint(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2)
    : Constraint(body1, frame1, body2, frame2)
{
    addRows(Dof::TRANSLATIONAL, {Dof::NORMAL, Dof::CROSS, Dof::MAIN});
}

// All six rows are present, so no relative motion is left free.
LockJoint::LockJoint(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2)
    : Constraint(body1, frame1, body2, frame2)
{
    addRows(Dof::TRANSLATIONAL, {Dof::NORMAL, Dof::CROSS, Dof::MAIN});
    addRows(Dof::ROTATIONAL, {Dof::NORMAL, Dof::CROSS, Dof::MAIN});
}

} // namespace kvo
