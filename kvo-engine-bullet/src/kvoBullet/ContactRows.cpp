// The helpers the passes over the contact rows between solver bodies share: a pair's rows, a
// row's approach and the change its own solve makes.

#include "ContactRows.h"

#include "RowBlocks.h"

#include <algorithm>

namespace kvoBullet {

// Adds one body's side of a row to the running sums in approach, so approachOf calls it once per
// body and the two sides add up without a sign change: each side's normal and turn already carry
// their own direction.
void addBody(Approach& approach, const btSolverBody& body, const btVector3& normal,
             const btVector3& turn, const btVector3& angularComponent)
{
    const double arrival = normal.dot(body.m_linearVelocity) + turn.dot(body.m_angularVelocity);
    approach.arrival += arrival;
    approach.velocity +=
        arrival + normal.dot(body.m_externalForceImpulse) + turn.dot(body.m_externalTorqueImpulse);
    // The angular component already holds the inverse inertia times the turn, so its dot product
    // with turn is the rotational share of the inverse mass.
    approach.inverseMass +=
        normal.dot(body.internalGetInvMass() * normal) + turn.dot(angularComponent);
}

// Only neighbouring rows with the same bodies in the same A and B order count. The result is at
// least 1, so a loop stepping by it moves on; first must be a valid index.
int pairRows(const Rows& rows, int first)
{
    int count = 1;
    while (first + count < rows.size() &&
           rows[first + count].m_solverBodyIdA == rows[first].m_solverBodyIdA &&
           rows[first + count].m_solverBodyIdB == rows[first].m_solverBodyIdB) {
        ++count;
    }
    return count;
}

Change changeOf(const btSolverConstraint& row, const btSolverBody& a, const btSolverBody& b)
{
    const double ask =
        row.m_rhs - row.m_appliedImpulse * row.m_cfm - rowVelocity(row, a, b) * row.m_jacDiagABInv;
    // The bound applies to the accumulated impulse, not to the change: with a lower limit of 0, 3
    // applied and an ask of -5, the change is -3, not -5.
    const double impulse =
        std::max(double(row.m_lowerLimit), row.m_appliedImpulse + ask) - row.m_appliedImpulse;
    return {impulse, row.m_jacDiagABInv > 0.0 ? impulse / row.m_jacDiagABInv : 0.0};
}

Approach approachOf(const btSolverConstraint& row, const Bodies& bodies)
{
    Approach approach;
    addBody(approach, bodies[row.m_solverBodyIdA], row.m_contactNormal1, row.m_relpos1CrossNormal,
            row.m_angularComponentA);
    addBody(approach, bodies[row.m_solverBodyIdB], row.m_contactNormal2, row.m_relpos2CrossNormal,
            row.m_angularComponentB);
    return approach;
}

bool oneTakesNoImpulse(const btSolverBody& a, const btSolverBody& b)
{
    return a.internalGetInvMass().isZero() || b.internalGetInvMass().isZero();
}

} // namespace kvoBullet
