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

// Whether the joints of the articulations a row is on let nothing move along it: the inverse of
// the mass it moves through them (`inverseMass`) is within rounding of none, against what the
// links it is on would give alone.
bool jointsHoldAlong(const btMultiBodySolverConstraint& row, double inverseMass);

// How much of what the links a row is on would give alone the joints let it give: the inverse of
// the mass it moves through them (`inverseMass`) over the sum of those links' inverse masses, at
// most 1. A speed asked along the row costs the inverse of this times the energy it would cost
// the links alone.
double jointsGiveShare(const btMultiBodySolverConstraint& row, double inverseMass);

// Makes a row take no impulse: one along which the joints let nothing move, whose inverse mass
// is rounding alone, would answer any velocity asked of it with an impulse without bound (two
// links of a chain hinged about y, crossing each other as it folds onto the floor, touch along
// y: such a row, taken for a spring the step resolves, took impulses of about 10⁵ N s, and its
// friction that bound).
void takeNoImpulse(btMultiBodySolverConstraint& row);

// Marks the articulations the row acts on as moved by its impulse: their links' places are found
// again before they are next read.
void markMoved(const btMultiBodySolverConstraint& row);

// Sets a row's inverse mass to the shared one, its right-hand side and mixing scaled alike.
void useSharedInverseMass(btMultiBodySolverConstraint& row, const btMultiBodyJacobianData& data);

} // namespace kvoBullet
