/*
 * Gives held bodies a starting velocity, the bend, and corrects the bends with impulses until they
 * have no velocity along the rows joining the bodies. The order of calls matters: `start` clears
 * and sizes everything, bodies are held and rows are gathered into blocks, `straighten(passes)`
 * solves the blocks in turn, and `flight` then reads the result. Linear and angular velocities are
 * kept per body index and shared by the blocks, so each block sees what earlier ones changed.
 */
#include "HeldBodies.h"

#include "RowBlocks.h"

namespace kvoBullet {

void HeldBends::start(int bodies)
{
    const auto count = static_cast<std::size_t>(bodies);
    m_held.assign(count, 0);
    m_linear.assign(count, btVector3(0, 0, 0));
    m_angular.assign(count, btVector3(0, 0, 0));
    m_rows.clear();
    m_blocks.clear();
    m_first = 0;
}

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

bool HeldBends::held(int body) const
{
    return body >= 0 && static_cast<std::size_t>(body) < m_held.size() &&
           m_held[static_cast<std::size_t>(body)] != 0;
}

// Closes the run of rows added since the last call. With `m_first` at 4 and seven rows stored, the
// block is rows 4 to 6 and the next starts at 7. A run without rows leaves no block.
void HeldBends::endBlock()
{
    if (m_rows.size() > m_first) {
        m_blocks.push_back({static_cast<int>(m_first),
                            static_cast<int>(m_rows.size() - m_first),
                            {m_bodies[0], m_bodies[1]}});
    }
    m_first = m_rows.size();
}

void HeldBends::straighten(const Block& block)
{
    const BendRow* rows = &m_rows[static_cast<std::size_t>(block.first)];
    // The bends' velocity along each row, and the change of row i's by a unit impulse of row j,
    // on the held sides.
    double m[maxBlockRows][maxBlockRows];
    double rhs[maxBlockRows];
    double lower[maxBlockRows];
    double upper[maxBlockRows];
    for (int i = 0; i < block.count; ++i) {
        rhs[i] = 0.0;
        for (int j = 0; j < block.count; ++j) {
            m[i][j] = 0.0;
        }
        for (int s = 0; s < 2; ++s) {
            const int body = block.bodies[s];
            if (body < 0) {
                continue;
            }
            const Side& side = rows[i].sides[s];
            // Negated, so that the solved impulses cancel the present velocity along the row. A
            // negative body index adds nothing to either side of the system.
            rhs[i] -= side.linear.dot(m_linear[static_cast<std::size_t>(body)]) +
                      side.angular.dot(m_angular[static_cast<std::size_t>(body)]);
            for (int j = 0; j < block.count; ++j) {
                const Side& other = rows[j].sides[s];
                m[i][j] +=
                    side.linear.dot(other.linearResponse) + side.angular.dot(other.angularResponse);
            }
        }
        // Bounds this wide let a row push or pull as needed, making it an equality.
        lower[i] = -BT_LARGE_FLOAT;
        upper[i] = BT_LARGE_FLOAT;
    }
    for (int i = 0; i < block.count; ++i) {
        // Scaled by the diagonal itself, this keeps rows that repeat one another from making the
        // system singular.
        m[i][i] += 1e-9 * m[i][i];
    }
    double impulses[maxBlockRows];
    // On failure the block's velocities and impulses stay as they were for this pass.
    if (!solveBoxed(m, rhs, lower, upper, block.count, impulses)) {
        return;
    }
    for (int i = 0; i < block.count; ++i) {
        BendRow& row = m_rows[static_cast<std::size_t>(block.first + i)];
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
}

void HeldBends::straighten(int passes)
{
    for (int pass = 0; pass < passes; ++pass) {
        for (const Block& block : m_blocks) {
            straighten(block);
        }
    }
    // Summed only after the last pass, from each row's total impulse. `flight` indexes these
    // arrays, so they are sized even with no blocks.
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

HeldFlight HeldBends::flight(int body, btRigidBody& rigid, double timeStep) const
{
    // Splits the bend: the closed rows' share stays a velocity and the rest becomes a
    // displacement. With a linear bend of 3, a closed share of 1 and a step of 0.01, the
    // displacement is 0.02 and the velocity 1.
    const auto k = static_cast<std::size_t>(body);
    return {&rigid, (m_linear[k] - m_closedLinear[k]) * timeStep,
            (m_angular[k] - m_closedAngular[k]) * timeStep, m_closedLinear[k], m_closedAngular[k]};
}

} // namespace kvoBullet
