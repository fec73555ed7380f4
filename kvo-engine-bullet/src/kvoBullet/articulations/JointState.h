#pragma once

#include "kvo/Constraint1DOF.h"
#include "kvoBullet/articulations/JointModel.h"
#include "kvoBullet/articulations/JointRows.h"

#include <vector>

namespace kvoBullet {

// What a step leaves in a one-degree-of-freedom joint for its readers (Constraint1DOF::getAngle,
// getCurrentSpeed, ElementaryConstraint::getCurrentForce); the step leaves a joint of any other
// kind as it is.
// - The coordinate, an angle with its whole turns counted on from the angle of the step before
//   (a step turns a joint less than a half turn), and its rate: as the step measured them into
//   `state` when it did (`state.measured`, see JointRows::update), else as the attachment frames
//   place the bodies, the rate being the bodies' relative velocity along, or about, the second
//   frame's main axis at the first frame's origin; then `state` takes the angle, so that the
//   next step counts the turns from it.
// - Each enabled controller (built in, `builtIn` as the joint's parts list them, or secondary)
//   the force, or torque, its own rows applied to the first body along that axis in the step,
//   `forces` in the order of `controllers` (the joint's model). A disabled controller, one
//   without rows, and every controller of a joint the solver did not hold in the step (`forces`
//   empty) reads 0.
void writeJointState(kvo::Constraint1DOF& joint,
                     const std::vector<kvo::ElementaryConstraint*>& builtIn,
                     const std::vector<JointController>& controllers,
                     const std::vector<double>& forces, JointState& state);

} // namespace kvoBullet
