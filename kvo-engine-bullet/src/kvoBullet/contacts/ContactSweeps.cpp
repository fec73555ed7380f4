// The sweeps: the blocks of joint rows between solver bodies, the rows on articulations alone,
// then the contact rows between solver bodies, a pair's rows together at a blow.

#include "kvoBullet/contacts/ContactRows.h"
#include "kvoBullet/contacts/ContactSolver.h"
#include "kvoBullet/solver/RowBlocks.h"
#include "kvoBullet/solver/SolverRows.h"

#include <algorithm>
#include <cmath>

namespace kvoBullet {
namespace {

// A change of a contact row's velocity within a sweep larger than this is a blow (a body
// landing, bouncing, or passing a landing load on); a resting load shifts by less from sweep to
// sweep. Resting rows solved together in every sweep rather than one after the other lose the
// share of their load the last step left each, and a column of boxes at rest walks off its
// axis.
constexpr double blowSpeed = 0.05;

} // namespace

void ContactSolver::takeJointBlocks()
{
    m_jointRows.resize(0);
    m_jointBlocks.clear();
    int kept = 0;
    const int count = m_multiBodyNonContactConstraints.size();
    for (int first = 0; first < count;) {
        const btMultiBodySolverConstraint& row = m_multiBodyNonContactConstraints[first];
        int rows = 1;
        bool solverBodies = !row.m_multiBodyA && !row.m_multiBodyB;
        while (first + rows < count &&
               m_multiBodyNonContactConstraints[first + rows].m_orgConstraint ==
                   row.m_orgConstraint) {
            const btMultiBodySolverConstraint& next =
                m_multiBodyNonContactConstraints[first + rows];
            solverBodies = solverBodies && !next.m_multiBodyA && !next.m_multiBodyB;
            ++rows;
        }
        const bool block = !m_plain && solverBodies && rows <= maxBlockRows;
        if (block) {
            m_jointBlocks.push_back(m_jointRows.size());
        }
        for (int i = first; i < first + rows; ++i) {
            if (block) {
                m_jointRows.push_back(m_multiBodyNonContactConstraints[i]);
            } else {
                m_multiBodyNonContactConstraints[kept++] = m_multiBodyNonContactConstraints[i];
            }
        }
        first += rows;
    }
    m_jointBlocks.push_back(m_jointRows.size());
    m_multiBodyNonContactConstraints.resize(kept);
}

btScalar ContactSolver::solveSingleIteration(int iteration, btCollisionObject** bodies,
                                             int numBodies, btPersistentManifold** manifolds,
                                             int numManifolds, btTypedConstraint** constraints,
                                             int numConstraints, const btContactSolverInfo& info,
                                             btIDebugDraw* debugDrawer)
{
    for (int pass = 0; pass < info.m_numNonContactInnerIterations; ++pass) {
        for (std::size_t block = 0; block + 1 < m_jointBlocks.size(); ++block) {
            solveTogether(&m_jointRows[m_jointBlocks[block]],
                          m_jointBlocks[block + 1] - m_jointBlocks[block], m_tmpSolverBodyPool,
                          Block::joint);
        }
    }
    // The library's sweep leaves out the contact rows between solver bodies and their friction
    // rows, and the friction rows of the contacts on articulations: they follow, the friction
    // bounded by the load its pair carries.
    const int contactRows = m_tmpSolverContactConstraintPool.size();
    const int frictionRows = m_tmpSolverContactFrictionConstraintPool.size();
    const int linkFrictionRows = m_multiBodyFrictionContactConstraints.size();
    m_tmpSolverContactConstraintPool.resizeNoInitialize(0);
    m_tmpSolverContactFrictionConstraintPool.resizeNoInitialize(0);
    m_multiBodyFrictionContactConstraints.resizeNoInitialize(0);
    btScalar residual = 0.0;
    if (!m_rowsOnArticulations) {
        residual = btMultiBodyConstraintSolver::solveSingleIteration(
            iteration, bodies, numBodies, manifolds, numManifolds, constraints, numConstraints,
            info, debugDrawer);
    } else {
        // The rows of a block that was solved are solved by the block alone: its contacts'
        // bounces, solved together as one impact, need not meet each row's ask. Those of one
        // that was not are swept.
        const int linkContactRows = m_multiBodyNormalContactConstraints.size();
        residual = m_linkBlock.empty()
                       ? solveArticulationRows(iteration, info.m_numNonContactInnerIterations)
                       : solveLinkBlock();
        if (!m_linkBlock.empty() && m_linkBlockSolved) {
            m_multiBodyNormalContactConstraints.resizeNoInitialize(0);
        }
        btContactSolverInfo rest = info;
        rest.m_numNonContactInnerIterations = 0;
        residual = std::max(residual, btMultiBodyConstraintSolver::solveSingleIteration(
                                          iteration, bodies, numBodies, manifolds, numManifolds,
                                          constraints, numConstraints, rest, debugDrawer));
        m_multiBodyNormalContactConstraints.resizeNoInitialize(linkContactRows);
    }
    m_tmpSolverContactConstraintPool.resizeNoInitialize(contactRows);
    m_tmpSolverContactFrictionConstraintPool.resizeNoInitialize(frictionRows);
    m_multiBodyFrictionContactConstraints.resizeNoInitialize(linkFrictionRows);
    if (iteration < info.m_numIterations) {
        residual = std::max({residual, solveLinkFriction(), solveContacts()});
    }
    return std::max(residual, solveFriction());
}

btScalar ContactSolver::solveContacts()
{
    const int contacts = m_tmpSolverContactConstraintPool.size();
    btScalar residual = 0.0;
    for (int first = 0; first < contacts;) {
        const int count = pairRows(m_tmpSolverContactConstraintPool, first);
        for (int i = first; i < first + count; ++i) {
            btSolverConstraint& row = m_tmpSolverContactConstraintPool[i];
            btSolverBody& a = m_tmpSolverBodyPool[row.m_solverBodyIdA];
            btSolverBody& b = m_tmpSolverBodyPool[row.m_solverBodyIdB];
            const Change change = changeOf(row, a, b);
            residual = std::max(residual, btScalar(change.velocity * change.velocity));
            // A block that is refused leaves its rows to be solved one after the other.
            if (inBlock(count) && std::abs(change.velocity) > blowSpeed &&
                solveTogether(&m_tmpSolverContactConstraintPool[first], count, m_tmpSolverBodyPool,
                              Block::contacts)) {
                break;
            }
            row.m_appliedImpulse += change.impulse;
            applyImpulse(row, a, b, change.impulse);
        }
        first += count;
    }
    return residual;
}

btScalar ContactSolver::solveArticulationRows(int iteration, int passes)
{
    const int count = m_multiBodyNonContactConstraints.size();
    btScalar residual = 0.0;
    for (int pass = 0; pass < passes; ++pass) {
        residual = 0.0;
        for (int j = 0; j < count; ++j) {
            btMultiBodySolverConstraint& row =
                m_multiBodyNonContactConstraints[iteration & 1 ? j : count - 1 - j];
            const btScalar change = resolveSingleConstraintRowGeneric(row);
            residual = std::max(residual, change * change);
            markMoved(row);
        }
        // A pass that changed no impulse leaves the next ones nothing to change.
        if (residual == 0.0) {
            break;
        }
    }
    return residual;
}

} // namespace kvoBullet
