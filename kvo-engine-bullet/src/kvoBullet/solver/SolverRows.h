#pragma once

#include <BulletDynamics/Featherstone/btMultiBodyConstraint.h>

namespace kvoBullet {

// Whether both sides of a solver row are links of one articulation.
bool withinOneArticulation(const btMultiBodySolverConstraint& row);

// The inverse of the mass such a row moves along its direction. The library takes each side's
// response alone and leaves out how the two links' motions are coupled through the joints
// between them, which misjudges the row's stiffness: the iterations then overshoot, and links
// that push each other (a chain folding onto itself) run away.
double sharedInverseMass(const btMultiBodySolverConstraint& row,
                         const btMultiBodyJacobianData& data);

// Sets a row's inverse mass to the shared one, its right-hand side and mixing scaled alike.
void useSharedInverseMass(btMultiBodySolverConstraint& row, const btMultiBodyJacobianData& data);

} // namespace kvoBullet
