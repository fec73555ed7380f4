// The solver bodies that rows touch or act on, and from them the free turns, the free flights,
// the held flights and the landings the solve hands on.

#include "kvoBullet/articulations/JointRows.h"
#include "kvoBullet/contacts/ContactSolver.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

namespace kvoBullet {
namespace {

// The passes over the rows that straighten the bends of the bodies that joints' rigid locked axes
// hold: joints that share bodies settle over them.
constexpr int heldPasses = 10;

} // namespace

// Flags the solver bodies that the rows of one pool name. Flags are only added here, so calls for
// several pools build up one set; `m_marked` must already have the pool's size. With `acting`,
// rows whose impulses are both zero are passed over.
template <typename Rows>
void ContactSolver::mark(const Rows& rows, bool acting)
{
    // Unsigned, so that one comparison rejects negative indices as well as those past the end: -1
    // turns into the largest value.
    const auto bodies = static_cast<unsigned>(m_tmpSolverBodyPool.size());
    for (int i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        if (acting && row.m_appliedImpulse == 0.0 && row.m_appliedPushImpulse == 0.0) {
            continue;
        }
        // A row on an articulation names no solver body on its side (a negative index).
        if (static_cast<unsigned>(row.m_solverBodyIdA) < bodies) {
            m_marked[row.m_solverBodyIdA] = 1;
        }
        if (static_cast<unsigned>(row.m_solverBodyIdB) < bodies) {
            m_marked[row.m_solverBodyIdB] = 1;
        }
    }
}

// Starts the set of flags afresh and fills it from all the pools. The clearing comes first, as the
// marking itself never takes a flag back.
void ContactSolver::markBodies(bool acting)
{
    m_marked.assign(m_tmpSolverBodyPool.size(), 0);
    mark(m_tmpSolverContactConstraintPool, acting);
    mark(m_tmpSolverContactFrictionConstraintPool, acting);
    markOtherRows(acting);
}

// Marks from the rows other than sliding contacts between solver bodies. It does not clear or size
// `m_marked`, so its caller has to do that before.
void ContactSolver::markOtherRows(bool acting)
{
    mark(m_tmpSolverNonContactConstraintPool, acting);
    mark(m_tmpSolverContactRollingFrictionConstraintPool, acting);
    mark(m_multiBodyNonContactConstraints, acting);
    mark(m_jointRows, acting);
    mark(m_multiBodyNormalContactConstraints, acting);
    mark(m_multiBodyFrictionContactConstraints, acting);
    mark(m_multiBodyTorsionalFrictionContactConstraints, acting);
    mark(m_multiBodySpinningFrictionContactConstraints, acting);
}

// Sets up the turn of each movable body that no row names. Impulses are not looked at: a row that
// may come to nothing still rules its body out.
void ContactSolver::setUpFreeTurns(const btContactSolverInfo& info)
{
    if (!m_freeTurns) {
        return;
    }
    markBodies(false);
    for (int id = 0; id < m_tmpSolverBodyPool.size(); ++id) {
        btSolverBody& body = m_tmpSolverBodyPool[id];
        btRigidBody* rigid = body.m_originalBody;
        if (!m_marked[id] && rigid && rigid->getInvMass() > 0.0) {
            const FreeTurn turn = turnFreely(body, *rigid, info.m_timeStep);
            // A turn without a body means there is nothing to hand on.
            if (turn.body) {
                m_freeTurns->push_back(turn);
            }
        }
    }
}

// Sorts the movable bodies by whether a row pushed on them, so it needs the impulses of a finished
// solve. Untouched bodies become free flights; touched ones become landings if their landing time
// lies within the step. `m_landings` must be set whenever `m_freeFlights` is, as that is the one
// tested.
void ContactSolver::findFreeFlights(const btContactSolverInfo& info)
{
    if (!m_freeFlights) {
        return;
    }
    markBodies(true);
    for (int id = 0; id < m_tmpSolverBodyPool.size(); ++id) {
        const btSolverBody& body = m_tmpSolverBodyPool[id];
        btRigidBody* rigid = body.m_originalBody;
        // Static and kinematic bodies have an inverse mass of zero; written this way, the test
        // skips a NaN too.
        if (!rigid || !(rigid->getInvMass() > 0.0)) {
            continue;
        }
        if (!m_marked[id]) {
            m_freeFlights->push_back(flyFreely(body, *rigid, info.m_timeStep));
        } else if (m_landed[id] <= info.m_timeStep) {
            m_landings->push_back(landFreely(body, *rigid, m_landed[id], info.m_timeStep));
        }
    }
}

// Hands on the flights of bodies held by closing joint rows. The order matters: bodies are first
// held, then released where something else acts on them, then the rows of those still held are
// gathered block by block, and straightened last.
void ContactSolver::findHeldFlights(const btContactSolverInfo& info)
{
    if (!m_heldFlights) {
        return;
    }
    const auto acting = [](const auto& row) {
        return row.m_appliedImpulse != 0.0 || row.m_appliedPushImpulse != 0.0;
    };
    // The cast holds for joint rows alone, so this must not be asked of rows from the other pools.
    const auto closes = [](const btMultiBodySolverConstraint& row) {
        return row.m_appliedImpulse != 0.0 &&
               static_cast<const JointRows*>(row.m_orgConstraint)->closes(row.m_orgDofIndex);
    };
    // Looks for a first closing row before setting anything up, so a step without one costs a
    // single scan. The next loop starts from it, as none before it can hold a body.
    int first = 0;
    while (first < m_jointRows.size() && !closes(m_jointRows[first])) {
        ++first;
    }
    if (first == m_jointRows.size()) {
        return;
    }
    m_heldBends.start(m_tmpSolverBodyPool.size());
    for (int i = first; i < m_jointRows.size(); ++i) {
        const btMultiBodySolverConstraint& row = m_jointRows[i];
        // These ids index the pool unchecked, unlike in `mark`: a joint row has to name a solver
        // body on both sides.
        for (const int id : {row.m_solverBodyIdA, row.m_solverBodyIdB}) {
            const btSolverBody& body = m_tmpSolverBodyPool[id];
            // Bullet keeps this external impulse as a change of velocity: a fall gaining 0.098
            // downwards over the step starts with 0.049 upwards.
            if (closes(row) && body.m_originalBody && body.m_originalBody->getInvMass() > 0.0) {
                // Half the step's forces over the step, back.
                m_heldBends.hold(id, -0.5 * body.m_externalForceImpulse);
            }
        }
    }
    // A body that a contact or a row on an articulation acts on moves by the step times its
    // velocity at the step's end.
    const auto release = [this, &acting](const auto& rows) {
        // Ids are passed on unchecked, and an articulation's side has a negative one, so `release`
        // has to accept those.
        for (int i = 0; i < rows.size(); ++i) {
            if (acting(rows[i])) {
                m_heldBends.release(rows[i].m_solverBodyIdA);
                m_heldBends.release(rows[i].m_solverBodyIdB);
            }
        }
    };
    // Every pool but `m_jointRows` is gone through: the joint rows are what the straightening
    // itself works on.
    release(m_tmpSolverContactConstraintPool);
    release(m_tmpSolverContactFrictionConstraintPool);
    release(m_tmpSolverContactRollingFrictionConstraintPool);
    release(m_tmpSolverNonContactConstraintPool);
    release(m_multiBodyNonContactConstraints);
    release(m_multiBodyNormalContactConstraints);
    release(m_multiBodyFrictionContactConstraints);
    release(m_multiBodyTorsionalFrictionContactConstraints);
    release(m_multiBodySpinningFrictionContactConstraints);
    // Entries are the first rows of the blocks, closed by an end: 0, 3, 5 means rows 0 to 2 and
    // rows 3 to 4. Adding 1 to `block`, not taking 1 off the size, keeps an empty list from
    // wrapping around.
    for (std::size_t block = 0; block + 1 < m_jointBlocks.size(); ++block) {
        for (int i = m_jointBlocks[block]; i < m_jointBlocks[block + 1]; ++i) {
            const btMultiBodySolverConstraint& row = m_jointRows[i];
            // One held side is enough, and rows that do not close are added too, told apart by the
            // last argument.
            if (acting(row) &&
                (m_heldBends.held(row.m_solverBodyIdA) || m_heldBends.held(row.m_solverBodyIdB))) {
                m_heldBends.add(row, m_tmpSolverBodyPool[row.m_solverBodyIdA],
                                m_tmpSolverBodyPool[row.m_solverBodyIdB], closes(row));
            }
        }
        // Called for blocks that added no row as well, so blocks are counted as in
        // `m_jointBlocks`.
        m_heldBends.endBlock();
    }
    m_heldBends.straighten(heldPasses);
    for (int id = 0; id < m_tmpSolverBodyPool.size(); ++id) {
        // Bodies released above drop out here. Holding required an original body, which the
        // dereference relies on.
        if (m_heldBends.held(id)) {
            m_heldFlights->push_back(
                m_heldBends.flight(id, *m_tmpSolverBodyPool[id].m_originalBody, info.m_timeStep));
        }
    }
}

} // namespace kvoBullet
