#pragma once

#include "kvo/Constraint.h"

#include <LinearMath/btTransform.h>

class btGeneric6DofSpring2Constraint;

namespace kvoBullet {

// How every joint kind sits on the solver's six-degree-of-freedom joint (translations along
// the attachment frame's axes 0 to 2, rotations about them 3 to 5). Look here first when a
// joint does not move as its rows and controllers say.
//
// - Each enabled ordinary row locks its axis, as soft as its compliance and damping make it;
//   a slack joint's locked axes move freely within its play (its distances along the
//   translational axes normal, cross and main, its angle about every rotational one).
// - Every other axis is free, and its controllers act on it: the built-in ones of each free
//   coordinate (one for hinges and prismatics, two for cylindrical joints) and the secondary
//   ones, in this order: ranges, motors, friction (where no motor acts), locks (a lock wins
//   over a range; the last of a kind on an axis wins).
// - A friction controller is a motor at speed 0 whose force reaches the larger of its
//   minimum static force range's bounds and its coefficient times the joint's force in the
//   last step (`jointForce`).
// - The solver measures angles only within a half turn either way of zero, and takes no
//   bound beyond. A joint turning about its main axis (hinge, cylindrical) therefore counts
//   its whole turns in `mainAngle`, which is its angle at the last step, and the solver gets
//   the second attachment frame turned by it, so that its angle starts each step near zero;
//   range bounds and lock positions about the main axis reach the solver less that angle,
//   held within a half turn (a range wider than a turn, a lock beyond a half turn); a range
//   bounded beyond a half turn either way leaves the angle free. Start `mainAngle` at 0 for a
//   new joint.
void configureJoint(const kvo::Constraint& constraint, btGeneric6DofSpring2Constraint& joint,
                    const btTransform& frame1, const btTransform& frame2, double& mainAngle,
                    double timeStep, double jointForce);

} // namespace kvoBullet
