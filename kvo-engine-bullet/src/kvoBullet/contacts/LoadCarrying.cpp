// Loads carried down a pile to what holds it once the sweeps are done, and the levels of a pile
// that settling and the carry pass go by.

#include "kvoBullet/contacts/ContactRows.h"
#include "kvoBullet/contacts/ContactSolver.h"
#include "kvoBullet/solver/RowBlocks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

namespace kvoBullet {
namespace {

// Spreads levels breadth first from the bodies queued in `reached` from `next` on: each body that
// `neighbours(id, reach)` hands to `reach` and that still stands at `unreached` in `levels` takes
// the level one above the body it is reached from, and is queued in its turn. The highest level
// given, or `most` if none is higher.
template <class Neighbours>
int spreadLevels(std::vector<int>& levels, std::vector<int>& reached, std::size_t& next,
                 int unreached, int most, const Neighbours& neighbours)
{
    for (; next < reached.size(); ++next) {
        const int id = reached[next];
        neighbours(id, [&](int other) {
            if (levels[other] == unreached) {
                levels[other] = levels[id] + 1;
                most = std::max(most, levels[other]);
                reached.push_back(other);
            }
        });
    }
    return most;
}

// The rows of a pair, `count` from `first` on, that carry a load (a spring's impulse is its own,
// not the load's), listed in `carried`: how many, and whether they have settled (none would
// change its velocity by more than `tolerance`).
struct Load {
    int count;
    bool settled;
};

Load loadOf(const Rows& rows, const Bodies& bodies, int first, int count, double tolerance,
            int* carried)
{
    Load load{0, true};
    for (int i = first; i < first + count; ++i) {
        const btSolverConstraint& row = rows[i];
        if (!(row.m_appliedImpulse > 0.0) || !(row.m_jacDiagABInv > 0.0) || row.m_cfm > 0.0) {
            continue;
        }
        load.settled =
            load.settled &&
            std::abs(
                changeOf(row, bodies[row.m_solverBodyIdA], bodies[row.m_solverBodyIdB]).velocity) <=
                tolerance;
        carried[load.count++] = i;
    }
    return load;
}

} // namespace

int ContactSolver::levels()
{
    const int bodyCount = m_tmpSolverBodyPool.size();
    m_levels.assign(bodyCount, 0);
    m_levelQueue.clear();
    for (const int i : m_waiting) {
        const btSolverConstraint& row = m_tmpSolverContactConstraintPool[i];
        const int a = row.m_solverBodyIdA;
        const int b = row.m_solverBodyIdB;
        for (const auto& [id, other] : {std::pair{a, b}, std::pair{b, a}}) {
            if (moves(id) && !moves(other) && m_levels[id] == 0) {
                m_levels[id] = 1;
                m_levelQueue.push_back(id);
            }
        }
    }
    const auto movingNeighbours = [this](int id, const auto& reach) {
        for (int k = m_rowsOfBody[id]; k < m_rowsOfBody[id + 1]; ++k) {
            const btSolverConstraint& row = m_tmpSolverContactConstraintPool[m_bodyRows[k]];
            const int other = row.m_solverBodyIdA == id ? row.m_solverBodyIdB : row.m_solverBodyIdA;
            if (moves(other)) {
                reach(other);
            }
        }
    };
    std::size_t next = 0;
    int most = spreadLevels(m_levels, m_levelQueue, next, 0, 1, movingNeighbours);
    for (int id = 0; id < bodyCount; ++id) {
        if (moves(id) && m_levels[id] == 0 && m_rowsOfBody[id] < m_rowsOfBody[id + 1]) {
            m_levels[id] = 1;
            m_levelQueue.push_back(id);
            most = spreadLevels(m_levels, m_levelQueue, next, 0, most, movingNeighbours);
        }
    }
    return most;
}

void ContactSolver::findCarries()
{
    const int bodies = m_tmpSolverBodyPool.size();
    const int contacts = m_tmpSolverContactConstraintPool.size();
    m_carries.clear();
    for (int first = 0; first < contacts;) {
        const btSolverConstraint& head = m_tmpSolverContactConstraintPool[first];
        const int count = pairRows(m_tmpSolverContactConstraintPool, first);
        bool acted = false;
        for (int i = first; i < first + count; ++i) {
            acted = acted || m_tmpSolverContactConstraintPool[i].m_appliedImpulse > 0.0;
        }
        if (acted && count <= maxBlockRows) {
            m_carries.push_back({first, count, head.m_solverBodyIdA, head.m_solverBodyIdB});
        }
        first += count;
    }
    // The pairs' links, each body's from `m_linkStart` on.
    m_linkStart.assign(bodies + 1, 0);
    for (const Carry& carry : m_carries) {
        ++m_linkStart[carry.lower + 1];
        ++m_linkStart[carry.upper + 1];
    }
    for (int id = 0; id < bodies; ++id) {
        m_linkStart[id + 1] += m_linkStart[id];
    }
    m_links.resize(m_linkStart[bodies]);
    m_carryLevels.assign(m_linkStart.begin(), m_linkStart.end() - 1);
    for (const Carry& carry : m_carries) {
        m_links[m_carryLevels[carry.lower]++] = carry.upper;
        m_links[m_carryLevels[carry.upper]++] = carry.lower;
    }
    // Breadth first from the bodies that take no impulse, at level 0: a body's level is the
    // fewest contacts between it and one of them, whatever order the bodies were made in.
    constexpr int unreached = std::numeric_limits<int>::max();
    m_carryLevels.assign(bodies, unreached);
    m_reached.clear();
    for (int id = 0; id < bodies; ++id) {
        if (m_tmpSolverBodyPool[id].internalGetInvMass().isZero()) {
            m_carryLevels[id] = 0;
            m_reached.push_back(id);
        }
    }
    std::size_t next = 0;
    spreadLevels(m_carryLevels, m_reached, next, unreached, 0, [this](int id, const auto& reach) {
        for (int k = m_linkStart[id]; k < m_linkStart[id + 1]; ++k) {
            reach(m_links[k]);
        }
    });
    // The pairs of moving bodies between levels, lowest first, a level's in the order of where
    // their bodies stand. The contacts with a body that takes no impulse were solved together
    // at the start, and their bounces stay as the sweeps leave them.
    std::erase_if(m_carries, [this](Carry& carry) {
        if (m_carryLevels[carry.lower] > m_carryLevels[carry.upper]) {
            std::swap(carry.lower, carry.upper);
        }
        return m_carryLevels[carry.lower] == 0 ||
               m_carryLevels[carry.lower] == m_carryLevels[carry.upper];
    });
    const auto place = [this](int id) {
        const btVector3& at = m_tmpSolverBodyPool[id].getWorldTransform().getOrigin();
        return std::tuple{at.z(), at.y(), at.x()};
    };
    std::sort(m_carries.begin(), m_carries.end(), [&](const Carry& a, const Carry& b) {
        return std::tuple{m_carryLevels[a.lower], place(a.lower), place(a.upper)} <
               std::tuple{m_carryLevels[b.lower], place(b.lower), place(b.upper)};
    });
}

void ContactSolver::carryLoads(double timeStep)
{
    const double tolerance = settledPush * restingDepth / timeStep;
    btSolverConstraint rows[maxBlockRows];
    int carried[maxBlockRows];
    // Where every load has settled the pass leaves each pair as it is: a pile at rest costs this
    // look alone.
    const int contacts = m_tmpSolverContactConstraintPool.size();
    bool settled = true;
    for (int first = 0; first < contacts && settled;) {
        const int count = pairRows(m_tmpSolverContactConstraintPool, first);
        if (count <= maxBlockRows) {
            const Load load = loadOf(m_tmpSolverContactConstraintPool, m_tmpSolverBodyPool, first,
                                     count, tolerance, carried);
            settled = load.count == 0 || load.settled;
        }
        first += count;
    }
    if (settled) {
        return;
    }
    findCarries();
    const int pairs = m_carries.size();
    // Down the levels, then back up.
    for (int index = 0; index < 2 * pairs; ++index) {
        const Carry& carry = m_carries[index < pairs ? pairs - 1 - index : index - pairs];
        const Load load = loadOf(m_tmpSolverContactConstraintPool, m_tmpSolverBodyPool, carry.first,
                                 carry.count, tolerance, carried);
        // A settled pair is left before its approach is asked.
        if (load.count == 0 || load.settled) {
            continue;
        }
        bool bounces = false;
        for (int k = 0; k < load.count && !bounces; ++k) {
            const btSolverConstraint& row = m_tmpSolverContactConstraintPool[carried[k]];
            bounces =
                row.m_rhs / row.m_jacDiagABInv + approachOf(row, m_tmpSolverBodyPool).velocity >
                0.0;
        }
        if (bounces) {
            continue;
        }
        for (int k = 0; k < load.count; ++k) {
            rows[k] = m_tmpSolverContactConstraintPool[carried[k]];
        }
        solveTogether(rows, load.count, m_tmpSolverBodyPool, Block::contacts);
        for (int k = 0; k < load.count; ++k) {
            m_tmpSolverContactConstraintPool[carried[k]].m_appliedImpulse =
                rows[k].m_appliedImpulse;
        }
    }
}

} // namespace kvoBullet
