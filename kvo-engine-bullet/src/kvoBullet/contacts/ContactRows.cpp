// Whether one of a pair of solver bodies takes no impulse; a contact row on articulations'
// approach.

#include "kvoBullet/contacts/ContactRows.h"
#include "kvoBullet/solver/SolverRows.h"

#include <BulletDynamics/Featherstone/btMultiBody.h>

namespace kvoBullet {
namespace {

// One side of a contact row on an articulation.
void addMultiBody(Approach& approach, const btMultiBody& multiBody, const btScalar* jacobian,
                  const btScalar* response, const btScalar* arrived)
{
    const btScalar* velocity = multiBody.getVelocityVector();
    // The base's six velocity entries come before the joints', so an articulation without joints
    // still adds six terms.
    for (int i = 0; i < multiBody.getNumDofs() + 6; ++i) {
        approach.velocity += jacobian[i] * velocity[i];
        // An articulation's velocity already includes the step's free motion, so `velocity` and
        // `arrival` gain the same sum and `forced` stays untouched.
        approach.arrival += jacobian[i] * velocity[i];
        approach.started += jacobian[i] * (arrived ? arrived[i] : velocity[i]);
        // `response` is the velocity change a unit impulse on this row makes, so its product with
        // the jacobian is the row's own velocity gain per unit impulse.
        approach.inverseMass += jacobian[i] * response[i];
    }
}

} // namespace

bool oneTakesNoImpulse(const btSolverBody& a, const btSolverBody& b)
{
    // `isZero` needs all three components to be zero: an inverse mass of (0, 0, 1) still counts as
    // moving.
    return a.internalGetInvMass().isZero() || b.internalGetInvMass().isZero();
}

Approach linkApproach(const btMultiBodySolverConstraint& row, const btMultiBodyJacobianData& data,
                      const Bodies& bodies, const btScalar* arrived)
{
    Approach approach;
    if (row.m_multiBodyA) {
        // The jacobian and the response are stored per row under one index, `arrived` per
        // articulation under another. A null `arrived` must stay null, not be offset, for the
        // fallback to work.
        addMultiBody(approach, *row.m_multiBodyA, &data.m_jacobians[row.m_jacAindex],
                     &data.m_deltaVelocitiesUnitImpulse[row.m_jacAindex],
                     arrived ? arrived + row.m_deltaVelAindex : nullptr);
    } else {
        addBody(approach, bodies[row.m_solverBodyIdA], row.m_contactNormal1,
                row.m_relpos1CrossNormal, row.m_angularComponentA);
    }
    if (row.m_multiBodyB) {
        addMultiBody(approach, *row.m_multiBodyB, &data.m_jacobians[row.m_jacBindex],
                     &data.m_deltaVelocitiesUnitImpulse[row.m_jacBindex],
                     arrived ? arrived + row.m_deltaVelBindex : nullptr);
    } else {
        addBody(approach, bodies[row.m_solverBodyIdB], row.m_contactNormal2,
                row.m_relpos2CrossNormal, row.m_angularComponentB);
    }
    // An impulse between two links of one articulation moves each through the other, which the two
    // sides' separate sums miss; so the sum is replaced, not added to.
    if (withinOneArticulation(row)) {
        approach.inverseMass = sharedInverseMass(row, data);
    }
    return approach;
}

} // namespace kvoBullet
