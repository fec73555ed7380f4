// Stacks solved whole: once the sweeps, the visits and the carry pass are done, the normal rows
// of each pile of moving bodies that holds few enough of them are solved together, exactly, and
// the pile's friction is swept again between such solves.

#include "ContactRows.h"
#include "ContactSolver.h"
#include "Elimination.h"
#include "RowBlocks.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kvoBullet {
namespace {

// The most contact rows a stack solved whole holds (a column of twelve cubes, each face touching
// at four corners); a larger pile is left to the sweeps and the visits.
constexpr std::size_t stackRows = 48;

// The stiffening of each row's mixing by its own inverse mass: where a face touches at four
// corners the rows hold more than the bodies can move along, and this picks the impulses that
// share the load evenly. Without it the elimination drops the fourth corner, the load goes to
// the other diagonal's two, and the face rocks on that diagonal.
constexpr double mixing = 1e-6;

// Friction sweeps over the stacks, each followed by their rows solved together again.
constexpr int frictionRounds = 2;

int rootOf(std::vector<int>& parent, int id)
{
    while (parent[id] != id) {
        parent[id] = parent[parent[id]];
        id = parent[id];
    }
    return id;
}

// One side of a row on a body: the direction it pushes along and turns about, and the turn a
// unit impulse along it gives the body.
struct Side {
    const btVector3* linear;
    const btVector3* turn;
    const btVector3* angular;
};

Side sideOf(const btSolverConstraint& row, int id)
{
    if (row.m_solverBodyIdA == id) {
        return {&row.m_contactNormal1, &row.m_relpos1CrossNormal, &row.m_angularComponentA};
    }
    return {&row.m_contactNormal2, &row.m_relpos2CrossNormal, &row.m_angularComponentB};
}

// The change of row i's velocity by a unit impulse of row j through the body they share.
double coupling(const btSolverConstraint& i, const btSolverConstraint& j, const btSolverBody& body,
                int id)
{
    const Side si = sideOf(i, id);
    const Side sj = sideOf(j, id);
    return si.linear->dot(*sj.linear * body.internalGetInvMass() * body.m_linearFactor) +
           si.turn->dot(*sj.angular * body.m_angularFactor);
}

} // namespace

void ContactSolver::solveStacks(double timeStep)
{
    findStacks();
    const double tolerance = settledPush * restingDepth / timeStep;
    const auto small = [this](int stack) {
        return m_stackStarts[stack + 1] - m_stackStarts[stack] <= stackRows;
    };
    // The friction rows of the stacks solved whole, swept again between the solves: the sweeps
    // answered the turns that the loads spread unevenly over a face's corners gave its bodies
    // with sideways impulses, which stay once the solve has taken the turns out.
    m_stackFriction.clear();
    for (int k = 0; k < m_tmpSolverContactFrictionConstraintPool.size(); ++k) {
        const int stack = m_stackOf[m_frictionBounds[k].first];
        if (m_frictionBounds[k].reach > 0.0 && stack >= 0 && small(stack)) {
            m_stackFriction.push_back(k);
        }
    }
    for (int round = 0; round <= frictionRounds; ++round) {
        if (round > 0) {
            if (m_stackFriction.empty()) {
                return;
            }
            for (const int k : m_stackFriction) {
                solveFrictionRow(k);
            }
        }
        for (int stack = 0; stack + 1 < static_cast<int>(m_stackStarts.size()); ++stack) {
            if (small(stack)) {
                solveStack(m_stackStarts[stack], m_stackStarts[stack + 1] - m_stackStarts[stack],
                           tolerance);
            }
        }
    }
}

void ContactSolver::findStacks()
{
    const int rows = m_tmpSolverContactConstraintPool.size();
    const int bodies = m_tmpSolverBodyPool.size();
    // The piles of moving bodies their contact rows join; a moving body that other rows touch is
    // left to the sweeps, with every contact on it.
    m_marked.assign(bodies, 0);
    markOtherRows(false);
    m_stackParent.resize(bodies);
    std::iota(m_stackParent.begin(), m_stackParent.end(), 0);
    m_stackRows.clear();
    for (int i = 0; i < rows; ++i) {
        const btSolverConstraint& row = m_tmpSolverContactConstraintPool[i];
        const int a = row.m_solverBodyIdA;
        const int b = row.m_solverBodyIdB;
        if ((m_marked[a] && moves(a)) || (m_marked[b] && moves(b)) || !(row.m_jacDiagABInv > 0.0)) {
            continue;
        }
        if (moves(a) && moves(b)) {
            m_stackParent[rootOf(m_stackParent, a)] = rootOf(m_stackParent, b);
        }
        m_stackRows.emplace_back(0, i);
    }
    for (auto& [stack, i] : m_stackRows) {
        const btSolverConstraint& row = m_tmpSolverContactConstraintPool[i];
        stack = rootOf(m_stackParent,
                       moves(row.m_solverBodyIdA) ? row.m_solverBodyIdA : row.m_solverBodyIdB);
    }
    std::sort(m_stackRows.begin(), m_stackRows.end());
    // Each stack's rows from its start on; each row's stack (none: -1).
    m_stackStarts.clear();
    m_stackOf.assign(rows, -1);
    for (std::size_t k = 0; k < m_stackRows.size(); ++k) {
        if (k == 0 || m_stackRows[k].first != m_stackRows[k - 1].first) {
            m_stackStarts.push_back(k);
        }
        m_stackOf[m_stackRows[k].second] = static_cast<int>(m_stackStarts.size()) - 1;
    }
    m_stackStarts.push_back(m_stackRows.size());
}

void ContactSolver::solveStack(std::size_t first, std::size_t count, double tolerance)
{
    const auto rowAt = [&](std::size_t k) -> btSolverConstraint& {
        return m_tmpSolverContactConstraintPool[m_stackRows[first + k].second];
    };
    const auto bodyA = [&](std::size_t k) -> btSolverBody& {
        return m_tmpSolverBodyPool[rowAt(k).m_solverBodyIdA];
    };
    const auto bodyB = [&](std::size_t k) -> btSolverBody& {
        return m_tmpSolverBodyPool[rowAt(k).m_solverBodyIdB];
    };
    // A stack whose rows have settled (none would change its velocity by more than moves its
    // bodies a tenth of the resting depth over the step) is left as it is: a pile at rest costs
    // no solves.
    bool settled = true;
    for (std::size_t k = 0; k < count && settled; ++k) {
        settled = std::abs(changeOf(rowAt(k), bodyA(k), bodyB(k)).velocity) <= tolerance;
    }
    if (settled) {
        return;
    }
    for (std::size_t k = 0; k < count; ++k) {
        applyImpulse(rowAt(k), bodyA(k), bodyB(k), -rowAt(k).m_appliedImpulse);
    }
    m_stackMatrix.assign(count * count, 0.0);
    m_stackRhs.resize(count);
    m_stackLower.resize(count);
    m_stackUpper.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const btSolverConstraint& row = rowAt(i);
        for (std::size_t j = 0; j < count; ++j) {
            const btSolverConstraint& other = rowAt(j);
            double& entry = m_stackMatrix[i * count + j];
            for (const int id : {row.m_solverBodyIdA, row.m_solverBodyIdB}) {
                if (moves(id) && (other.m_solverBodyIdA == id || other.m_solverBodyIdB == id)) {
                    entry += coupling(row, other, m_tmpSolverBodyPool[id], id);
                }
            }
        }
        const double inverse = 1.0 / row.m_jacDiagABInv;
        double& diagonal = m_stackMatrix[i * count + i];
        diagonal += row.m_cfm * inverse + mixing * diagonal;
        m_stackRhs[i] = row.m_rhs * inverse - rowVelocity(row, bodyA(i), bodyB(i));
        m_stackLower[i] = row.m_lowerLimit;
        m_stackUpper[i] = row.m_upperLimit;
    }
    solveBounded(count);
    for (std::size_t k = 0; k < count; ++k) {
        rowAt(k).m_appliedImpulse = m_stackImpulses[k];
        applyImpulse(rowAt(k), bodyA(k), bodyB(k), m_stackImpulses[k]);
    }
}

void ContactSolver::solveBounded(std::size_t count)
{
    // Each round solves the rows not yet held at their bound, the held ones' impulses moved to
    // the right-hand side, and holds the one that passes its bound the farthest.
    m_stackImpulses.assign(count, 0.0);
    m_stackHeld.assign(count, 0);
    for (std::size_t round = 0; round <= count; ++round) {
        m_stackFree.clear();
        for (std::size_t i = 0; i < count; ++i) {
            if (!m_stackHeld[i]) {
                m_stackFree.push_back(i);
            }
        }
        const std::size_t free = m_stackFree.size();
        m_stackReduced.resize(free * free);
        m_stackSolution.resize(free);
        for (std::size_t r = 0; r < free; ++r) {
            const std::size_t i = m_stackFree[r];
            double side = m_stackRhs[i];
            for (std::size_t j = 0; j < count; ++j) {
                if (m_stackHeld[j]) {
                    side -= m_stackMatrix[i * count + j] * m_stackImpulses[j];
                }
            }
            m_stackSolution[r] = side;
            for (std::size_t c = 0; c < free; ++c) {
                m_stackReduced[r * free + c] = m_stackMatrix[i * count + m_stackFree[c]];
            }
        }
        eliminate(m_stackReduced, m_stackSolution, free);
        std::size_t worst = count;
        double farthest = 0.0;
        for (std::size_t r = 0; r < free; ++r) {
            const std::size_t i = m_stackFree[r];
            m_stackImpulses[i] = m_stackSolution[r];
            const double beyond = std::max(m_stackLower[i] - m_stackImpulses[i],
                                           m_stackImpulses[i] - m_stackUpper[i]);
            if (beyond > farthest) {
                farthest = beyond;
                worst = i;
            }
        }
        if (worst == count) {
            return;
        }
        m_stackHeld[worst] = 1;
        m_stackImpulses[worst] =
            std::clamp(m_stackImpulses[worst], m_stackLower[worst], m_stackUpper[worst]);
    }
}

} // namespace kvoBullet
