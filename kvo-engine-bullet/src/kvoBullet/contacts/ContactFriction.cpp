// The friction of the contacts between solver bodies: a pair touching at more than one point
// has its patch's friction, and the pass over the friction rows bounds each by its load.

#include "kvoBullet/contacts/ContactPatch.h"
#include "kvoBullet/contacts/ContactRows.h"
#include "kvoBullet/contacts/ContactSolver.h"
#include "kvoBullet/solver/RowBlocks.h"

#include <algorithm>

namespace kvoBullet {
namespace {

// Makes a friction row push body a along `linear` and turn it about `turnA`, body b the other
// way along `linear` and about `turnB`, towards no relative motion along it, starting from the
// given impulse (applied to the bodies).
void aim(btSolverConstraint& row, btSolverBody& a, btSolverBody& b, const btVector3& linear,
         const btVector3& turnA, const btVector3& turnB, double impulse, double sor)
{
    row.m_contactNormal1 = linear;
    row.m_contactNormal2 = -linear;
    row.m_relpos1CrossNormal = turnA;
    row.m_relpos2CrossNormal = turnB;
    row.m_angularComponentA = turnOf(a, turnA);
    row.m_angularComponentB = turnOf(b, turnB);
    const double inverse =
        linear.dot(a.internalGetInvMass() * linear) + turnA.dot(row.m_angularComponentA) +
        linear.dot(b.internalGetInvMass() * linear) + turnB.dot(row.m_angularComponentB);
    const double velocity = linear.dot(a.m_linearVelocity + a.m_externalForceImpulse) +
                            turnA.dot(a.m_angularVelocity + a.m_externalTorqueImpulse) -
                            linear.dot(b.m_linearVelocity + b.m_externalForceImpulse) +
                            turnB.dot(b.m_angularVelocity + b.m_externalTorqueImpulse);
    row.m_jacDiagABInv = inverse > 0.0 ? sor / inverse : 0.0;
    row.m_rhs = -velocity * row.m_jacDiagABInv;
    row.m_cfm = 0.0;
    row.m_rhsPenetration = 0.0;
    row.m_appliedImpulse = impulse;
    applyImpulse(row, a, b, impulse);
}

// Whether the `count` contact rows from `first` on face one way: no point's normal at more than a
// right angle to the first's.
bool oneFace(const btAlignedObjectArray<btSolverConstraint>& contacts, int first, int count)
{
    const btVector3& normal = pointOf(contacts[first]).m_normalWorldOnB;
    for (int i = first + 1; i < first + count; ++i) {
        if (pointOf(contacts[i]).m_normalWorldOnB.dot(normal) < 0.0) {
            return false;
        }
    }
    return true;
}

} // namespace

void ContactSolver::gatherFriction(const btContactSolverInfo& info)
{
    const int contacts = m_tmpSolverContactConstraintPool.size();
    const int frictionRows = m_tmpSolverContactFrictionConstraintPool.size();
    m_frictionBounds.assign(frictionRows, FrictionBound{});
    m_patches.clear();
    for (int i = 0; i < frictionRows; ++i) {
        m_frictionBounds[i] = {m_tmpSolverContactFrictionConstraintPool[i].m_frictionIndex, 1, 1.0};
    }
    // The patches take over the two friction rows of each contact (the solver's friction along
    // two directions).
    if (frictionRows != 2 * contacts) {
        return;
    }
    for (int first = 0; first < contacts;) {
        const int count = pairRows(m_tmpSolverContactConstraintPool, first);
        if (count > 1 && oneFace(m_tmpSolverContactConstraintPool, first, count)) {
            patch(first, count, info);
        }
        first += count;
    }
}

void ContactSolver::patch(int first, int count, const btContactSolverInfo& info)
{
    const auto& contacts = m_tmpSolverContactConstraintPool;
    btSolverBody& a = m_tmpSolverBodyPool[contacts[first].m_solverBodyIdA];
    btSolverBody& b = m_tmpSolverBodyPool[contacts[first].m_solverBodyIdB];
    // The patch's normal is its first point's (the rows' own are zero on the fixed body).
    const ContactPatch patch = contactPatch(contacts, first, count, info.m_warmstartingFactor);
    // Whatever the library started each row from is taken back.
    eachFrictionRow(contacts, first, count, [&](int k) {
        btSolverConstraint& row = m_tmpSolverContactFrictionConstraintPool[k];
        applyImpulse(row, a, b, -row.m_appliedImpulse);
        row.m_appliedImpulse = 0.0;
        m_frictionBounds[k].reach = 0.0;
    });
    const btVector3 armA = patch.centreA - a.getWorldTransform().getOrigin();
    const btVector3 armB = patch.centreB - b.getWorldTransform().getOrigin();
    for (const auto& [row, direction, warm] : patch.slides()) {
        aim(m_tmpSolverContactFrictionConstraintPool[row], a, b, direction, armA.cross(direction),
            armB.cross(-direction), warm, info.m_sor);
        m_frictionBounds[row] = {first, count, 1.0};
    }
    aim(m_tmpSolverContactFrictionConstraintPool[patch.twist], a, b, btVector3(0, 0, 0),
        patch.normal, -patch.normal, patch.warmTwist, info.m_sor);
    m_frictionBounds[patch.twist] = {first, count, patch.reach};
    m_patches.push_back({first, count, patch.rows, patch.twist});
}

btScalar ContactSolver::solveFriction()
{
    btScalar residual = 0.0;
    for (int i = 0; i < m_tmpSolverContactFrictionConstraintPool.size(); ++i) {
        residual = std::max(residual, solveFrictionRow(i));
    }
    return residual;
}

[[gnu::always_inline]] inline double ContactSolver::frictionLimit(int index) const
{
    const FrictionBound& bound = m_frictionBounds[index];
    double load = 0.0;
    for (int k = bound.first; k < bound.first + bound.count; ++k) {
        load += std::max(0.0, double(m_tmpSolverContactConstraintPool[k].m_appliedImpulse));
    }
    return m_tmpSolverContactFrictionConstraintPool[index].m_friction * load * bound.reach;
}

double ContactSolver::frictionChange(int index) const
{
    const btSolverConstraint& row = m_tmpSolverContactFrictionConstraintPool[index];
    if (!(m_frictionBounds[index].reach > 0.0) || !(row.m_jacDiagABInv > 0.0)) {
        return 0.0;
    }
    const double limit = frictionLimit(index);
    double impulse = 0.0;
    if (limit > 0.0) {
        const double ask = row.m_rhs - row.m_appliedImpulse * row.m_cfm -
                           rowVelocity(row, m_tmpSolverBodyPool[row.m_solverBodyIdA],
                                       m_tmpSolverBodyPool[row.m_solverBodyIdB]) *
                               row.m_jacDiagABInv;
        impulse = std::clamp(row.m_appliedImpulse + ask, -limit, limit);
    }
    return (impulse - row.m_appliedImpulse) / row.m_jacDiagABInv;
}

btScalar ContactSolver::solveFrictionRow(int index)
{
    btSolverConstraint& row = m_tmpSolverContactFrictionConstraintPool[index];
    // A row a patch took over has no reach: it is not solved.
    if (!(m_frictionBounds[index].reach > 0.0)) {
        return 0.0;
    }
    const double limit = frictionLimit(index);
    if (limit > 0.0) {
        row.m_lowerLimit = -limit;
        row.m_upperLimit = limit;
        const btScalar change =
            m_resolveSingleConstraintRowGeneric(m_tmpSolverBodyPool[row.m_solverBodyIdA],
                                                m_tmpSolverBodyPool[row.m_solverBodyIdB], row);
        return change * change;
    }
    if (row.m_appliedImpulse == 0.0) {
        return 0.0;
    }
    // Without a load the row holds no friction: the impulse it started from (what it ended the
    // last step at, while its contacts bore a load) is taken back. Left on, it pushed a body the
    // step after a bounce, and every step while it closed on the contact again: a spinning
    // capsule bouncing on its ends gained a third of its energy, and a box hopping on a floor was
    // spun up by its last landing's twist.
    const double taken = -row.m_appliedImpulse;
    applyImpulse(row, m_tmpSolverBodyPool[row.m_solverBodyIdA],
                 m_tmpSolverBodyPool[row.m_solverBodyIdB], taken);
    row.m_appliedImpulse = 0.0;
    const double change = row.m_jacDiagABInv > 0.0 ? taken / row.m_jacDiagABInv : 0.0;
    return btScalar(change * change);
}

} // namespace kvoBullet
