#include "kvoBullet/solver/SolverRows.h"

namespace kvoBullet {

bool withinOneArticulation(const btMultiBodySolverConstraint& row)
{
    return row.m_multiBodyA && row.m_multiBodyA == row.m_multiBodyB;
}

double sharedInverseMass(const btMultiBodySolverConstraint& row,
                         const btMultiBodyJacobianData& data)
{
    const btScalar* jacobianA = &data.m_jacobians[row.m_jacAindex];
    const btScalar* jacobianB = &data.m_jacobians[row.m_jacBindex];
    const btScalar* responseA = &data.m_deltaVelocitiesUnitImpulse[row.m_jacAindex];
    const btScalar* responseB = &data.m_deltaVelocitiesUnitImpulse[row.m_jacBindex];
    double inverse = 0.0;
    for (int i = 0; i < row.m_multiBodyA->getNumDofs() + 6; ++i) {
        inverse += (jacobianA[i] + jacobianB[i]) * (responseA[i] + responseB[i]);
    }
    return inverse;
}

void useSharedInverseMass(btMultiBodySolverConstraint& row, const btMultiBodyJacobianData& data)
{
    if (row.m_jacDiagABInv <= 0.0) {
        return;
    }
    // The row's mixing stays what it was in velocity per impulse.
    const double cfm = row.m_cfm / row.m_jacDiagABInv;
    const double inverse = sharedInverseMass(row, data) + cfm;
    const double scale = inverse > 0.0 ? 1.0 / (inverse * row.m_jacDiagABInv) : 0.0;
    row.m_jacDiagABInv *= scale;
    row.m_rhs *= scale;
    row.m_rhsPenetration *= scale;
    row.m_cfm = cfm * row.m_jacDiagABInv;
}

} // namespace kvoBullet
