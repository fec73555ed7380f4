#pragma once

#include "JointModel.h"
#include "kvo/Constraint.h"

#include <vector>

namespace kvoBullet {

// What a step leaves in a one-degree-of-freedom joint for its readers (Constraint1DOF::getAngle,
// getCurrentSpeed, ElementaryConstraint::getCurrentForce), read from where the step left its
// bodies; a joint of any other kind is left as it is.
// - The coordinate as the attachment frames place the bodies, an angle with its whole turns
//   counted on from the angle of the step before (a step turns a joint less than a half turn).
// - Its rate: the bodies' relative velocity along, or about, the second frame's main axis.
// - Each enabled controller (built in or secondary) the force, or torque, its own rows applied
//   to the first body along that axis in the step, `forces` in the order of `controllers` (the
//   joint's model). A disabled controller, one without rows, and every controller of a joint
//   the solver did not hold in the step (`forces` empty) reads 0.
void writeJointState(kvo::Constraint& joint, const std::vector<JointController>& controllers,
                     const std::vector<double>& forces);

} // namespace kvoBullet
