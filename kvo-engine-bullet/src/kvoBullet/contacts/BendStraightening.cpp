// The bends of the articulations straightened along the rows that acted in the solve, and the
// velocities the articulations started the step with, laid out for the solve.

#include "kvoBullet/articulations/JointRows.h"
#include "kvoBullet/contacts/ContactSolver.h"
#include "kvoBullet/solver/Elimination.h"
#include "kvoBullet/solver/SolverRows.h"

#include <BulletDynamics/Featherstone/btMultiBody.h>

#include <algorithm>

namespace kvoBullet {
namespace {

// How far a joint row held its direction to the velocity it asks for: with its impulse within
// its bounds, by the share of how the row gives under an impulse that its mass, not its
// compliance, makes; not at all at a bound of its force range or as a spring the step resolves
// (its impulse fixed).
double heldShare(const btMultiBodySolverConstraint& row)
{
    const bool within =
        row.m_appliedImpulse > row.m_lowerLimit && row.m_appliedImpulse < row.m_upperLimit;
    return within ? 1.0 - row.m_cfm : 0.0;
}

// How the row acts over the step as a spring's (none for a contact's).
JointRows::Spring springOf(const btMultiBodySolverConstraint& row, bool joint)
{
    return joint ? static_cast<const JointRows*>(row.m_orgConstraint)->spring(row.m_orgDofIndex)
                 : JointRows::Spring::none;
}

// A row holding this much of its direction is straightened along as a rigid one.
constexpr double rigidShare = 0.99;

// The most rows whose straightening of the bends is solved together, and the passes over more.
// A board locked on four legs resting on the ground holds its bend by 48 contact and friction
// rows on the six coordinates of its base: the passes left the board moving 0.06 mm a step,
// and at 1/240 s it walked 2-6 mm in 20 s.
constexpr std::size_t maxCoupledRows = 96;
constexpr int manyRowPasses = 4;

// The passes over the contacts pushing links out of what they rest in by their positions, and
// over the rigid rows that hold what the push moves.
constexpr int pushPasses = 16;

} // namespace

void ContactSolver::startArrivals()
{
    m_arrived.resize(0);
    if (!m_bends) {
        return;
    }
    m_arrived.resize(m_data.m_deltaVelocities.size());
    for (const Bend& bend : *m_bends) {
        const int offset = bend.body->getCompanionId();
        for (int k = 0; offset >= 0 && k < bend.started->size(); ++k) {
            m_arrived[offset + k] = (*bend.started)[k];
        }
    }
}

void ContactSolver::straighten(double timeStep)
{
    if (!m_bends) {
        return;
    }
    m_inSolve.resize(m_data.m_deltaVelocities.size());
    bool touched = false;
    for (const Bend& bend : *m_bends) {
        const int offset = bend.body->getCompanionId();
        touched = touched || offset >= 0;
        for (int k = 0; offset >= 0 && k < bend.values->size(); ++k) {
            m_inSolve[offset + k] = (*bend.values)[k];
        }
    }
    if (!touched) {
        return;
    }
    m_acting.clear();
    for (const btMultiBodyConstraintArray* rows :
         {&m_multiBodyNonContactConstraints, &m_multiBodyNormalContactConstraints,
          &m_multiBodyFrictionContactConstraints, &m_multiBodyTorsionalFrictionContactConstraints,
          &m_multiBodySpinningFrictionContactConstraints}) {
        const bool joints = rows == &m_multiBodyNonContactConstraints;
        for (int i = 0; i < rows->size(); ++i) {
            const btMultiBodySolverConstraint& row = (*rows)[i];
            const double inverse = inverseMass(row);
            if (row.m_appliedImpulse == 0.0 || inverse <= 0.0) {
                continue;
            }
            const double share = joints ? heldShare(row) : 1.0;
            const JointRows::Spring spring = springOf(row, joints);
            if (share >= rigidShare || (share > 0.0 && spring == JointRows::Spring::atEnd)) {
                // A stiff spring within its bounds moves its coordinate as far as its speed at
                // the step's end takes it, where its force was set from.
                m_acting.push_back({&row, inverse, 0.0, 0.0});
            } else if (spring == JointRows::Spring::fromStart) {
                // A spring the step resolves moves its bodies by the step times the velocity it
                // adds, its damping straightening the bends by its share.
                shift(row, -share * along(row) / inverse);
            } else {
                // Any other force (a soft row's, one at a bound of its force range or fixed
                // there) acts evenly over the step, which moves its bodies by half the step
                // times the velocity it adds: where it holds a load at rest, its coordinate
                // stands still as its speed says. A soft row then holds what is left of the bends
                // along it by its share, giving by its compliance, (1 - share) / share of what
                // its mass gives. Straightened by its share alone, a soft motor's coordinate
                // moved by half what its speed said, and, with two motors on a chain, against it.
                // A spring's force set from halfway through the step acts evenly and holds no
                // more: its coordinate moves by what its speeds sum to.
                shift(row, -0.5 * timeStep * row.m_appliedImpulse);
                if (share > 0.0 && spring != JointRows::Spring::halfway) {
                    m_acting.push_back({&row, inverse, inverse * (1.0 - share) / share, 0.0});
                }
            }
        }
    }
    // Rows that share an articulation's coordinates pull its bend each their own way: the impulses
    // that take out what is along every row at once are solved together where the rows are few
    // (their coupling eliminated), and passes over them settle them where they are many (passes
    // one row at a time take hundreds to settle the rigid motors of a chain of three).
    const std::size_t rows = m_acting.size();
    m_straightening.resize(rows);
    if (rows <= maxCoupledRows) {
        m_coupling.assign(rows * rows, 0.0);
        for (std::size_t i = 0; i < rows; ++i) {
            m_straightening[i] = -along(*m_acting[i].row);
        }
        m_response.copyFromArray(m_inSolve);
        for (std::size_t j = 0; j < rows; ++j) {
            for (int k = 0; k < m_inSolve.size(); ++k) {
                m_inSolve[k] = 0.0;
            }
            shift(*m_acting[j].row, 1.0);
            for (std::size_t i = 0; i < rows; ++i) {
                m_coupling[i * rows + j] = along(*m_acting[i].row);
            }
            m_coupling[j * rows + j] += m_acting[j].give;
        }
        m_inSolve.copyFromArray(m_response);
        eliminate(m_coupling, m_straightening, rows);
        for (std::size_t i = 0; i < rows; ++i) {
            shift(*m_acting[i].row, m_straightening[i]);
        }
    } else {
        std::fill(m_straightening.begin(), m_straightening.end(), 0.0);
        for (int pass = 0; pass < manyRowPasses; ++pass) {
            for (std::size_t i = 0; i < rows; ++i) {
                const Acting& acting = m_acting[i];
                const double impulse = -(along(*acting.row) + acting.give * m_straightening[i]) /
                                       (acting.inverse + acting.give);
                m_straightening[i] += impulse;
                shift(*acting.row, impulse);
            }
        }
    }
    pushLinksOut(timeStep);
    for (const Bend& bend : *m_bends) {
        const int offset = bend.body->getCompanionId();
        for (int k = 0; offset >= 0 && k < bend.values->size(); ++k) {
            (*bend.values)[k] = m_inSolve[offset + k];
        }
    }
}

void ContactSolver::pushLinksOut(double timeStep)
{
    // Each contact on a link that acted or holds the link inside what it rests in, with how far
    // the bends are to move the link out along it: its depth less what the link's velocity at
    // the step's end takes out over the step, or, for one not so deep, as far as they were
    // straightened. The other rigid rows that acted hold what they were straightened to.
    const auto& contacts = m_multiBodyNormalContactConstraints;
    bool deep = false;
    m_pushes.clear();
    for (int i = 0; i < contacts.size(); ++i) {
        const btMultiBodySolverConstraint& row = contacts[i];
        const double inverse = inverseMass(row);
        const LinkMove& move = m_linkMoves[i];
        const bool acted = row.m_appliedImpulse != 0.0;
        deep = deep || (move.depth > 0.0 && inverse > 0.0 && acted);
        if (inverse > 0.0 && acted) {
            m_pushes.push_back({&row, inverse, 0.0,
                                move.depth > 0.0
                                    ? move.depth - timeStep * (move.velocity + linkRowVelocity(row))
                                    : along(row)});
        }
    }
    if (!deep) {
        return;
    }
    const std::size_t pushes = m_pushes.size();
    const auto contact = [&contacts](const btMultiBodySolverConstraint* row) {
        return contacts.size() && row >= &contacts[0] && row < &contacts[0] + contacts.size();
    };
    for (const Acting& acting : m_acting) {
        if (acting.give == 0.0 && !contact(acting.row)) {
            m_pushes.push_back({acting.row, acting.inverse, 0.0, along(*acting.row)});
        }
    }
    m_pushed.assign(m_pushes.size(), 0.0);
    for (int pass = 0; pass < pushPasses; ++pass) {
        for (std::size_t i = 0; i < m_pushes.size(); ++i) {
            const Acting& push = m_pushes[i];
            const double wanted = m_pushed[i] + (push.moved - along(*push.row)) / push.inverse;
            const double pushed = i < pushes ? std::max(0.0, wanted) : wanted;
            shift(*push.row, pushed - m_pushed[i]);
            m_pushed[i] = pushed;
        }
    }
}

double ContactSolver::inverseMass(const btMultiBodySolverConstraint& row) const
{
    if (withinOneArticulation(row)) {
        return sharedInverseMass(row, m_data);
    }
    const auto side = [this](const btMultiBody* body, int jacobian) {
        double sum = 0.0;
        for (int k = 0; body && k < body->getNumDofs() + 6; ++k) {
            sum += m_data.m_jacobians[jacobian + k] *
                   m_data.m_deltaVelocitiesUnitImpulse[jacobian + k];
        }
        return sum;
    };
    return side(row.m_multiBodyA, row.m_jacAindex) + side(row.m_multiBodyB, row.m_jacBindex);
}

void ContactSolver::shift(const btMultiBodySolverConstraint& row, double impulse)
{
    for (int k = 0; row.m_multiBodyA && k < row.m_multiBodyA->getNumDofs() + 6; ++k) {
        m_inSolve[row.m_deltaVelAindex + k] +=
            impulse * m_data.m_deltaVelocitiesUnitImpulse[row.m_jacAindex + k];
    }
    for (int k = 0; row.m_multiBodyB && k < row.m_multiBodyB->getNumDofs() + 6; ++k) {
        m_inSolve[row.m_deltaVelBindex + k] +=
            impulse * m_data.m_deltaVelocitiesUnitImpulse[row.m_jacBindex + k];
    }
}

double ContactSolver::along(const btMultiBodySolverConstraint& row) const
{
    const auto side = [this](const btMultiBody* body, int jacobian, int bend) {
        double sum = 0.0;
        for (int k = 0; body && k < body->getNumDofs() + 6; ++k) {
            sum += m_data.m_jacobians[jacobian + k] * m_inSolve[bend + k];
        }
        return sum;
    };
    return side(row.m_multiBodyA, row.m_jacAindex, row.m_deltaVelAindex) +
           side(row.m_multiBodyB, row.m_jacBindex, row.m_deltaVelBindex);
}

} // namespace kvoBullet
