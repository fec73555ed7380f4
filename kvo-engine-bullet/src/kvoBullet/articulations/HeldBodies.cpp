/*
 * Takes out of the held bodies' bends whatever lies along the joint rows, by solving for the
 * impulses that cancel it. Each block of rows is factored once and solved directly, and passes
 * over the blocks settle those that share a body. Calls go in order: start, then hold, then add
 * and endBlock for each joint, then straighten, then flight. Bodies have to be held before their
 * rows are added, because add notes at that moment which sides count.
 */
#include "kvoBullet/articulations/HeldBodies.h"

#include "kvoBullet/solver/RowBlocks.h"

#include <algorithm>
#include <cmath>

namespace kvoBullet {

void HeldBends::start(int bodies)
{
    const auto count = static_cast<std::size_t>(bodies);
    m_held.assign(count, 0);
    m_linear.assign(count, btVector3(0, 0, 0));
    m_angular.assign(count, btVector3(0, 0, 0));
    m_rows.clear();
    m_blocks.clear();
    m_factors.clear();
    m_first = 0;
}

// The body must be an index below the count given to start, as it is not checked. Only a linear
// bend is set; an angular one arises later from the rows' impulses.
void HeldBends::hold(int body, const btVector3& bend)
{
    const auto k = static_cast<std::size_t>(body);
    m_held[k] = 1;
    m_linear[k] = bend;
}

void HeldBends::release(int body)
{
    if (held(body)) {
        const auto k = static_cast<std::size_t>(body);
        m_held[k] = 0;
        m_linear[k] = btVector3(0, 0, 0);
    }
}

// An index of -1 or one beyond the pool counts as not held, so add and release can ask about any
// body.
bool HeldBends::held(int body) const
{
    return body >= 0 && static_cast<std::size_t>(body) < m_held.size() &&
           m_held[static_cast<std::size_t>(body)] != 0;
}

// The bodies are those of the last row added, so all rows of a block must join the same two in the
// same order. An empty block adds nothing.
void HeldBends::endBlock()
{
    if (m_rows.size() > m_first) {
        Block block{static_cast<int>(m_first),
                    static_cast<int>(m_rows.size() - m_first),
                    {m_bodies[0], m_bodies[1]},
                    0};
        // Rows of a block that cannot be factored stay in m_rows but are never visited, as the
        // passes go by m_blocks.
        if (factor(block)) {
            m_blocks.push_back(block);
        }
    }
    m_first = m_rows.size();
}

// A Cholesky factorisation into the lower triangle of an n by n table. Leaving the trace aside, a
// coupling of 4, 2, 2, 5 gives l = 2 in the first row and 1, 2 in the second, the last from the
// root of 5 - 1.
bool HeldBends::factor(Block& block)
{
    const BendRow* rows = &m_rows[static_cast<std::size_t>(block.first)];
    const auto n = static_cast<std::size_t>(block.count);
    // Kept as an offset, because m_factors may move in memory when later blocks enlarge it.
    block.factors = m_factors.size();
    m_factors.resize(m_factors.size() + n * n);
    double* l = &m_factors[block.factors];
    // The change of row i's velocity by a unit impulse of row j, on the held sides, a trace
    // stiffer on the diagonal: it is factored as l lᵀ, row by row.
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j <= i; ++j) {
            double coupling = 0.0;
            for (int s = 0; s < 2; ++s) {
                if (block.bodies[s] >= 0) {
                    const Side& side = rows[i].sides[s];
                    const Side& other = rows[j].sides[s];
                    coupling += side.linear.dot(other.linearResponse) +
                                side.angular.dot(other.angularResponse);
                }
            }
            if (i == j) {
                coupling += 1e-9 * coupling;
            }
            for (std::size_t k = 0; k < j; ++k) {
                coupling -= l[i * n + k] * l[j * n + k];
            }
            // Reached when neither side is held, as the coupling is then 0. Written as a negation
            // so that a NaN is turned away too. Two equal rows still pass thanks to the trace: for
            // a coupling of 1, about 2e-9 is left.
            if (i == j && !(coupling > 0.0)) {
                return false;
            }
            l[i * n + j] = i == j ? std::sqrt(coupling) : coupling / l[j * n + j];
        }
    }
    return true;
}

bool HeldBends::straighten(const Block& block, double tolerance)
{
    const BendRow* rows = &m_rows[static_cast<std::size_t>(block.first)];
    const auto n = static_cast<std::size_t>(block.count);
    // The impulses that take the bends' velocity along each row out.
    double impulses[maxBlockRows];
    double largest = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        impulses[i] = 0.0;
        for (int s = 0; s < 2; ++s) {
            const int body = block.bodies[s];
            if (body >= 0) {
                impulses[i] -=
                    rows[i].sides[s].linear.dot(m_linear[static_cast<std::size_t>(body)]) +
                    rows[i].sides[s].angular.dot(m_angular[static_cast<std::size_t>(body)]);
            }
        }
        largest = std::max(largest, std::abs(impulses[i]));
    }
    if (largest <= tolerance) {
        return false;
    }
    const double* l = &m_factors[block.factors];
    // Solves with l first and then with its transpose. With l as 2 and 1, 2, targets of 8 and 6
    // become 4 and 1 here, and then impulses of 1.75 and 0.5.
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t k = 0; k < i; ++k) {
            impulses[i] -= l[i * n + k] * impulses[k];
        }
        impulses[i] /= l[i * n + i];
    }
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t k = i + 1; k < n; ++k) {
            impulses[i] -= l[k * n + i] * impulses[k];
        }
        impulses[i] /= l[i * n + i];
    }
    for (std::size_t i = 0; i < n; ++i) {
        BendRow& row = m_rows[static_cast<std::size_t>(block.first) + i];
        // Summed over the passes, as the share of the held axes is worked out from the total at
        // the end.
        row.impulse += impulses[i];
        for (int s = 0; s < 2; ++s) {
            const int body = block.bodies[s];
            if (body >= 0) {
                m_linear[static_cast<std::size_t>(body)] +=
                    row.sides[s].linearResponse * impulses[i];
                m_angular[static_cast<std::size_t>(body)] +=
                    row.sides[s].angularResponse * impulses[i];
            }
        }
    }
    return true;
}

// Straightening one block can bend a body that another block shares, hence the repeated passes.
// They stop early once a whole pass changes nothing; with no bend at all, that is the first.
void HeldBends::straighten(int passes)
{
    // A bend this far along a row, against the largest bend, is straight.
    double largest = 0.0;
    for (const btVector3& bend : m_linear) {
        largest = std::max(largest, double(bend.length()));
    }
    const double tolerance = 1e-9 * largest;
    bool changed = true;
    for (int pass = 0; pass < passes && changed; ++pass) {
        changed = false;
        for (const Block& block : m_blocks) {
            // The call stands before the "or" so that it runs for every block. The other way
            // round, the first change would skip the rest of the pass.
            changed = straighten(block, tolerance) || changed;
        }
    }
    m_closedLinear.assign(m_held.size(), btVector3(0, 0, 0));
    m_closedAngular.assign(m_held.size(), btVector3(0, 0, 0));
    for (const Block& block : m_blocks) {
        for (int i = block.first; i < block.first + block.count; ++i) {
            const BendRow& row = m_rows[static_cast<std::size_t>(i)];
            for (int s = 0; s < 2 && row.closed; ++s) {
                if (block.bodies[s] >= 0) {
                    const auto k = static_cast<std::size_t>(block.bodies[s]);
                    m_closedLinear[k] += row.sides[s].linearResponse * row.impulse;
                    m_closedAngular[k] += row.sides[s].angularResponse * row.impulse;
                }
            }
        }
    }
}

// Valid only after straighten, which sizes the closed sums. What the held axes took out is put
// back into the path and handed over as a velocity instead. A bend of 1 wholly along a closed row,
// over a step of 0.01, gives a path bend of 0.01 and a velocity of -1.
HeldFlight HeldBends::flight(int body, btRigidBody& rigid, double timeStep) const
{
    const auto k = static_cast<std::size_t>(body);
    return {&rigid, (m_linear[k] - m_closedLinear[k]) * timeStep,
            (m_angular[k] - m_closedAngular[k]) * timeStep, m_closedLinear[k], m_closedAngular[k]};
}

} // namespace kvoBullet
