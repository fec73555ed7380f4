#pragma once

#include "kvo/Constraint.h"

#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>

namespace kvoBullet {

// What a step leaves in a one-degree-of-freedom joint for its readers (Constraint1DOF::getAngle,
// getCurrentSpeed, ElementaryConstraint::getCurrentForce), read from where the step left its
// bodies; a joint of any other kind is left as it is.
// - The coordinate as the attachment frames place the bodies, an angle with its whole turns
//   counted on from the angle of the step before (a step turns a joint less than a half turn).
// - Its rate: the bodies' relative velocity along, or about, the second frame's main axis.
// - Each enabled controller (built in or secondary) the force, or torque, that the joint applied
//   to its first body along that axis in the step (about the first attachment frame's origin),
//   as `feedback` gives it: every free coordinate's controllers act on that axis alone, so the
//   joint's force along it is theirs. A disabled controller, and every controller of a joint
//   the solver did not hold in the step (`feedback` null), reads 0.
void writeJointState(kvo::Constraint& joint, const btJointFeedback* feedback);

} // namespace kvoBullet
