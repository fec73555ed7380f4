// Settling: the visits that settle a pile's contact rows after the sweeps, for the velocities
// and for the separate correction of positions.

#include "kvoBullet/contacts/ContactRows.h"
#include "kvoBullet/contacts/ContactSolver.h"
#include "kvoBullet/solver/SolverRows.h"
#include "kvoBullet/world/Groups.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace kvoBullet {
namespace {

// The most sweeps over the rows after the solve's own while contacts on articulations settle.
constexpr int linkSweeps = 40;

// The velocity of a contact row's push, from its bodies' pushes as they stand.
double pushVelocity(btSolverBody& a, btSolverBody& b, const btSolverConstraint& row)
{
    return row.m_contactNormal1.dot(a.internalGetPushVelocity()) +
           row.m_relpos1CrossNormal.dot(a.internalGetTurnVelocity()) +
           row.m_contactNormal2.dot(b.internalGetPushVelocity()) +
           row.m_relpos2CrossNormal.dot(b.internalGetTurnVelocity());
}

// Solves a contact row's push within its lower bound, from its bodies' pushes as they stand; the
// change of its velocity. A row that pushes nothing itself still keeps its bodies from being
// pushed into each other.
double solvePush(btSolverBody& a, btSolverBody& b, btSolverConstraint& row)
{
    const double velocity = pushVelocity(a, b, row);
    const double applied = row.m_appliedPushImpulse;
    const double sum =
        std::max(double(row.m_lowerLimit), applied + row.m_rhsPenetration - applied * row.m_cfm -
                                               velocity * row.m_jacDiagABInv);
    const double impulse = sum - applied;
    row.m_appliedPushImpulse = sum;
    a.internalApplyPushImpulse(row.m_contactNormal1 * a.internalGetInvMass(),
                               row.m_angularComponentA, impulse);
    b.internalApplyPushImpulse(row.m_contactNormal2 * b.internalGetInvMass(),
                               row.m_angularComponentB, impulse);
    return row.m_jacDiagABInv > 0.0 ? impulse / row.m_jacDiagABInv : 0.0;
}

} // namespace

btScalar ContactSolver::solveGroupCacheFriendlyIterations(
    btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
    btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
    btIDebugDraw* debugDrawer)
{
    const btScalar result = btMultiBodyConstraintSolver::solveGroupCacheFriendlyIterations(
        bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
    // Contacts on articulations, with the rows on them, are swept on until no sweep changes a
    // row's velocity by more than moves its bodies a tenth of the resting depth over the step:
    // a light box squeezed between two motor-driven fingers is still being passed between them
    // after the ten sweeps, and the last finger swept shoves it into the other. Not where two
    // links of one articulation touch: their rows push with a shared inverse mass (SolverRows.h)
    // that sweeping on does not settle (a robot arm hanging into its own links gained 33 J).
    const auto& linkContacts = m_multiBodyNormalContactConstraints;
    bool between = linkContacts.size() > 0;
    for (int i = 0; i < linkContacts.size() && between; ++i) {
        between = !withinOneArticulation(linkContacts[i]);
    }
    if (between) {
        const double settled = settledPush * restingDepth / info.m_timeStep;
        // The sweeps beyond the solve's own count (the library's sweep solves contacts on
        // articulations only within it).
        btContactSolverInfo further = info;
        further.m_numIterations += linkSweeps;
        for (int sweep = 0; sweep < linkSweeps; ++sweep) {
            const btScalar changed = solveSingleIteration(
                info.m_numIterations + sweep, bodies, numBodies, manifolds, numManifolds,
                constraints, numConstraints, further, debugDrawer);
            if (changed <= settled * settled) {
                break;
            }
        }
    }
    settle(false, settledShare * m_largestAsk);
    return result;
}

bool ContactSolver::settle(bool push, double tolerance)
{
    const int rows = m_tmpSolverContactConstraintPool.size();
    if (rows == 0) {
        return false;
    }
    // A moving body that a row other than a contact between solver bodies touches is left to the
    // sweeps, with every contact on it: they alone solve its rows together. Only the contacts
    // that push or pull take part in pushing the bodies, and on the bodies of a pile in which
    // two moving bodies push or pull each other every contact: they push what they touch, and
    // the ground holds them.
    if (push) {
        markPushedPiles();
    } else {
        m_marked.assign(m_tmpSolverBodyPool.size(), 0);
        markOtherRows(false);
    }
    const int bodyCount = m_tmpSolverBodyPool.size();
    m_rowsOfBody.assign(bodyCount + 1, 0);
    m_isWaiting.assign(rows, 0);
    m_waiting.clear();
    for (int i = 0; i < rows; ++i) {
        const btSolverConstraint& row = m_tmpSolverContactConstraintPool[i];
        const int a = row.m_solverBodyIdA;
        const int b = row.m_solverBodyIdB;
        if (push ? row.m_rhsPenetration == 0.0 && !m_marked[a] && !m_marked[b]
                 : (m_marked[a] && moves(a)) || (m_marked[b] && moves(b))) {
            continue;
        }
        m_waiting.push_back(i);
        m_isWaiting[i] = 1;
        for (const int id : {a, b}) {
            if (moves(id)) {
                ++m_rowsOfBody[id];
            }
        }
    }
    // The counts summed up to where each body's rows end, filled in from there back to where
    // they start.
    for (int id = 1; id <= bodyCount; ++id) {
        m_rowsOfBody[id] += m_rowsOfBody[id - 1];
    }
    m_bodyRows.resize(m_rowsOfBody[bodyCount]);
    for (const int i : m_waiting) {
        const btSolverConstraint& row = m_tmpSolverContactConstraintPool[i];
        for (const int id : {row.m_solverBodyIdA, row.m_solverBodyIdB}) {
            if (moves(id)) {
                m_bodyRows[--m_rowsOfBody[id]] = i;
            }
        }
    }
    // Every row waits at first: no body has any resting.
    m_resting.resize(m_bodyRows.size());
    m_restingEnd.assign(m_rowsOfBody.begin(), m_rowsOfBody.end() - 1);
    m_listed.assign(2 * rows, 0);
    // The visits stop at a bound by the pile's levels, which need finding only once the visits
    // pass the bound of a pile of one level: a pile that has settled stops long before.
    const std::size_t waited = m_waiting.size();
    std::size_t bound = visitsPerLevel * waited;
    bool leveled = false;
    for (std::size_t next = 0; next < m_waiting.size(); ++next) {
        if (next >= bound && !leveled) {
            leveled = true;
            bound = std::min(visitsPerRow, visitsPerLevel * static_cast<std::size_t>(levels())) *
                    waited;
        }
        if (next >= bound) {
            return true;
        }
        const int index = m_waiting[next];
        const btSolverConstraint& row = m_tmpSolverContactConstraintPool[index];
        const int ids[] = {row.m_solverBodyIdA, row.m_solverBodyIdB};
        // The row waits no more, until a visit changes a row on one of its bodies.
        m_isWaiting[index] = 0;
        for (const int end : {0, 1}) {
            const int at = 2 * index + end;
            if (moves(ids[end]) && !m_listed[at]) {
                m_listed[at] = 1;
                m_resting[m_restingEnd[ids[end]]++] = at;
            }
        }
        btSolverBody& a = m_tmpSolverBodyPool[ids[0]];
        btSolverBody& b = m_tmpSolverBodyPool[ids[1]];
        const double change = push ? solvePush(a, b, m_tmpSolverContactConstraintPool[index])
                                   : m_resolveSingleConstraintRowLowerLimit(a, b, row);
        if (std::abs(change) > tolerance) {
            for (const int id : ids) {
                if (moves(id)) {
                    wake(id);
                }
            }
        }
    }
    return false;
}

void ContactSolver::markPushedPiles()
{
    const int bodies = m_tmpSolverBodyPool.size();
    m_marked.assign(bodies, 0);
    const auto& rows = m_tmpSolverContactConstraintPool;
    const auto between = [this](const btSolverConstraint& row) {
        return moves(row.m_solverBodyIdA) && moves(row.m_solverBodyIdB);
    };
    const auto pushes = [&between](const btSolverConstraint& row) {
        return between(row) && row.m_rhsPenetration != 0.0;
    };
    if (std::none_of(&rows[0], &rows[0] + rows.size(), pushes)) {
        return;
    }
    Groups piles(static_cast<std::size_t>(bodies));
    for (int i = 0; i < rows.size(); ++i) {
        if (between(rows[i])) {
            piles.join(rows[i].m_solverBodyIdA, rows[i].m_solverBodyIdB);
        }
    }
    // Each pile's mark on its root first, then on every body of it.
    for (int i = 0; i < rows.size(); ++i) {
        if (pushes(rows[i])) {
            m_marked[piles.of(rows[i].m_solverBodyIdA)] = 1;
        }
    }
    for (int id = 0; id < bodies; ++id) {
        m_marked[id] = m_marked[piles.of(id)];
    }
}

void ContactSolver::pushOutOfGround(double tolerance)
{
    for (int round = 0; round < static_cast<int>(visitsPerLevel); ++round) {
        bool raised = false;
        for (int i = 0; i < m_tmpSolverContactConstraintPool.size(); ++i) {
            btSolverConstraint& row = m_tmpSolverContactConstraintPool[i];
            btSolverBody& a = m_tmpSolverBodyPool[row.m_solverBodyIdA];
            btSolverBody& b = m_tmpSolverBodyPool[row.m_solverBodyIdB];
            const bool visited = row.m_rhsPenetration > 0.0 ||
                                 (row.m_rhsPenetration == 0.0 &&
                                  (m_marked[row.m_solverBodyIdA] || m_marked[row.m_solverBodyIdB]));
            if (visited && oneTakesNoImpulse(a, b) &&
                pushVelocity(a, b, row) * row.m_jacDiagABInv < row.m_rhsPenetration) {
                raised = solvePush(a, b, row) > tolerance || raised;
            }
        }
        if (!raised) {
            return;
        }
    }
}

void ContactSolver::wake(int id)
{
    const int start = m_rowsOfBody[id];
    const std::size_t from = m_waiting.size();
    for (int k = start; k < m_restingEnd[id]; ++k) {
        const int end = m_resting[k];
        m_listed[end] = 0;
        if (!m_isWaiting[end / 2]) {
            m_isWaiting[end / 2] = 1;
            m_waiting.push_back(end / 2);
        }
    }
    m_restingEnd[id] = start;
    std::sort(m_waiting.begin() + from, m_waiting.end(), std::greater<>());
}

void ContactSolver::solveGroupCacheFriendlySplitImpulseIterations(btCollisionObject**, int,
                                                                  btPersistentManifold**, int,
                                                                  btTypedConstraint**, int,
                                                                  const btContactSolverInfo& info,
                                                                  btIDebugDraw*)
{
    // A contact met within the step pulls its body back onto the bounce's path: its correction
    // may be negative.
    for (int i = 0; i < m_tmpSolverContactConstraintPool.size(); ++i) {
        btSolverConstraint& row = m_tmpSolverContactConstraintPool[i];
        if (row.m_rhsPenetration < 0.0) {
            row.m_lowerLimit = -BT_LARGE_FLOAT;
        }
    }
    if (info.m_splitImpulse) {
        const double tolerance = settledPush * restingDepth / info.m_timeStep;
        if (settle(true, tolerance)) {
            pushOutOfGround(tolerance);
        }
    }
    for (int i = 0; i < m_tmpSolverContactConstraintPool.size(); ++i) {
        btSolverConstraint& row = m_tmpSolverContactConstraintPool[i];
        if (row.m_rhsPenetration < 0.0) {
            row.m_lowerLimit = 0.0;
        }
    }
}

} // namespace kvoBullet
