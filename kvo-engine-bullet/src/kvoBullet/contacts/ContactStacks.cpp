// Stacks solved whole: once the sweeps, the visits and the carry pass are done, the normal rows
// of each pile of moving bodies that holds few enough of them are solved together, exactly, and
// the pile's friction is swept again between such solves.

#include "kvoBullet/contacts/ContactRows.h"
#include "kvoBullet/contacts/ContactSolver.h"
#include "kvoBullet/solver/RowBlocks.h"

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

// Factors the symmetric positive definite `rows` by `rows` matrix `k` (overwritten) by
// elimination in order, skipping what lies beyond each row's last entry (`reach`, kept as the
// elimination fills in): the rows of a column of bodies couple only with those of the contacts
// next to them, and the elimination costs the column's length rather than its cube. Each row's
// factor is kept left of the diagonal, where the elimination no longer reads.
void factorSkyline(std::vector<double>& k, std::size_t rows, std::vector<std::size_t>& reach)
{
    reach.resize(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        const double* row = &k[r * rows];
        std::size_t last = rows - 1;
        while (last > r && row[last] == 0.0) {
            --last;
        }
        reach[r] = last;
    }
    for (std::size_t p = 0; p < rows; ++p) {
        const double* pivotRow = &k[p * rows];
        const double pivot = pivotRow[p];
        if (!(pivot > 0.0)) {
            continue;
        }
        const std::size_t end = reach[p] + 1;
        for (std::size_t r = p + 1; r < end; ++r) {
            double* row = &k[r * rows];
            const double factor = row[p] / pivot;
            row[p] = factor;
            if (factor == 0.0) {
                continue;
            }
            for (std::size_t c = p + 1; c < end; ++c) {
                row[c] -= factor * pivotRow[c];
            }
            reach[r] = std::max(reach[r], reach[p]);
        }
    }
}

// Solves k x = f with `k` as factorSkyline() leaves it, x written over f.
void substituteSkyline(const std::vector<double>& k, std::vector<double>& f, std::size_t rows,
                       const std::vector<std::size_t>& reach)
{
    for (std::size_t p = 0; p < rows; ++p) {
        if (!(k[p * rows + p] > 0.0)) {
            continue;
        }
        for (std::size_t r = p + 1; r <= reach[p]; ++r) {
            const double factor = k[r * rows + p];
            if (factor != 0.0) {
                f[r] -= factor * f[p];
            }
        }
    }
    for (std::size_t p = rows; p-- > 0;) {
        const double* row = &k[p * rows];
        const double pivot = row[p];
        if (!(pivot > 0.0)) {
            f[p] = 0.0;
            continue;
        }
        double rest = f[p];
        for (std::size_t c = p + 1; c <= reach[p]; ++c) {
            rest -= row[c] * f[c];
        }
        f[p] = rest / pivot;
    }
}

} // namespace

void ContactSolver::solveStacks(double timeStep)
{
    if (m_tmpSolverContactConstraintPool.size() == 0) {
        return;
    }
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
    // No stack's coupling is kept from an earlier step.
    m_stackKept.assign(m_stackStarts.size() - 1, -1);
    m_stackKeptReachAt.assign(m_stackStarts.size() - 1, -1);
    m_stackKeptMatrices.clear();
    m_stackKeptFactors.clear();
    m_stackKeptReaches.clear();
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
                solveStack(stack, tolerance);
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
    m_stackHead.assign(bodies, -1);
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
    // A body alone on what does not move is left as it is: its contacts were solved together as
    // the solve began.
    m_stackJoined.assign(bodies, 0);
    for (const auto& [stack, i] : m_stackRows) {
        const btSolverConstraint& row = m_tmpSolverContactConstraintPool[i];
        m_stackJoined[stack] |= moves(row.m_solverBodyIdA) && moves(row.m_solverBodyIdB);
    }
    std::erase_if(m_stackRows,
                  [this](const std::pair<int, int>& row) { return !m_stackJoined[row.first]; });
    // Each stack's rows together, stacks in the order of their roots and a stack's rows in the
    // order they were made (placed by counting): a stack is put in the order of where its pairs
    // stand only when it is solved.
    m_stackPlaces.assign(bodies + 1, 0);
    for (const auto& [stack, i] : m_stackRows) {
        ++m_stackPlaces[stack + 1];
    }
    m_stackStarts.clear();
    for (int id = 0; id < bodies; ++id) {
        if (m_stackPlaces[id + 1] > 0) {
            m_stackStarts.push_back(m_stackPlaces[id]);
        }
        m_stackPlaces[id + 1] += m_stackPlaces[id];
    }
    m_stackStarts.push_back(m_stackRows.size());
    m_stackPlaced.resize(m_stackRows.size());
    for (const auto& row : m_stackRows) {
        m_stackPlaced[m_stackPlaces[row.first]++] = row;
    }
    m_stackRows.swap(m_stackPlaced);
    // Each row's stack (none: -1).
    m_stackOf.assign(rows, -1);
    for (std::size_t stack = 0; stack + 1 < m_stackStarts.size(); ++stack) {
        for (std::size_t k = m_stackStarts[stack]; k < m_stackStarts[stack + 1]; ++k) {
            m_stackOf[m_stackRows[k].second] = static_cast<int>(stack);
        }
    }
}

void ContactSolver::orderStack(std::size_t first, std::size_t count)
{
    // A stack's rows in the order of where their pairs stand, lowest first (a pair's rows
    // together): the rows of a column then couple only with their neighbours in that order.
    m_stackHeights.clear();
    for (std::size_t k = first; k < first + count; ++k) {
        const int i = m_stackRows[k].second;
        const btSolverConstraint& row = m_tmpSolverContactConstraintPool[i];
        double sum = 0.0;
        for (const int id : {row.m_solverBodyIdA, row.m_solverBodyIdB}) {
            if (moves(id)) {
                sum += m_tmpSolverBodyPool[id].getWorldTransform().getOrigin().z();
            }
        }
        m_stackHeights.emplace_back(sum, i);
    }
    std::sort(m_stackHeights.begin(), m_stackHeights.end());
    for (std::size_t k = 0; k < count; ++k) {
        m_stackRows[first + k].second = m_stackHeights[k].second;
    }
}

void ContactSolver::solveStack(int stack, double tolerance)
{
    const std::size_t first = m_stackStarts[stack];
    const std::size_t count = m_stackStarts[stack + 1] - first;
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
    // A stack solved again within the step keeps its rows' order and coupling: the rows and
    // their bodies' places are the same.
    const bool kept = m_stackKept[stack] >= 0;
    if (!kept) {
        orderStack(first, count);
    }
    for (std::size_t k = 0; k < count; ++k) {
        applyImpulse(rowAt(k), bodyA(k), bodyB(k), -rowAt(k).m_appliedImpulse);
    }
    m_stackRhs.resize(count);
    m_stackLower.resize(count);
    m_stackUpper.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const btSolverConstraint& row = rowAt(i);
        m_stackRhs[i] =
            row.m_rhs * (1.0 / row.m_jacDiagABInv) - rowVelocity(row, bodyA(i), bodyB(i));
        m_stackLower[i] = row.m_lowerLimit;
        m_stackUpper[i] = row.m_upperLimit;
    }
    if (kept) {
        const auto at = m_stackKeptMatrices.begin() + m_stackKept[stack];
        m_stackMatrix.assign(at, at + count * count);
    } else {
        buildCoupling(first, count);
    }
    solveBounded(stack, count);
    for (std::size_t k = 0; k < count; ++k) {
        rowAt(k).m_appliedImpulse = m_stackImpulses[k];
        applyImpulse(rowAt(k), bodyA(k), bodyB(k), m_stackImpulses[k]);
    }
}

void ContactSolver::buildCoupling(std::size_t first, std::size_t count)
{
    const auto rowAt = [&](std::size_t k) -> btSolverConstraint& {
        return m_tmpSolverContactConstraintPool[m_stackRows[first + k].second];
    };
    m_stackMatrix.assign(count * count, 0.0);
    // The moving bodies of each row (none: -1), for the couplings through the bodies rows share.
    m_stackBodies.resize(2 * count);
    for (std::size_t k = 0; k < count; ++k) {
        const int a = rowAt(k).m_solverBodyIdA;
        const int b = rowAt(k).m_solverBodyIdB;
        m_stackBodies[2 * k] = moves(a) ? a : -1;
        m_stackBodies[2 * k + 1] = moves(b) ? b : -1;
    }
    // Each moving body's rows, linked from the body's head through the rows' ends (twice the
    // row, plus one at its second body).
    m_stackNext.resize(2 * count);
    for (std::size_t end = 0; end < 2 * count; ++end) {
        if (m_stackBodies[end] >= 0) {
            m_stackNext[end] = m_stackHead[m_stackBodies[end]];
            m_stackHead[m_stackBodies[end]] = static_cast<int>(end);
        }
    }
    for (std::size_t end = 0; end < 2 * count; ++end) {
        const int id = m_stackBodies[end];
        for (int other = id >= 0 ? m_stackHead[id] : -1; other >= 0; other = m_stackNext[other]) {
            m_stackMatrix[end / 2 * count + other / 2] +=
                coupling(rowAt(end / 2), rowAt(other / 2), m_tmpSolverBodyPool[id], id);
        }
    }
    for (std::size_t end = 0; end < 2 * count; ++end) {
        if (m_stackBodies[end] >= 0) {
            m_stackHead[m_stackBodies[end]] = -1;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        const btSolverConstraint& row = rowAt(i);
        double& diagonal = m_stackMatrix[i * count + i];
        diagonal += row.m_cfm * (1.0 / row.m_jacDiagABInv) + mixing * diagonal;
    }
}

void ContactSolver::solveBounded(int stack, std::size_t count)
{
    // Each round solves the rows not yet held at their bound, the held ones' impulses moved to
    // the right-hand side, and holds the one that passes its bound the farthest.
    m_stackImpulses.assign(count, 0.0);
    m_stackHeld.assign(count, 0);
    for (std::size_t round = 0; round <= count; ++round) {
        m_stackFree.clear();
        m_stackHeldRows.clear();
        for (std::size_t i = 0; i < count; ++i) {
            (m_stackHeld[i] ? m_stackHeldRows : m_stackFree).push_back(i);
        }
        const std::size_t free = m_stackFree.size();
        if (round == 0) {
            // Nothing held yet: the whole coupling, factored once a step.
            m_stackSolution.assign(m_stackRhs.begin(), m_stackRhs.end());
        }
        if (round == 0 && m_stackKept[stack] >= 0) {
            const auto at = m_stackKeptFactors.begin() + m_stackKept[stack];
            m_stackReduced.assign(at, at + count * count);
            const auto reach = m_stackKeptReaches.begin() + m_stackKeptReachAt[stack];
            m_stackReach.assign(reach, reach + count);
        } else if (round == 0) {
            m_stackReduced.assign(m_stackMatrix.begin(), m_stackMatrix.end());
            factorSkyline(m_stackReduced, count, m_stackReach);
            m_stackKept[stack] = static_cast<long>(m_stackKeptMatrices.size());
            m_stackKeptMatrices.insert(m_stackKeptMatrices.end(), m_stackMatrix.begin(),
                                       m_stackMatrix.end());
            m_stackKeptFactors.insert(m_stackKeptFactors.end(), m_stackReduced.begin(),
                                      m_stackReduced.end());
            m_stackKeptReachAt[stack] = static_cast<long>(m_stackKeptReaches.size());
            m_stackKeptReaches.insert(m_stackKeptReaches.end(), m_stackReach.begin(),
                                      m_stackReach.end());
        }
        m_stackReduced.resize(free * free);
        m_stackSolution.resize(free);
        for (std::size_t r = 0; round > 0 && r < free; ++r) {
            const double* coupling = &m_stackMatrix[m_stackFree[r] * count];
            double side = m_stackRhs[m_stackFree[r]];
            for (const std::size_t j : m_stackHeldRows) {
                side -= coupling[j] * m_stackImpulses[j];
            }
            m_stackSolution[r] = side;
            double* reduced = &m_stackReduced[r * free];
            for (std::size_t c = 0; c < free; ++c) {
                reduced[c] = coupling[m_stackFree[c]];
            }
        }
        if (round > 0) {
            factorSkyline(m_stackReduced, free, m_stackReach);
        }
        substituteSkyline(m_stackReduced, m_stackSolution, free, m_stackReach);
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
