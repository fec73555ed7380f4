#pragma once

#include <BulletDynamics/Featherstone/btMultiBodyConstraintSolver.h>

namespace kvoBullet {

// The solver of a world's contacts, joint rows and articulations: sequential impulses, with
// each contact set up from its point's distance, the bodies' approach and the contact
// material (ContactRules.h). Look here first when bodies bounce, sink or creep.
//
// - A contact whose spring the step resolves (k h² below about 100 times the effective mass it
//   pushes) is that spring, damped by the material: a body sinks into it by its load over the
//   stiffness and bounces as the spring and damper make it.
// - A stiffer one is rigid. A body reaching it within the step comes no closer than touching;
//   restitution e sends a body that arrives faster than the solver's restitution threshold
//   back at e times its approach speed, from where it meets the contact, so that e = 1 keeps
//   its energy and e = 0 stops it; a body that bounces from inside the contact is carried out
//   by its bounce. A body resting inside it is pushed out, to a hundredth of a millimetre deep,
//   apart from its velocity (a separate correction of positions), so that sinking in never
//   makes it bounce; a link of an articulation has no such correction and is pushed out by its
//   velocity.
class ContactSolver : public btMultiBodyConstraintSolver {
protected:
    btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                          btPersistentManifold** manifolds, int numManifolds,
                                          btTypedConstraint** constraints, int numConstraints,
                                          const btContactSolverInfo& info,
                                          btIDebugDraw* debugDrawer) override;
};

} // namespace kvoBullet
