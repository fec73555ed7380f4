// Stacks solved whole: once the sweeps, the visits and the carry pass are done, the normal rows
// of each pile of moving bodies that holds few enough of them are solved together, exactly, and
// the pile's friction is swept again between such solves.

#include "kvoBullet/contacts/ContactRows.h"
#include "kvoBullet/contacts/ContactSolver.h"
#include "kvoBullet/solver/RowBlocks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace kvoBullet {
namespace {

// The most contact rows a stack solved whole holds (a column of twelve cubes, each face touching
// at four corners); a larger pile is left to the sweeps and the visits.
constexpr std::size_t stackRows = 48;

// The stiffening of each row's mixing by its own inverse mass: where a face touches at four
// corners the rows hold more than the bodies can move along, and this picks the impulses that
// share the load evenly. Without it the elimination drops the fourth corner, the load goes to
// the other diagonal's two, and the face rocks on that diagonal. The mixing leaves a row's
// velocity off by its impulse times the mixing, so it is bounded as well by the settled
// tolerance over the largest impulse the stack may carry: under a body a million times heavier,
// a light body's rows carry the heavy one's weight, and mixing by their own inverse mass left
// them off by metres a second, on which the light body was shot out. What the rows give
// by it is solved for and taken back with the same factors (a board solved whole on four legs
// sank by 0.4 µm/s at 60 Hz).
constexpr double mixing = 1e-6;

// A stack whose rows have settled has not while one of its moving bodies moves faster than
// this. The sweeps leave a board resting on four legs, or a column of cubes, with every row
// settled while the bodies rock on their corners, and the rock grows from step to step: a board
// on four 0.7 m legs started to move at 4 s and fell at 60 Hz, and a column of wooden cubes
// placed touching never came to rest.
constexpr double creepSpeed = 1e-7;

// The times a stack is solved again within a step, while its solve moved its loads and with them
// its friction's bounds.
constexpr int frictionRounds = 8;

// The most factors kept for a step's stack solves: 16 MB, some hundred factorings of a stack of
// 48 contacts with its friction.
constexpr std::size_t keptFactors = std::size_t{1} << 21;

// One side of a row on a body, written to `side`: the direction it pushes along and turns
// about, and the change of the body's velocity and turn by a unit impulse along it.
void sideOf(const btSolverConstraint& row, const btSolverBody& body, int id, btVector3* side)
{
    const bool a = row.m_solverBodyIdA == id;
    side[0] = a ? row.m_contactNormal1 : row.m_contactNormal2;
    side[1] = a ? row.m_relpos1CrossNormal : row.m_relpos2CrossNormal;
    side[2] = side[0] * body.internalGetInvMass() * body.m_linearFactor;
    side[3] = (a ? row.m_angularComponentA : row.m_angularComponentB) * body.m_angularFactor;
}

// The change of a row's velocity by a unit impulse of another through the body they share,
// from their sides on it.
double coupling(const btVector3* i, const btVector3* j)
{
    return i[0].dot(j[2]) + i[1].dot(j[3]);
}

// Factors the symmetric positive definite `rows` by `rows` matrix `k` (overwritten) by
// elimination in order, skipping what lies beyond each row's last entry (`reach`, `rows` of them,
// kept as the elimination fills in): the rows of a column of bodies couple only with those of the
// contacts next to them, and the elimination costs the column's length rather than its cube. Each
// row's factor is kept left of the diagonal, where the elimination no longer reads.
void factorSkyline(double* k, std::size_t rows, std::size_t* reach)
{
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
void substituteSkyline(const double* k, std::vector<double>& f, std::size_t rows,
                       const std::size_t* reach)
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
    // The friction rows of each stack solved whole, solved with its contact rows: the sweeps
    // answered the turns that the loads spread unevenly over a face's corners gave its bodies
    // with sideways impulses, which stay once a solve of the contact rows alone has taken the
    // turns out, and the friction they leave moves the contact rows again.
    const int stacks = static_cast<int>(m_stackStarts.size()) - 1;
    m_stackFrictionStarts.assign(stacks + 1, 0);
    for (int k = 0; k < m_tmpSolverContactFrictionConstraintPool.size(); ++k) {
        const int stack = m_stackOf[m_frictionBounds[k].first];
        if (m_frictionBounds[k].reach > 0.0 && stack >= 0 && small(stack) &&
            m_tmpSolverContactFrictionConstraintPool[k].m_jacDiagABInv > 0.0) {
            ++m_stackFrictionStarts[stack + 1];
        }
    }
    for (int stack = 0; stack < stacks; ++stack) {
        m_stackFrictionStarts[stack + 1] += m_stackFrictionStarts[stack];
    }
    m_stackFriction.resize(m_stackFrictionStarts[stacks]);
    m_stackPlaces.assign(m_stackFrictionStarts.begin(), m_stackFrictionStarts.end());
    for (int k = 0; k < m_tmpSolverContactFrictionConstraintPool.size(); ++k) {
        const int stack = m_stackOf[m_frictionBounds[k].first];
        if (m_frictionBounds[k].reach > 0.0 && stack >= 0 && small(stack) &&
            m_tmpSolverContactFrictionConstraintPool[k].m_jacDiagABInv > 0.0) {
            m_stackFriction[m_stackPlaces[stack]++] = k;
        }
    }
    // No stack's order or coupling is kept from an earlier step.
    m_stackOrderAt.assign(stacks, -1);
    m_stackOrder.clear();
    m_stackKept.assign(stacks, -1);
    m_stackKeptMatrices.clear();
    m_stackLastFactoring.assign(stacks, -1);
    m_stackFactorings.clear();
    m_stackKeptHeld.clear();
    m_stackKeptFactors.clear();
    m_stackKeptReaches.clear();
    // A stack whose rows or friction have not settled is solved with its friction, and again
    // while that solve moved its loads, and with them its friction's bounds, by more than its
    // rows may be off by: the sweeps of the next step then leave a pile at rest settled (solved
    // without its friction, the friction that the sweeps left and swept again moved its rows
    // past where they count as settled, and a column at rest was solved in nearly every other
    // step). A stack whose friction ends at its bounds (a pile landing or sliding) keeps that
    // solve too. Solved without its friction, its friction swept again between such solves, a
    // light body squeezed under a heavy one was pushed out sideways by the normal rows alone,
    // which the sweeps did not take back: in a pile of mixed shapes at 1 ms one left at 20 m/s
    // where the fall reached 8.5 m/s. A stack whose rows and friction have settled is left as it
    // is: a pile at rest costs no solves.
    m_stackSolved.assign(stacks, 0);
    bool solved = true;
    for (int round = 0; round <= frictionRounds && solved; ++round) {
        solved = false;
        for (int stack = 0; stack < stacks; ++stack) {
            if ((round == 0 ? small(stack) : m_stackSolved[stack] != 0) &&
                !stackSettled(stack, tolerance, creepSpeed)) {
                // A stack solved in the first round only because its bodies crept (its rows and
                // friction settled, its bodies slower than the rows notice) keeps what holds its
                // bodies still.
                if (round == 0) {
                    m_stackSolved[stack] = stackSettled(stack, tolerance, tolerance) ? 2 : 1;
                }
                solveStack(stack, timeStep);
                solved = true;
            }
        }
    }
    for (int stack = 0; stack < stacks; ++stack) {
        if (m_stackSolved[stack] == 2) {
            keepStackHold(stack);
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

void ContactSolver::orderStack(int stack)
{
    // A stack's rows and its friction's, in the order of where their pairs stand, lowest first (a
    // pair's rows together): the rows of a column then couple only with their neighbours in that
    // order.
    m_stackHeights.clear();
    const auto place = [&](int code) {
        const btSolverConstraint& row = stackRow(code);
        double sum = 0.0;
        for (const int id : {row.m_solverBodyIdA, row.m_solverBodyIdB}) {
            if (moves(id)) {
                sum += m_tmpSolverBodyPool[id].getWorldTransform().getOrigin().z();
            }
        }
        m_stackHeights.emplace_back(sum, code);
    };
    for (std::size_t k = m_stackStarts[stack]; k < m_stackStarts[stack + 1]; ++k) {
        place(m_stackRows[k].second);
    }
    for (std::size_t k = m_stackFrictionStarts[stack]; k < m_stackFrictionStarts[stack + 1]; ++k) {
        place(-1 - m_stackFriction[k]);
    }
    std::sort(m_stackHeights.begin(), m_stackHeights.end());
    m_stackOrderAt[stack] = static_cast<long>(m_stackOrder.size());
    for (const auto& [height, code] : m_stackHeights) {
        m_stackOrder.push_back(code);
    }
}

bool ContactSolver::stackSettled(int stack, double tolerance, double speed) const
{
    for (std::size_t k = m_stackStarts[stack]; k < m_stackStarts[stack + 1]; ++k) {
        const btSolverConstraint& row = m_tmpSolverContactConstraintPool[m_stackRows[k].second];
        for (const int id : {row.m_solverBodyIdA, row.m_solverBodyIdB}) {
            const btSolverBody& body = m_tmpSolverBodyPool[id];
            if (moves(id) &&
                (body.m_linearVelocity + body.m_externalForceImpulse + body.m_deltaLinearVelocity)
                        .length2() > speed * speed) {
                return false;
            }
        }
        if (std::abs(changeOf(row, m_tmpSolverBodyPool[row.m_solverBodyIdA],
                              m_tmpSolverBodyPool[row.m_solverBodyIdB])
                         .velocity) > tolerance) {
            return false;
        }
    }
    for (std::size_t k = m_stackFrictionStarts[stack]; k < m_stackFrictionStarts[stack + 1]; ++k) {
        if (std::abs(frictionChange(m_stackFriction[k])) > tolerance) {
            return false;
        }
    }
    return true;
}

void ContactSolver::solveStack(int stack, double timeStep)
{
    // A stack solved again within the step keeps its rows' order and coupling: the rows and
    // their bodies' places are the same.
    const bool first = m_stackOrderAt[stack] < 0;
    if (first) {
        orderStack(stack);
    }
    const int* codes = &m_stackOrder[m_stackOrderAt[stack]];
    const std::size_t count = m_stackStarts[stack + 1] - m_stackStarts[stack] +
                              m_stackFrictionStarts[stack + 1] - m_stackFrictionStarts[stack];
    const auto bodyA = [&](const btSolverConstraint& row) -> btSolverBody& {
        return m_tmpSolverBodyPool[row.m_solverBodyIdA];
    };
    const auto bodyB = [&](const btSolverConstraint& row) -> btSolverBody& {
        return m_tmpSolverBodyPool[row.m_solverBodyIdB];
    };
    for (std::size_t i = 0; i < count; ++i) {
        btSolverConstraint& row = stackRow(codes[i]);
        applyImpulse(row, bodyA(row), bodyB(row), -row.m_appliedImpulse);
    }
    m_stackRhs.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const btSolverConstraint& row = stackRow(codes[i]);
        m_stackRhs[i] =
            row.m_rhs * (1.0 / row.m_jacDiagABInv) - rowVelocity(row, bodyA(row), bodyB(row));
    }
    if (m_stackKept[stack] >= 0) {
        const auto at = m_stackKeptMatrices.begin() + m_stackKept[stack];
        m_stackMatrix.assign(at, at + count * count);
    } else {
        buildCoupling(codes, count, timeStep);
        m_stackKept[stack] = static_cast<long>(m_stackKeptMatrices.size());
        m_stackKeptMatrices.insert(m_stackKeptMatrices.end(), m_stackMatrix.begin(),
                                   m_stackMatrix.end());
    }
    // The first solve of the stack in the step solves it with its friction holding fast. Where
    // that friction lies within the bounds of the loads it ends at, it bounds the friction by
    // those loads, and solves the stack as the friction holds it; elsewhere by the loads the
    // sweeps left. Each later solve bounds it by the loads the last ended at. Bounded by the
    // sweeps' loads alone, the friction trailed the loads over the solves: where a heavy body
    // strikes a light one wedged against the floor, the loads that stop it are hundreds of times
    // those, each solve raised them by about half, the friction stayed at the bound of the last
    // solve's loads, and the light body slid out from under the heavy one (a 1.9 kg cylinder
    // struck 40 degrees from the vertical by a 196 t ball landing at 2.4 m/s left at 4.3 m/s,
    // its loads 43 N s after the first of nine solves and 723 N s after the last). Bounded by the
    // fast-holding solve's loads where that friction cannot hold them, the solves came down to
    // their loads from above, more slowly than they rise: a 3.7 kg body of a pile spun up under
    // a 227 kg one and was thrown at 1.16 times the pile's fastest fall.
    if (first && m_stackFrictionStarts[stack + 1] > m_stackFrictionStarts[stack]) {
        boundStack(codes, count, false);
        solveBounded(stack, count);
        m_stackSwept.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            if (codes[i] >= 0) {
                m_stackSwept[i] = stackRow(codes[i]).m_appliedImpulse;
                stackRow(codes[i]).m_appliedImpulse = m_stackImpulses[i];
            }
        }
        bool holds = true;
        for (std::size_t i = 0; i < count && holds; ++i) {
            holds = codes[i] >= 0 ||
                    std::abs(m_stackImpulses[i]) <= std::max(0.0, frictionLimit(-1 - codes[i]));
        }
        for (std::size_t i = 0; i < count && !holds; ++i) {
            if (codes[i] >= 0) {
                stackRow(codes[i]).m_appliedImpulse = m_stackSwept[i];
            }
        }
    }
    boundStack(codes, count, true);
    solveBounded(stack, count);
    for (std::size_t i = 0; i < count; ++i) {
        btSolverConstraint& row = stackRow(codes[i]);
        row.m_appliedImpulse = m_stackImpulses[i];
        applyImpulse(row, bodyA(row), bodyB(row), row.m_appliedImpulse);
    }
}

void ContactSolver::boundStack(const int* codes, std::size_t count, bool bounded)
{
    m_stackLower.resize(count);
    m_stackUpper.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const btSolverConstraint& row = stackRow(codes[i]);
        const double limit = codes[i] >= 0 ? 0.0
                             : bounded     ? std::max(0.0, frictionLimit(-1 - codes[i]))
                                           : std::numeric_limits<double>::infinity();
        m_stackLower[i] = codes[i] < 0 ? -limit : double(row.m_lowerLimit);
        m_stackUpper[i] = codes[i] < 0 ? limit : double(row.m_upperLimit);
    }
}

void ContactSolver::keepStackHold(int stack)
{
    // The rows' targets less their velocities once the step's impulses and the next step's
    // forces have moved their bodies on: the rows' right-hand sides are their targets less the
    // velocities the step started with and its forces gave, and the bodies' changes since are
    // the step's impulses. The friction is bounded by the loads the solve ended at.
    const int* codes = &m_stackOrder[m_stackOrderAt[stack]];
    const std::size_t count = m_stackStarts[stack + 1] - m_stackStarts[stack] +
                              m_stackFrictionStarts[stack + 1] - m_stackFrictionStarts[stack];
    boundStack(codes, count, true);
    m_stackRhs.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const btSolverConstraint& row = stackRow(codes[i]);
        const btSolverBody& a = m_tmpSolverBodyPool[row.m_solverBodyIdA];
        const btSolverBody& b = m_tmpSolverBodyPool[row.m_solverBodyIdB];
        const double forces = row.m_contactNormal1.dot(a.m_externalForceImpulse) +
                              row.m_relpos1CrossNormal.dot(a.m_externalTorqueImpulse) +
                              row.m_contactNormal2.dot(b.m_externalForceImpulse) +
                              row.m_relpos2CrossNormal.dot(b.m_externalTorqueImpulse);
        m_stackRhs[i] = row.m_rhs * (1.0 / row.m_jacDiagABInv) - rowVelocity(row, a, b) - forces;
    }
    const auto at = m_stackKeptMatrices.begin() + m_stackKept[stack];
    m_stackMatrix.assign(at, at + count * count);
    solveBounded(stack, count);
    for (std::size_t i = 0; i < count; ++i) {
        m_stackHolds.emplace_back(codes[i], m_stackImpulses[i]);
    }
}

void ContactSolver::buildCoupling(const int* codes, std::size_t count, double timeStep)
{
    const auto rowAt = [&](std::size_t k) -> btSolverConstraint& { return stackRow(codes[k]); };
    m_stackMatrix.assign(count * count, 0.0);
    // The moving bodies of each row (none: -1), for the couplings through the bodies rows share,
    // and the sides of the rows on them.
    m_stackBodies.resize(2 * count);
    m_stackSides.resize(4 * 2 * count);
    for (std::size_t k = 0; k < count; ++k) {
        const btSolverConstraint& row = rowAt(k);
        const int a = row.m_solverBodyIdA;
        const int b = row.m_solverBodyIdB;
        m_stackBodies[2 * k] = moves(a) ? a : -1;
        m_stackBodies[2 * k + 1] = moves(b) ? b : -1;
        for (const std::size_t end : {2 * k, 2 * k + 1}) {
            if (m_stackBodies[end] >= 0) {
                sideOf(row, m_tmpSolverBodyPool[m_stackBodies[end]], m_stackBodies[end],
                       &m_stackSides[4 * end]);
            }
        }
    }
    // Each moving body's rows, linked from the body's head through the rows' ends (twice the
    // row, plus one at its second body).
    // The largest impulse the stack may carry: what stops each of its bodies and holds it
    // against its weight over the step, summed.
    m_stackNext.resize(2 * count);
    double load = 0.0;
    for (std::size_t end = 0; end < 2 * count; ++end) {
        const int id = m_stackBodies[end];
        if (id < 0) {
            continue;
        }
        const btRigidBody* rigid = m_tmpSolverBodyPool[id].m_originalBody;
        if (m_stackHead[id] < 0 && rigid && rigid->getInvMass() > 0.0) {
            load +=
                (rigid->getLinearVelocity().length() + rigid->getGravity().length() * timeStep) /
                rigid->getInvMass();
        }
        m_stackNext[end] = m_stackHead[id];
        m_stackHead[id] = static_cast<int>(end);
    }
    const double largestMixing = load > 0.0 ? settledPush * restingDepth / timeStep / load : mixing;
    // The coupling is symmetric: each pair of rows sharing a body is worked out once, from the
    // row earlier in the stack's order (a body's ends are linked latest first), and entered on
    // both sides of the diagonal.
    for (std::size_t end = 0; end < 2 * count; ++end) {
        const int id = m_stackBodies[end];
        const std::size_t row = end / 2;
        for (int other = id >= 0 ? m_stackHead[id] : -1;
             other >= 0 && static_cast<std::size_t>(other) / 2 >= row; other = m_stackNext[other]) {
            const std::size_t column = static_cast<std::size_t>(other) / 2;
            const double value = coupling(&m_stackSides[4 * end], &m_stackSides[4 * other]);
            m_stackMatrix[row * count + column] += value;
            if (column != row) {
                m_stackMatrix[column * count + row] += value;
            }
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
        diagonal +=
            row.m_cfm * (1.0 / row.m_jacDiagABInv) + std::min(mixing * diagonal, largestMixing);
    }
}

void ContactSolver::solveBounded(int stack, std::size_t count)
{
    // From no impulses, each round solves the rows not held at their bound, the held ones'
    // impulses moved to the right-hand side, and moves the impulses towards that solution as far
    // as they stay within their bounds, holding the row that reaches its bound first
    // (stepBounded()); where none does, a held row the others ask more of than its bound gives
    // is let go (releasable()). A row whose bounds meet (friction without a load) is held from
    // the start.
    const int* codes = &m_stackOrder[m_stackOrderAt[stack]];
    m_stackImpulses.assign(count, 0.0);
    m_stackHeld.assign(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        m_stackImpulses[i] = std::clamp(0.0, m_stackLower[i], m_stackUpper[i]);
        m_stackHeld[i] = !(m_stackLower[i] < m_stackUpper[i]);
    }
    const auto entry = [this, count](std::size_t i, std::size_t j) {
        return m_stackMatrix[i * count + j];
    };
    // The row let go in the last round (none: -1) and the impulse it was let go at.
    long letGo = -1;
    double letGoAt = 0.0;
    for (std::size_t round = 0; round < boxedRounds(count); ++round) {
        m_stackFree.clear();
        m_stackHeldRows.clear();
        for (std::size_t i = 0; i < count; ++i) {
            (m_stackHeld[i] ? m_stackHeldRows : m_stackFree).push_back(i);
        }
        const std::size_t free = m_stackFree.size();
        m_stackSolution.resize(free);
        for (std::size_t r = 0; r < free; ++r) {
            const double* coupling = &m_stackMatrix[m_stackFree[r] * count];
            double side = m_stackRhs[m_stackFree[r]];
            for (const std::size_t j : m_stackHeldRows) {
                side -= coupling[j] * m_stackImpulses[j];
            }
            m_stackSolution[r] = side;
        }
        const Factoring& factoring = factoringOf(stack, count, free);
        const double* factors = &m_stackKeptFactors[factoring.factorsAt];
        const std::size_t* reach = &m_stackKeptReaches[factoring.reachAt];
        substituteSkyline(factors, m_stackSolution, free, reach);
        // What the mixing gave, solved for and taken back.
        m_stackGiven.resize(free);
        for (std::size_t r = 0; r < free; ++r) {
            const std::size_t i = m_stackFree[r];
            const btSolverConstraint& row = stackRow(codes[i]);
            double own = row.m_cfm / row.m_jacDiagABInv;
            for (const int id : {row.m_solverBodyIdA, row.m_solverBodyIdB}) {
                btVector3 side[4];
                if (moves(id)) {
                    sideOf(row, m_tmpSolverBodyPool[id], id, side);
                    own += coupling(side, side);
                }
            }
            m_stackGiven[r] = (m_stackMatrix[i * count + i] - own) * m_stackSolution[r];
        }
        substituteSkyline(factors, m_stackGiven, free, reach);
        for (std::size_t r = 0; r < free; ++r) {
            m_stackSolution[r] += m_stackGiven[r];
        }
        const long first =
            stepBounded(m_stackFree.data(), free, m_stackSolution.data(), m_stackLower.data(),
                        m_stackUpper.data(), m_stackImpulses.data());
        if (first >= 0) {
            m_stackHeld[first] = 1;
            // The row let go in the last round held again at once on the bound it was let go
            // at moved nothing (it was first to reach its bound, at no step at all): the rows
            // held and the impulses are those the release started from, and the rounds would go
            // round the same two till they ran out, ending at these impulses. The release is
            // judged by the coupling with its mixing, the step by the solution with what the
            // mixing gave taken back, and the two disagree where a stack's rows hold more than
            // its bodies can move along: a quarter of the solves of sixteen bodies made inside a
            // hull went round so, each round refactoring some 60 rows.
            if (first == letGo && m_stackImpulses[first] == letGoAt) {
                return;
            }
            letGo = -1;
            continue;
        }
        const long loose =
            releasable(entry, m_stackRhs.data(), m_stackLower.data(), m_stackUpper.data(),
                       m_stackImpulses.data(), m_stackHeld.data(), count);
        if (loose < 0) {
            return;
        }
        m_stackHeld[loose] = 0;
        letGo = loose;
        letGoAt = m_stackImpulses[loose];
    }
}

const ContactSolver::Factoring& ContactSolver::factoringOf(int stack, std::size_t count,
                                                           std::size_t free)
{
    // The rounds of a stack's solves within a step mostly hold the same rows in the same order
    // (only the friction's bounds move between solves): the factors of the rows not held are
    // kept with the rows held, and taken as they are for the same rows held. Made again from the
    // same coupling they are the same to the bit. Past the most kept, those kept are let go.
    for (int k = m_stackLastFactoring[stack]; k >= 0; k = m_stackFactorings[k].previous) {
        const char* held = &m_stackKeptHeld[m_stackFactorings[k].heldAt];
        if (std::equal(m_stackHeld.begin(), m_stackHeld.end(), held)) {
            return m_stackFactorings[k];
        }
    }
    if (m_stackKeptFactors.size() + free * free > keptFactors) {
        m_stackLastFactoring.assign(m_stackLastFactoring.size(), -1);
        m_stackFactorings.clear();
        m_stackKeptHeld.clear();
        m_stackKeptFactors.clear();
        m_stackKeptReaches.clear();
    }
    const Factoring factoring{
        static_cast<long>(m_stackKeptHeld.size()), static_cast<long>(m_stackKeptFactors.size()),
        static_cast<long>(m_stackKeptReaches.size()), m_stackLastFactoring[stack]};
    m_stackLastFactoring[stack] = static_cast<int>(m_stackFactorings.size());
    m_stackFactorings.push_back(factoring);
    m_stackKeptHeld.insert(m_stackKeptHeld.end(), m_stackHeld.begin(), m_stackHeld.end());
    m_stackKeptFactors.resize(m_stackKeptFactors.size() + free * free);
    m_stackKeptReaches.resize(m_stackKeptReaches.size() + free);
    double* factors = &m_stackKeptFactors[factoring.factorsAt];
    for (std::size_t r = 0; r < free; ++r) {
        const double* coupling = &m_stackMatrix[m_stackFree[r] * count];
        for (std::size_t c = 0; c < free; ++c) {
            factors[r * free + c] = coupling[m_stackFree[c]];
        }
    }
    factorSkyline(factors, free, &m_stackKeptReaches[factoring.reachAt]);
    return m_stackFactorings.back();
}

} // namespace kvoBullet
