// The rows on articulations and their contacts with other bodies, solved together where they are
// few.

#include "kvoBullet/contacts/ContactSolver.h"
#include "kvoBullet/solver/SolverRows.h"

#include <BulletDynamics/Featherstone/btMultiBody.h>

#include <algorithm>

namespace kvoBullet {
namespace {

// The speed below which a row the bounce of a block's rows closes is taken as not closing.
constexpr double closingSpeed = 1e-9;

// Where more than one of a block's rows acts in its solve (`impulses`), each only pushing (none
// bounded below zero), and one of them bounces, the rows bounce together as one impact, with the
// largest restitution e of those that bounce. Solved without their bounces (`bounces`, the part
// of each row's ask its bounce adds) to the impulses that end the impact's compression, each
// impulse is raised by e times itself: the bodies leave with e times the change of velocity the
// compression made, and never with more kinetic energy than they came with, as that change is
// orthogonal in the bodies' mass to the velocity it leaves (every row that acts ends at its ask,
// the others take no impulse), so the energy it took is given back times e². A row the bounce
// then closes (a ball sent back onto the one behind it) is met by the same impact again, from
// there, till none closes (at most maxBlockRows rounds). Each row's bounce asked of the rows at
// once is not so bounded: a ball striking a row of hung balls, met by the second, sent the second
// and the third, which the impact pressed together, back as one, and the last two away at e times
// the third's own speed before the impact, with 13% more kinetic energy than the row had. A row
// that acts alone keeps its bounce as its ask makes it.
void bounceTogether(const double m[maxBlockRows][maxBlockRows], const double* asks,
                    const double* bounces, const double* restitutions, const double* lower,
                    const double* upper, int count, double* impulses)
{
    int acting = 0;
    double restitution = 0.0;
    for (int i = 0; i < count; ++i) {
        if (impulses[i] != 0.0) {
            if (lower[i] < 0.0) {
                return;
            }
            ++acting;
        }
        if (bounces[i] > 0.0) {
            restitution = std::max(restitution, restitutions[i]);
        }
    }
    if (acting < 2 || !(restitution > 0.0)) {
        return;
    }
    double total[maxBlockRows] = {};
    for (int round = 0; round < maxBlockRows; ++round) {
        double pressing[maxBlockRows];
        double none[maxBlockRows] = {};
        double room[maxBlockRows];
        for (int i = 0; i < count; ++i) {
            pressing[i] = asks[i] - bounces[i];
            for (int j = 0; j < count; ++j) {
                pressing[i] -= m[i][j] * total[j];
            }
            room[i] = std::max(0.0, upper[i] - total[i]);
        }
        double pressed[maxBlockRows];
        if (!solveBoxed(m, pressing, none, room, count, pressed)) {
            if (round == 0) {
                return;
            }
            break;
        }
        bool closing = false;
        for (int i = 0; i < count; ++i) {
            closing = closing || pressed[i] * m[i][i] > closingSpeed;
            total[i] = std::min(total[i] + (1.0 + restitution) * pressed[i], upper[i]);
        }
        if (!closing) {
            break;
        }
    }
    std::copy(total, total + count, impulses);
}

} // namespace

void ContactSolver::findLinkBlock()
{
    m_linkBlock.clear();
    m_linkBlockBounces.clear();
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
                m_linkBlockBounces.push_back(rows == &contacts ? m_linkBounces[i] : LinkBounce{});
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
    m_linkBlockSolved = solved;
    if (solved) {
        double bounces[maxBlockRows];
        double restitutions[maxBlockRows];
        for (int i = 0; i < count; ++i) {
            bounces[i] = m_linkBlockBounces[i].bounce;
            restitutions[i] = m_linkBlockBounces[i].restitution;
        }
        bounceTogether(m, rhs, bounces, restitutions, lower, upper, count, impulses);
    }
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
