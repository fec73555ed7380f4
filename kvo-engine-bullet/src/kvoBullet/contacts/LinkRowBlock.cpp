// The rows on articulations and their contacts with other bodies, solved together where they are
// few.

#include "kvoBullet/contacts/ContactSolver.h"
#include "kvoBullet/solver/SolverRows.h"

#include <BulletDynamics/Featherstone/btMultiBody.h>

#include <algorithm>

namespace kvoBullet {

void ContactSolver::findLinkBlock()
{
    m_linkBlock.clear();
    auto& contacts = m_multiBodyNormalContactConstraints;
    auto& joints = m_multiBodyNonContactConstraints;
    if (m_plain || !m_rowsOnArticulations || contacts.size() == 0 ||
        contacts.size() + joints.size() > maxBlockRows) {
        return;
    }
    const auto movesOn = [this](const btMultiBody* body, int solverBody) {
        return body || (solverBody >= 0 && moves(solverBody));
    };
    for (int i = 0; i < contacts.size(); ++i) {
        const btMultiBodySolverConstraint& row = contacts[i];
        if (withinOneArticulation(row) || !movesOn(row.m_multiBodyA, row.m_solverBodyIdA) ||
            !movesOn(row.m_multiBodyB, row.m_solverBodyIdB)) {
            return;
        }
    }
    for (btMultiBodyConstraintArray* rows : {&joints, &contacts}) {
        for (int i = 0; i < rows->size(); ++i) {
            if ((*rows)[i].m_jacDiagABInv > 0.0) {
                m_linkBlock.push_back(&(*rows)[i]);
            }
        }
    }
}

double ContactSolver::linkRowVelocity(const btMultiBodySolverConstraint& row) const
{
    const auto side = [this](const btMultiBody* body, int solverBody, int jacobian, int velocities,
                             const btVector3& normal, const btVector3& turn) {
        double sum = 0.0;
        if (body) {
            for (int k = 0; k < body->getNumDofs() + 6; ++k) {
                sum += m_data.m_jacobians[jacobian + k] * m_data.m_deltaVelocities[velocities + k];
            }
        } else if (solverBody >= 0) {
            const btSolverBody& solver = m_tmpSolverBodyPool[solverBody];
            sum =
                normal.dot(solver.m_deltaLinearVelocity) + turn.dot(solver.m_deltaAngularVelocity);
        }
        return sum;
    };
    return side(row.m_multiBodyA, row.m_solverBodyIdA, row.m_jacAindex, row.m_deltaVelAindex,
                row.m_contactNormal1, row.m_relpos1CrossNormal) +
           side(row.m_multiBodyB, row.m_solverBodyIdB, row.m_jacBindex, row.m_deltaVelBindex,
                row.m_contactNormal2, row.m_relpos2CrossNormal);
}

btScalar ContactSolver::solveLinkBlock()
{
    const int count = static_cast<int>(m_linkBlock.size());
    double m[maxBlockRows][maxBlockRows];
    double rhs[maxBlockRows] = {};
    double lower[maxBlockRows] = {};
    double upper[maxBlockRows] = {};
    double was[maxBlockRows];
    // The change of row i's velocity by a unit impulse of row j, from the bodies as the other
    // rows leave them.
    for (int i = 0; i < count; ++i) {
        was[i] = m_linkBlock[i]->m_appliedImpulse;
        applyLinkImpulse(*m_linkBlock[i], -was[i]);
    }
    for (int i = 0; i < count; ++i) {
        rhs[i] = linkRowVelocity(*m_linkBlock[i]);
    }
    for (int j = 0; j < count; ++j) {
        applyLinkImpulse(*m_linkBlock[j], 1.0);
        for (int i = 0; i < count; ++i) {
            m[i][j] = linkRowVelocity(*m_linkBlock[i]) - rhs[i];
        }
        applyLinkImpulse(*m_linkBlock[j], -1.0);
    }
    for (int i = 0; i < count; ++i) {
        const btMultiBodySolverConstraint& row = *m_linkBlock[i];
        const double inverse = 1.0 / row.m_jacDiagABInv;
        m[i][i] += row.m_cfm * inverse + 1e-9 * m[i][i];
        rhs[i] = row.m_rhs * inverse - rhs[i];
        lower[i] = row.m_lowerLimit;
        upper[i] = row.m_upperLimit;
    }
    double impulses[maxBlockRows];
    const bool solved = solveBoxed(m, rhs, lower, upper, count, impulses);
    btScalar residual = 0.0;
    for (int i = 0; i < count; ++i) {
        btMultiBodySolverConstraint& row = *m_linkBlock[i];
        row.m_appliedImpulse = solved ? impulses[i] : was[i];
        applyLinkImpulse(row, row.m_appliedImpulse);
        const double change = (row.m_appliedImpulse - was[i]) / row.m_jacDiagABInv;
        residual = std::max(residual, btScalar(change * change));
        markMoved(row);
    }
    return residual;
}

} // namespace kvoBullet
