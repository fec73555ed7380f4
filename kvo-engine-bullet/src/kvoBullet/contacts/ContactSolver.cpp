// The end of the contact solve: loads carried down, bends straightened, flights found, and what
// the rows ended at kept for the next step.

#include "kvoBullet/contacts/ContactSolver.h"
#include "kvoBullet/contacts/ContactRows.h"

#include <BulletCollision/NarrowPhaseCollision/btManifoldPoint.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

namespace kvoBullet {
namespace {

// The largest change of velocity one of the rows asks of the solve.
template <typename Rows>
double largestAsk(const Rows& rows)
{
    double largest = 0.0;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].m_jacDiagABInv > 0.0) {
            largest = std::max(largest, std::abs(rows[i].m_rhs / rows[i].m_jacDiagABInv));
        }
    }
    return largest;
}

} // namespace

double ContactSolver::largestGivingAsk() const
{
    return m_largestJointAsk + pushOutSpeed;
}

btScalar ContactSolver::solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies,
                                                      const btContactSolverInfo& info)
{
    m_largestJointAsk =
        std::max({largestAsk(m_tmpSolverNonContactConstraintPool),
                  largestAsk(m_multiBodyNonContactConstraints), largestAsk(m_jointRows)});
    m_largestRowAsk = std::max({m_largestJointAsk, largestAsk(m_tmpSolverContactConstraintPool),
                                largestAsk(m_multiBodyNormalContactConstraints)});
    m_stackHolds.clear();
    if (!m_plain) {
        carryLoads(info.m_timeStep);
        solveStacks(info.m_timeStep);
    }
    straighten(info.m_timeStep);
    findFreeFlights(info);
    findHeldFlights(info);
    for (int i = 0; i < m_jointRows.size(); ++i) {
        const btMultiBodySolverConstraint& row = m_jointRows[i];
        row.m_orgConstraint->internalSetAppliedImpulse(row.m_orgDofIndex, row.m_appliedImpulse);
    }
    // Every contact point of a patch keeps what the patch's rows ended at (the library keeps
    // each point's own rows' impulses on it as it finishes), for the next step to start from
    // whichever of them stays. The rows of a stack solved whole only because its bodies crept keep
    // what holds them as the solve left them instead (`m_stackHolds`).
    m_kept.clear();
    const auto& friction = m_tmpSolverContactFrictionConstraintPool;
    const bool held = !m_stackHolds.empty();
    if (held) {
        m_keptFriction.resize(friction.size());
        for (int k = 0; k < friction.size(); ++k) {
            m_keptFriction[k] = friction[k].m_appliedImpulse;
        }
        for (const auto& [code, impulse] : m_stackHolds) {
            if (code < 0) {
                m_keptFriction[-1 - code] = impulse;
            }
        }
    }
    const auto keep = [this](const std::vector<Patch>& patches, const auto& contacts,
                             const auto& keptOf) {
        for (const Patch& patch : patches) {
            const Kept kept{nullptr, keptOf(patch.rows), keptOf(patch.rows + 1),
                            keptOf(patch.twist)};
            for (int i = patch.first; i < patch.first + patch.count; ++i) {
                m_kept.push_back(kept);
                m_kept.back().point =
                    static_cast<btManifoldPoint*>(contacts[i].m_originalContactPoint);
            }
        }
    };
    keep(m_patches, m_tmpSolverContactConstraintPool,
         [&](int k) { return held ? m_keptFriction[k] : double(friction[k].m_appliedImpulse); });
    keep(m_linkPatches, m_multiBodyNormalContactConstraints, [this](int k) {
        return double(m_multiBodyFrictionContactConstraints[k].m_appliedImpulse);
    });
    const btScalar result =
        btMultiBodyConstraintSolver::solveGroupCacheFriendlyFinish(bodies, numBodies, info);
    // The held bodies' velocities at the step's end take back the half step of the forces their
    // axes hold.
    for (std::size_t i = 0; m_heldFlights && i < m_heldFlights->size(); ++i) {
        const HeldFlight& flight = (*m_heldFlights)[i];
        flight.body->setLinearVelocity(flight.body->getLinearVelocity() + flight.velocity);
        flight.body->setAngularVelocity(flight.body->getAngularVelocity() + flight.angularVelocity);
    }
    for (const Kept& kept : m_kept) {
        kept.point->m_appliedImpulseLateral1 = kept.along;
        kept.point->m_appliedImpulseLateral2 = kept.across;
        kept.point->m_prevRHS = kept.twist;
    }
    for (const auto& [code, impulse] : m_stackHolds) {
        if (code >= 0) {
            static_cast<btManifoldPoint*>(
                m_tmpSolverContactConstraintPool[code].m_originalContactPoint)
                ->m_appliedImpulse = impulse;
        }
    }
    return result;
}

} // namespace kvoBullet
