#include "ContactSolver.h"

#include "RowBlocks.h"
#include "SolverRows.h"

#include <BulletCollision/NarrowPhaseCollision/btManifoldPoint.h>
#include <BulletDynamics/Featherstone/btMultiBody.h>

#include <algorithm>

namespace kvoBullet {
namespace {

// How deep a body rests in a rigid contact: pushed out to it, and no further, a resting contact
// stays a contact from step to step.
constexpr double restingDepth = 1e-5;

// A contact's normal velocity before the solve (positive: separating), that velocity without
// the step's gravity (the speed the bodies arrived with), and the inverse of the mass it
// pushes, without any softness.
struct Approach {
    double velocity = 0.0;
    double arrival = 0.0;
    double inverseMass = 0.0;
};

// One side of a contact row on a solver body: its velocity along the row, gravity of the step
// included, and its share of the inverse mass.
void addBody(Approach& approach, const btSolverBody& body, const btVector3& normal,
             const btVector3& turn, const btVector3& angularComponent)
{
    const double arrival = normal.dot(body.m_linearVelocity) + turn.dot(body.m_angularVelocity);
    approach.arrival += arrival;
    approach.velocity +=
        arrival + normal.dot(body.m_externalForceImpulse) + turn.dot(body.m_externalTorqueImpulse);
    approach.inverseMass +=
        normal.dot(body.internalGetInvMass() * normal) + turn.dot(angularComponent);
}

// One side of a contact row on an articulation.
void addMultiBody(Approach& approach, const btMultiBody& multiBody, const btScalar* jacobian,
                  const btScalar* response)
{
    const btScalar* velocity = multiBody.getVelocityVector();
    for (int i = 0; i < multiBody.getNumDofs() + 6; ++i) {
        approach.velocity += jacobian[i] * velocity[i];
        approach.arrival += jacobian[i] * velocity[i];
        approach.inverseMass += jacobian[i] * response[i];
    }
}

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

// A row holding this much of its direction is straightened along as a rigid one.
constexpr double rigidShare = 0.99;

void shareInverseMasses(btMultiBodyConstraintArray& rows, const btMultiBodyJacobianData& data)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (withinOneArticulation(rows[i])) {
            useSharedInverseMass(rows[i], data);
        }
    }
}

template <typename Row>
void retarget(Row& row, const Approach& approach, const btContactSolverInfo& info, bool split)
{
    const auto& point = *static_cast<const btManifoldPoint*>(row.m_originalContactPoint);
    const double h = info.m_timeStep;
    const double distance = point.getDistance() + info.m_linearSlop;
    const double v = approach.velocity;
    const double k = point.m_combinedContactStiffness1;
    const double c = point.m_combinedContactDamping1;
    const bool spring = (point.m_contactPointFlags & BT_CONTACT_FLAG_CONTACT_STIFFNESS_DAMPING) &&
                        k * h * h * approach.inverseMass < 100.0;
    double target = 0.0;
    double cfm = 0.0;
    double push = 0.0;
    if (spring) {
        const double erp = h * k / (h * k + c);
        cfm = 1.0 / ((h * k + c) * h);
        target = distance > 0.0 ? -distance / h : -erp * distance / h;
    } else {
        const double approaching = -v;
        const double arriving = -approach.arrival;
        const double bounce = arriving > info.m_restitutionVelocityThreshold
                                  ? point.m_combinedRestitution * arriving
                                  : 0.0;
        if (distance > 0.0) {
            target = bounce > 0.0 && approaching * h > distance ? bounce : -distance / h;
        } else if (bounce > 0.0) {
            // The bounce carries the body out from where it met the contact.
            target = bounce;
        } else if (distance < -restingDepth) {
            (split ? push : target) += -(distance + restingDepth) * info.m_erp2 / h;
        }
    }
    const double inverse = approach.inverseMass + cfm;
    row.m_jacDiagABInv = inverse > 0.0 ? info.m_sor / inverse : 0.0;
    row.m_rhs = (target - v) * row.m_jacDiagABInv;
    row.m_cfm = cfm * row.m_jacDiagABInv;
    row.m_rhsPenetration = push * row.m_jacDiagABInv;
}

// Whether the contact rows between two solver bodies start from impulses solved together: only
// where one of the two takes no impulse (the ground, a kinematic body), so that the rows hold the
// other body's whole support from that side. Between two moving bodies the impulses carried from
// the last step also hold what the bodies beyond lean on them; starting those rows from this
// step's velocities alone rocks a column of boxes until it topples.
bool startsSolvedTogether(const btSolverBody& a, const btSolverBody& b)
{
    return a.internalGetInvMass().isZero() || b.internalGetInvMass().isZero();
}

} // namespace

btScalar ContactSolver::solveGroupCacheFriendlySetup(
    btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
    btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
    btIDebugDraw* debugDrawer)
{
    const btScalar result = btMultiBodyConstraintSolver::solveGroupCacheFriendlySetup(
        bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
    for (int i = 0; i < m_tmpSolverContactConstraintPool.size(); ++i) {
        btSolverConstraint& row = m_tmpSolverContactConstraintPool[i];
        Approach approach;
        addBody(approach, m_tmpSolverBodyPool[row.m_solverBodyIdA], row.m_contactNormal1,
                row.m_relpos1CrossNormal, row.m_angularComponentA);
        addBody(approach, m_tmpSolverBodyPool[row.m_solverBodyIdB], row.m_contactNormal2,
                row.m_relpos2CrossNormal, row.m_angularComponentB);
        retarget(row, approach, info, info.m_splitImpulse);
    }
    for (int first = 0; first < m_tmpSolverContactConstraintPool.size();) {
        btSolverConstraint& row = m_tmpSolverContactConstraintPool[first];
        int count = 1;
        while (first + count < m_tmpSolverContactConstraintPool.size() &&
               m_tmpSolverContactConstraintPool[first + count].m_solverBodyIdA ==
                   row.m_solverBodyIdA &&
               m_tmpSolverContactConstraintPool[first + count].m_solverBodyIdB ==
                   row.m_solverBodyIdB) {
            ++count;
        }
        if (count > 1 && count <= maxBlockRows &&
            startsSolvedTogether(m_tmpSolverBodyPool[row.m_solverBodyIdA],
                                 m_tmpSolverBodyPool[row.m_solverBodyIdB])) {
            solveTogether(&row, count, m_tmpSolverBodyPool);
        }
        first += count;
    }
    for (int i = 0; i < m_multiBodyNormalContactConstraints.size(); ++i) {
        btMultiBodySolverConstraint& row = m_multiBodyNormalContactConstraints[i];
        Approach approach;
        if (row.m_multiBodyA) {
            addMultiBody(approach, *row.m_multiBodyA, &m_data.m_jacobians[row.m_jacAindex],
                         &m_data.m_deltaVelocitiesUnitImpulse[row.m_jacAindex]);
        } else {
            addBody(approach, m_tmpSolverBodyPool[row.m_solverBodyIdA], row.m_contactNormal1,
                    row.m_relpos1CrossNormal, row.m_angularComponentA);
        }
        if (row.m_multiBodyB) {
            addMultiBody(approach, *row.m_multiBodyB, &m_data.m_jacobians[row.m_jacBindex],
                         &m_data.m_deltaVelocitiesUnitImpulse[row.m_jacBindex]);
        } else {
            addBody(approach, m_tmpSolverBodyPool[row.m_solverBodyIdB], row.m_contactNormal2,
                    row.m_relpos2CrossNormal, row.m_angularComponentB);
        }
        if (withinOneArticulation(row)) {
            approach.inverseMass = sharedInverseMass(row, m_data);
        }
        retarget(row, approach, info, false);
    }
    setUpFreeTurns(info);
    shareInverseMasses(m_multiBodyFrictionContactConstraints, m_data);
    shareInverseMasses(m_multiBodyTorsionalFrictionContactConstraints, m_data);
    shareInverseMasses(m_multiBodySpinningFrictionContactConstraints, m_data);
    takeJointBlocks();
    // The fixed solver body, which holds the world's side of a row, takes no impulse.
    const auto articulationOrFixed = [this](const btMultiBody* body, int solverBody) {
        return body || !m_tmpSolverBodyPool[solverBody].m_originalBody;
    };
    m_rowsOnArticulations = true;
    for (int i = 0; i < m_multiBodyNonContactConstraints.size(); ++i) {
        const btMultiBodySolverConstraint& row = m_multiBodyNonContactConstraints[i];
        m_rowsOnArticulations = m_rowsOnArticulations &&
                                articulationOrFixed(row.m_multiBodyA, row.m_solverBodyIdA) &&
                                articulationOrFixed(row.m_multiBodyB, row.m_solverBodyIdB);
    }
    return result;
}

void ContactSolver::setUpFreeTurns(const btContactSolverInfo& info)
{
    if (!m_freeTurns) {
        return;
    }
    m_touched.assign(m_tmpSolverBodyPool.size(), 0);
    const auto touch = [this](const auto& rows) {
        for (int i = 0; i < rows.size(); ++i) {
            for (const int id : {rows[i].m_solverBodyIdA, rows[i].m_solverBodyIdB}) {
                if (id >= 0 && id < m_tmpSolverBodyPool.size()) {
                    m_touched[id] = 1;
                }
            }
        }
    };
    touch(m_tmpSolverContactConstraintPool);
    touch(m_tmpSolverNonContactConstraintPool);
    touch(m_tmpSolverContactFrictionConstraintPool);
    touch(m_tmpSolverContactRollingFrictionConstraintPool);
    touch(m_multiBodyNonContactConstraints);
    touch(m_multiBodyNormalContactConstraints);
    touch(m_multiBodyFrictionContactConstraints);
    touch(m_multiBodyTorsionalFrictionContactConstraints);
    touch(m_multiBodySpinningFrictionContactConstraints);
    for (int id = 0; id < m_tmpSolverBodyPool.size(); ++id) {
        btSolverBody& body = m_tmpSolverBodyPool[id];
        btRigidBody* rigid = body.m_originalBody;
        if (!m_touched[id] && rigid && rigid->getInvMass() > 0.0) {
            m_freeTurns->push_back(turnFreely(body, *rigid, info.m_timeStep));
        }
    }
}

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
        const bool block = solverBodies && rows <= maxBlockRows;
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
                          m_jointBlocks[block + 1] - m_jointBlocks[block], m_tmpSolverBodyPool);
        }
    }
    if (!m_rowsOnArticulations) {
        return btMultiBodyConstraintSolver::solveSingleIteration(
            iteration, bodies, numBodies, manifolds, numManifolds, constraints, numConstraints,
            info, debugDrawer);
    }
    const btScalar residual = solveArticulationRows(iteration, info.m_numNonContactInnerIterations);
    btContactSolverInfo rest = info;
    rest.m_numNonContactInnerIterations = 0;
    return std::max(residual, btMultiBodyConstraintSolver::solveSingleIteration(
                                  iteration, bodies, numBodies, manifolds, numManifolds,
                                  constraints, numConstraints, rest, debugDrawer));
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
            for (btMultiBody* body : {row.m_multiBodyA, row.m_multiBodyB}) {
                if (body) {
                    body->setPosUpdated(false);
                }
            }
        }
        // A pass that changed no impulse leaves the next ones nothing to change.
        if (residual == 0.0) {
            break;
        }
    }
    return residual;
}

btScalar ContactSolver::solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies,
                                                      const btContactSolverInfo& info)
{
    straighten(info.m_timeStep);
    for (int i = 0; i < m_jointRows.size(); ++i) {
        const btMultiBodySolverConstraint& row = m_jointRows[i];
        row.m_orgConstraint->internalSetAppliedImpulse(row.m_orgDofIndex, row.m_appliedImpulse);
    }
    return btMultiBodyConstraintSolver::solveGroupCacheFriendlyFinish(bodies, numBodies, info);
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
            if (share >= rigidShare) {
                m_acting.push_back({&row, inverse});
            } else if (share > 0.0) {
                // A soft row straightens the bends by its share, once.
                straighten(row, inverse, share);
            } else if (row.m_lowerLimit < row.m_upperLimit &&
                       (row.m_appliedImpulse <= row.m_lowerLimit ||
                        row.m_appliedImpulse >= row.m_upperLimit)) {
                // At a bound of its force range, the row's force acts evenly over the step,
                // which moves its bodies by half the step times the velocity it adds.
                shift(row, -0.5 * timeStep * row.m_appliedImpulse);
            }
        }
    }
    // Rows that share an articulation's coordinates pull its bend each their own way: a few
    // passes settle them.
    const int passes = 4;
    for (int pass = 0; pass < passes; ++pass) {
        for (const auto& [row, inverse] : m_acting) {
            straighten(*row, inverse, 1.0);
        }
    }
    for (const Bend& bend : *m_bends) {
        const int offset = bend.body->getCompanionId();
        for (int k = 0; offset >= 0 && k < bend.values->size(); ++k) {
            (*bend.values)[k] = m_inSolve[offset + k];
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

void ContactSolver::straighten(const btMultiBodySolverConstraint& row, double inverseMass,
                               double share)
{
    const btMultiBody* a = row.m_multiBodyA;
    const btMultiBody* b = row.m_multiBodyB;
    const auto along = [this](const btMultiBody* body, int jacobian, int bend) {
        double sum = 0.0;
        for (int k = 0; body && k < body->getNumDofs() + 6; ++k) {
            sum += m_data.m_jacobians[jacobian + k] * m_inSolve[bend + k];
        }
        return sum;
    };
    shift(row, -share *
                   (along(a, row.m_jacAindex, row.m_deltaVelAindex) +
                    along(b, row.m_jacBindex, row.m_deltaVelBindex)) /
                   inverseMass);
}

} // namespace kvoBullet
