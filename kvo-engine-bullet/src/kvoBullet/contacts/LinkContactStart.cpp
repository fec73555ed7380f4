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
        // A row that takes no impulse (jointsHoldAlong) starts from none.
        if ((friction ? impulse == 0.0 : !(impulse > 0.0)) || !(row.m_jacDiagABInv > 0.0)) {
            continue;
        }
        row.m_appliedImpulse = impulse;
        applyLinkImpulse(row, impulse);
    }
}

} // namespace kvoBullet
