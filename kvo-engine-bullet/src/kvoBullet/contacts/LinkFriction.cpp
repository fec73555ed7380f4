// The friction of the contacts on articulations: a link touching another body at more than one
// point has its patch's friction, and the pass over the friction rows bounds each by its load.

#include "kvoBullet/contacts/ContactPatch.h"
#include "kvoBullet/contacts/ContactRows.h"
#include "kvoBullet/contacts/ContactSolver.h"
#include "kvoBullet/solver/SolverRows.h"

#include <BulletDynamics/Featherstone/btMultiBody.h>

#include <algorithm>
#include <tuple>

namespace kvoBullet {
namespace {

// Whether two contact rows on articulations join the same two bodies (and links).
bool samePair(const btMultiBodySolverConstraint& a, const btMultiBodySolverConstraint& b)
{
    // Two keys compare equal when each side is the same link of the same articulation or the same
    // solver body. The field that does not apply is set to -1, so a solver body id left on an
    // articulation's side, or a link number on a solver body's side, cannot part two rows of one
    // pair.
    const auto side = [](const btMultiBody* body, int link, int solverBody) {
        return body ? std::tuple{body, link, -1} : std::tuple{body, -1, solverBody};
    };
    return side(a.m_multiBodyA, a.m_linkA, a.m_solverBodyIdA) ==
               side(b.m_multiBodyA, b.m_linkA, b.m_solverBodyIdA) &&
           side(a.m_multiBodyB, a.m_linkB, a.m_solverBodyIdB) ==
               side(b.m_multiBodyB, b.m_linkB, b.m_solverBodyIdB);
}

} // namespace

// Changes only the velocities of the two sides. The caller keeps row.m_appliedImpulse in step, and
// a negative impulse takes back what was given before.
void ContactSolver::applyLinkImpulse(const btMultiBodySolverConstraint& row, double impulse)
{
    const auto push = [&](btMultiBody* body, int solverBody, int jacobian, int velocities,
                          const btVector3& direction, const btVector3& turn) {
        if (body) {
            btScalar* response = &m_data.m_deltaVelocitiesUnitImpulse[jacobian];
            // The same change goes to the articulation itself and to the solver's array of
            // velocity changes, which linkRowVelocity reads; the 6 are the base's degrees of
            // freedom beside the joints'.
            body->applyDeltaVeeMultiDof2(response, impulse);
            applyDeltaVee(response, impulse, velocities, body->getNumDofs() + 6);
        } else {
            btSolverBody& solver = m_tmpSolverBodyPool[solverBody];
            // The direction still needs the inverse mass, while the turn handed in already has the
            // inverse inertia in it.
            solver.internalApplyImpulse(direction * solver.internalGetInvMass(), turn, impulse);
        }
    };
    push(row.m_multiBodyA, row.m_solverBodyIdA, row.m_jacAindex, row.m_deltaVelAindex,
         row.m_contactNormal1, row.m_angularComponentA);
    push(row.m_multiBodyB, row.m_solverBodyIdB, row.m_jacBindex, row.m_deltaVelBindex,
         row.m_contactNormal2, row.m_angularComponentB);
}

// Gives each friction row the run of contacts whose load bounds it, at first its own contact
// alone, then lets linkPatch rework the runs of more than one contact. solveLinkFriction indexes
// these bounds by friction row, so they must be gathered anew when the rows change.
void ContactSolver::gatherLinkFriction(const btContactSolverInfo& info)
{
    const auto& contacts = m_multiBodyNormalContactConstraints;
    const int frictionRows = m_multiBodyFrictionContactConstraints.size();
    m_linkFrictionBounds.assign(frictionRows, FrictionBound{});
    m_linkPatches.clear();
    for (int i = 0; i < frictionRows; ++i) {
        m_linkFrictionBounds[i] = {m_multiBodyFrictionContactConstraints[i].m_frictionIndex, 1,
                                   1.0};
    }
    // The patches take over the two friction rows of each contact.
    if (frictionRows != 2 * contacts.size()) {
        // The bounds set above stand, so each row is still held by its own contact's load.
        return;
    }
    // Only neighbouring rows are joined: contacts of pairs P, P, P, Q give a run of three, made a
    // patch, and a run of one, left as it is.
    for (int first = 0; first < contacts.size();) {
        int count = 1;
        while (first + count < contacts.size() &&
               samePair(contacts[first], contacts[first + count])) {
            ++count;
        }
        // Two links of one articulation touching keep their points' own friction: their rows
        // push with a shared inverse mass (SolverRows.h).
        if (count > 1 && !withinOneArticulation(contacts[first])) {
            linkPatch(first, count, info);
        }
        first += count;
    }
}

// Rebuilds a friction row in place to act along a direction, about an axis, or both, then starts
// it from the given impulse. Any impulse the row already holds must be taken back first, since the
// response it was applied by is overwritten here.
void ContactSolver::aimLink(btMultiBodySolverConstraint& row, const btVector3& linear,
                            const btVector3& angular, const btVector3& centreA,
                            const btVector3& centreB, double impulse, double sor)
{
    const auto side = [&](btMultiBody* body, int link, int solverBody, int jacobian,
                          const btVector3& centre, double sign, btVector3& normal, btVector3& turn,
                          btVector3& turned) {
        if (body) {
            body->fillConstraintJacobianMultiDof(link, centre, angular * sign, linear * sign,
                                                 &m_data.m_jacobians[jacobian], m_data.scratch_r,
                                                 m_data.scratch_v, m_data.scratch_m);
            // The response is worked out from the Jacobian just filled, so this call has to come
            // second.
            body->calcAccelerationDeltasMultiDof(&m_data.m_jacobians[jacobian],
                                                 &m_data.m_deltaVelocitiesUnitImpulse[jacobian],
                                                 m_data.scratch_r, m_data.scratch_v);
            normal = linear * sign;
            turn = btVector3(0, 0, 0);
            turned = btVector3(0, 0, 0);
            return;
        }
        const btSolverBody& solver = m_tmpSolverBodyPool[solverBody];
        normal = linear * sign;
        // The moment about the body's origin: a centre 2 along x with a push along y gives 2 about
        // z, and -2 on side B, whose sign is reversed.
        turn = ((centre - solver.getWorldTransform().getOrigin()).cross(linear) + angular) * sign;
        turned = turnOf(solver, turn);
    };
    side(row.m_multiBodyA, row.m_linkA, row.m_solverBodyIdA, row.m_jacAindex, centreA, 1.0,
         row.m_contactNormal1, row.m_relpos1CrossNormal, row.m_angularComponentA);
    side(row.m_multiBodyB, row.m_linkB, row.m_solverBodyIdB, row.m_jacBindex, centreB, -1.0,
         row.m_contactNormal2, row.m_relpos2CrossNormal, row.m_angularComponentB);
    const Approach approach = linkApproach(row, m_data, m_tmpSolverBodyPool);
    row.m_appliedImpulse = 0.0;
    if (jointsHoldAlong(row, approach.inverseMass)) {
        // The starting impulse is dropped with the row, and the division by its inverse mass below
        // is not reached.
        takeNoImpulse(row);
        return;
    }
    // With an inverse mass of 0.5, a factor of 1 and a velocity of 3, this is 2 and the right side
    // -6; an impulse of -6 changes the velocity by -3 and ends the slip.
    row.m_jacDiagABInv = sor / approach.inverseMass;
    row.m_rhs = -approach.velocity * row.m_jacDiagABInv;
    row.m_cfm = 0.0;
    row.m_rhsPenetration = 0.0;
    row.m_appliedImpulse = impulse;
    applyLinkImpulse(row, impulse);
}

void ContactSolver::linkPatch(int first, int count, const btContactSolverInfo& info)
{
    const auto& contacts = m_multiBodyNormalContactConstraints;
    const ContactPatch patch = contactPatch(contacts, first, count, info.m_warmstartingFactor);
    // What the library started each row from is taken back.
    eachFrictionRow(contacts, first, count, [&](int k) {
        btMultiBodySolverConstraint& row = m_multiBodyFrictionContactConstraints[k];
        // This runs over the whole run of contacts before aimLink rewrites a row, while the old
        // responses are still there to undo the impulses with.
        applyLinkImpulse(row, -row.m_appliedImpulse);
        row.m_appliedImpulse = 0.0;
        m_linkFrictionBounds[k].reach = 0.0;
    });
    const btVector3 none(0, 0, 0);
    for (const auto& [row, direction, warm] : patch.slides()) {
        aimLink(m_multiBodyFrictionContactConstraints[row], direction, none, patch.centreA,
                patch.centreB, warm, info.m_sor);
        // A slide row is bounded by the load of the whole run, not of one contact. With friction
        // 0.5 and loads of 10 and 30 its limit is 20.
        m_linkFrictionBounds[row] = {first, count, 1.0};
    }
    aimLink(m_multiBodyFrictionContactConstraints[patch.twist], none, patch.normal, patch.centreA,
            patch.centreB, patch.warmTwist, info.m_sor);
    // The reach turns that force into a moment: at a reach of 0.2 the same loads allow a twist of
    // 4.
    m_linkFrictionBounds[patch.twist] = {first, count, patch.reach};
    m_linkPatches.push_back({first, count, patch.rows, patch.twist});
}

// Takes the loads as the sweep over the normal rows has just left them, so the limits follow the
// load from sweep to sweep. Returns the largest squared change of velocity.
btScalar ContactSolver::solveLinkFriction()
{
    btScalar residual = 0.0;
    for (int i = 0; i < m_multiBodyFrictionContactConstraints.size(); ++i) {
        btMultiBodySolverConstraint& row = m_multiBodyFrictionContactConstraints[i];
        const FrictionBound& bound = m_linkFrictionBounds[i];
        // A row a patch took over has no reach: it is not solved.
        if (!(bound.reach > 0.0) || !(row.m_jacDiagABInv > 0.0)) {
            continue;
        }
        double load = 0.0;
        for (int k = bound.first; k < bound.first + bound.count; ++k) {
            // A contact with a negative impulse counts as no load and does not lessen its
            // neighbours' share.
            load += std::max(0.0, double(m_multiBodyNormalContactConstraints[k].m_appliedImpulse));
        }
        const double limit = row.m_friction * load * bound.reach;
        if (limit > 0.0) {
            // The limits hold the row's summed impulse, not one step of it: if the load falls so
            // that the limit drops from 20 to 10, a row holding 15 is brought back to 10.
            row.m_lowerLimit = -limit;
            row.m_upperLimit = limit;
            const btScalar change = resolveSingleConstraintRowGeneric(row);
            residual = std::max(residual, change * change);
        } else if (row.m_appliedImpulse != 0.0) {
            // Without a load the row holds no friction: what it started from is taken back.
            const double taken = -row.m_appliedImpulse;
            applyLinkImpulse(row, taken);
            row.m_appliedImpulse = 0.0;
            // Dividing by m_jacDiagABInv, known to be positive from the check above, turns the
            // impulse into a velocity, so this residual compares with that of the solved rows.
            const double change = taken / row.m_jacDiagABInv;
            residual = std::max(residual, btScalar(change * change));
        }
        markMoved(row);
    }
    return residual;
}

} // namespace kvoBullet
