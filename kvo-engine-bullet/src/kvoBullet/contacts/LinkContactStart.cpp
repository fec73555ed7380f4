// The contact rows on articulations started from the impulses of the last step.

#include "kvoBullet/contacts/ContactSolver.h"

#include <BulletCollision/NarrowPhaseCollision/btManifoldPoint.h>

namespace kvoBullet {

void ContactSolver::startLinkContacts(const btContactSolverInfo& info)
{
    const int normals = m_multiBodyNormalContactConstraints.size();
    const int rows = normals + m_multiBodyFrictionContactConstraints.size();
    for (int i = 0; i < rows; ++i) {
        const bool friction = i >= normals;
        btMultiBodySolverConstraint& row = friction
                                               ? m_multiBodyFrictionContactConstraints[i - normals]
                                               : m_multiBodyNormalContactConstraints[i];
        // A friction row's contact keeps its impulses along the contact's first and second
        // friction direction.
        const btMultiBodySolverConstraint& contact =
            friction ? m_multiBodyNormalContactConstraints[row.m_frictionIndex] : row;
        const auto& point = *static_cast<const btManifoldPoint*>(contact.m_originalContactPoint);
        const double kept = !friction ? point.m_appliedImpulse
                            : i - normals == contact.m_frictionIndex
                                ? point.m_appliedImpulseLateral1
                                : point.m_appliedImpulseLateral2;
        const double impulse = info.m_warmstartingFactor * kept;
        if (friction ? impulse == 0.0 : !(impulse > 0.0)) {
            continue;
        }
        row.m_appliedImpulse = impulse;
        const auto push = [&](btMultiBody* body, int solverBody, int jacobian, int velocities,
                              const btVector3& direction, const btVector3& turn) {
            if (body) {
                btScalar* response = &m_data.m_deltaVelocitiesUnitImpulse[jacobian];
                body->applyDeltaVeeMultiDof2(response, impulse);
                applyDeltaVee(response, impulse, velocities, body->getNumDofs() + 6);
            } else {
                btSolverBody& solver = m_tmpSolverBodyPool[solverBody];
                solver.internalApplyImpulse(direction * solver.internalGetInvMass(), turn, impulse);
            }
        };
        push(row.m_multiBodyA, row.m_solverBodyIdA, row.m_jacAindex, row.m_deltaVelAindex,
             row.m_contactNormal1, row.m_angularComponentA);
        push(row.m_multiBodyB, row.m_solverBodyIdB, row.m_jacBindex, row.m_deltaVelBindex,
             row.m_contactNormal2, row.m_angularComponentB);
    }
}

} // namespace kvoBullet
