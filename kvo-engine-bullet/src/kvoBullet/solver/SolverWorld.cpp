/*
 * Steps a Bullet world of rigid bodies and articulations, solves its rows as one group, and takes
 * a step again in smaller parts when its solve goes too far. internalSingleStepSimulation() drives
 * this: the library's step calls back into solveConstraints(), which integrates the articulations
 * ahead of the rows, solves, and has a guard judge the result. A solve that is turned down is
 * undone by unsolve(), then solved anew, or m_divide or m_partRedone tells the stepping loop to
 * start over from m_start. integrateTransforms() comes last and adds the motion that velocity
 * times time leaves out.
 */
#include "kvoBullet/solver/SolverWorld.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletDynamics/Featherstone/btMultiBodyConstraint.h>
#include <BulletDynamics/Featherstone/btMultiBodyInplaceSolverIslandCallback.h>
#include <BulletDynamics/Featherstone/btMultiBodyLinkCollider.h>

namespace kvoBullet {
namespace {

// With islands not split, the library passes the whole world at once under a negative island
// number. That group goes straight to the solver with all the sorted constraints, while a numbered
// island keeps the library's own handling.
struct OneGroup : MultiBodyInplaceSolverIslandCallback {
    using MultiBodyInplaceSolverIslandCallback::MultiBodyInplaceSolverIslandCallback;

    void processIsland(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                       int numManifolds, int islandId) override
    {
        if (islandId >= 0) {
            MultiBodyInplaceSolverIslandCallback::processIsland(bodies, numBodies, manifolds,
                                                                numManifolds, islandId);
            return;
        }
        m_solver->solveMultiBodyGroup(bodies, numBodies, manifolds, numManifolds,
                                      m_sortedConstraints, m_numConstraints,
                                      m_multiBodySortedConstraints, m_numMultiBodyConstraints,
                                      *m_solverInfo, m_debugDrawer, m_dispatcher);
    }

    // The world's one group is solved as it comes: the library's solve of what islands left
    // over after it would solve a group of nothing, setting up and finishing the solver again.
    void processConstraints(int islandId) override
    {
        if (m_bodies.size() || m_manifolds.size() || m_constraints.size() ||
            m_multiBodyConstraints.size()) {
            MultiBodyInplaceSolverIslandCallback::processConstraints(islandId);
        }
    }
};

} // namespace

// Finds the links' poses from the joint positions and hands them to the colliders, so it must
// follow each change of those positions. The interpolation pose is set to the same pose, which
// leaves no motion between the two for updateAabbs() to cover. The two arrays are scratch space.
void placeLinks(btMultiBody& body, btAlignedObjectArray<btQuaternion>& rotations,
                btAlignedObjectArray<btVector3>& origins)
{
    body.forwardKinematics(rotations, origins);
    const auto place = [](btCollisionObject* collider, const btTransform& pose) {
        if (collider) {
            collider->setWorldTransform(pose);
            collider->setInterpolationWorldTransform(pose);
        }
    };
    place(body.getBaseCollider(), body.getBaseWorldTransform());
    for (int i = 0; i < body.getNumLinks(); ++i) {
        place(body.getLink(i).m_collider, body.getLink(i).m_cachedWorldTransform);
    }
}

// Leaves 1 in the user index of an articulation with joint feedback, a joint constraint or a
// contact point, and 0 in the others; solveExternalForces() reads it to skip work. The first loop
// must run before the other two, because it overwrites the index that they only raise.
void SolverWorld::markTouched()
{
    if (m_multiBodies.size() == 0) {
        return;
    }
    for (int i = 0; i < m_multiBodies.size(); ++i) {
        btMultiBody& body = *m_multiBodies[i];
        bool feedback = false;
        for (int link = 0; link < body.getNumLinks(); ++link) {
            feedback = feedback || body.getLink(link).m_jointFeedback;
        }
        body.setUserIndex(feedback ? 1 : 0);
    }
    for (int i = 0; i < m_multiBodyConstraints.size(); ++i) {
        for (btMultiBody* body : {m_multiBodyConstraints[i]->getMultiBodyA(),
                                  m_multiBodyConstraints[i]->getMultiBodyB()}) {
            if (body) {
                body->setUserIndex(1);
            }
        }
    }
    for (int i = 0; i < m_dispatcher1->getNumManifolds(); ++i) {
        const btPersistentManifold& manifold = *m_dispatcher1->getManifoldByIndexInternal(i);
        // A manifold can outlast its contact points, and an empty one touches nothing.
        if (manifold.getNumContacts() == 0) {
            continue;
        }
        for (const btCollisionObject* object : {manifold.getBody0(), manifold.getBody1()}) {
            if (const btMultiBodyLinkCollider* link = btMultiBodyLinkCollider::upcast(object)) {
                link->m_multiBody->setUserIndex(1);
            }
        }
    }
}

void SolverWorld::solveExternalForces(btContactSolverInfo& info)
{
    clearMultiBodyConstraintForces();
    skipStillGyroscopes(m_nonStaticRigidBodies);
    m_sortedConstraints.resize(m_constraints.size());
    for (int i = 0; i < m_constraints.size(); ++i) {
        m_sortedConstraints[i] = m_constraints[i];
    }
    m_sortedConstraints.quickSort(btSortConstraintOnIslandPredicate2());
    m_sortedMultiBodyConstraints.resize(m_multiBodyConstraints.size());
    for (int i = 0; i < m_multiBodyConstraints.size(); ++i) {
        m_sortedMultiBodyConstraints[i] = m_multiBodyConstraints[i];
    }
    m_sortedMultiBodyConstraints.quickSort(btSortMultiBodyConstraintOnIslandPredicate());
    // The callback keeps pointers into the two sorted arrays and reads them at each solve, also
    // when solveConstraints() solves a second time, so they must not be resized until the step's
    // solves are over.
    m_solverMultiBodyIslandCallback->setup(
        &info, m_sortedConstraints.size() ? &m_sortedConstraints[0] : nullptr,
        m_sortedConstraints.size(),
        m_sortedMultiBodyConstraints.size() ? &m_sortedMultiBodyConstraints[0] : nullptr,
        m_sortedMultiBodyConstraints.size(), getDebugDrawer());
    m_constraintSolver->prepareSolve(getNumCollisionObjects(), m_dispatcher1->getNumManifolds());

    markTouched();
    // Sized before the loop over the articulations, since m_bends takes the addresses of entries
    // in m_bent and m_started, and a later resize could move them.
    m_started.resize(m_multiBodies.size());
    m_free.resize(m_multiBodies.size());
    m_bent.resize(m_multiBodies.size());
    m_made.resize(m_multiBodies.size());
    m_inParts.resize(m_multiBodies.size());
    m_paces.resize(m_multiBodies.size());
    m_bends.clear();
    m_freeTurns.clear();
    m_freeFlights.clear();
    m_heldFlights.clear();
    m_landings.clear();
    // The solver is given the addresses of these lists, emptied first so that
    // integrateTransforms() does not apply a flight or turn of an earlier step again.
    m_contacts.setFreeBodies(&m_freeTurns, &m_freeFlights, &m_heldFlights, &m_landings);
    // std::less orders pointers to unrelated objects, which a bare < does not promise. Sorted this
    // way, one body's entries lie together for equal_range() to find, and the stable sort keeps
    // them in the order they had.
    const auto byBody = [](const auto& a, const auto& b) {
        return std::less<const btMultiBody*>()(a.body, b.body);
    };
    std::stable_sort(m_holds.begin(), m_holds.end(), byBody);
    std::stable_sort(m_loops.begin(), m_loops.end(), byBody);
    std::stable_sort(m_efforts.begin(), m_efforts.end(), byBody);
    for (int i = 0; i < m_multiBodies.size(); ++i) {
        btMultiBody& body = *m_multiBodies[i];
        Pace& pace = m_paces[i];
        // A pace is kept by place in the list, so it starts afresh when another body has come to
        // that place.
        if (pace.body != &body) {
            pace = {&body, {}};
        }
        m_bodyHolds.clear();
        const auto [first, last] =
            std::equal_range(m_holds.begin(), m_holds.end(), Hold{&body, {}}, byBody);
        for (auto hold = first; hold != last; ++hold) {
            m_bodyHolds.push_back(hold->hold);
        }
        // The velocity vector holds six values for the base, then one for each degree of freedom
        // of the joints.
        const int count = body.getNumDofs() + 6;
        m_started[i].resize(count);
        for (int dof = 0; dof < count; ++dof) {
            m_started[i][dof] = body.getVelocityVector()[dof];
        }
        m_bodyLoops.clear();
        const auto [from, to] =
            std::equal_range(m_loops.begin(), m_loops.end(), Loop{&body, {}}, byBody);
        for (auto loop = from; loop != to; ++loop) {
            m_bodyLoops.push_back(loop->loop);
        }
        const auto [pushed, pushedEnd] = std::equal_range(m_efforts.begin(), m_efforts.end(),
                                                          Effort{&body, 0, 0.0, nullptr}, byBody);
        // An effort is put on as a joint torque only for the integration, and only while no
        // contact acts on the body; `taken` reports back which of the two happened. The same
        // torque is taken off again right after.
        const bool untouched = pushed != pushedEnd && !contactsOnArticulations(&body);
        for (auto effort = pushed; effort != pushedEnd; ++effort) {
            *effort->taken = untouched;
            body.addJointTorque(effort->link, untouched ? effort->force : 0.0);
        }
        // The number of parts to begin with is carried from step to step in the second user index;
        // a body that has none yet begins with 1.
        const int parts =
            m_motion.integrate(body, info.m_timeStep, std::max(1, body.getUserIndex2()), maxParts,
                               pace.pace, m_delta, m_bodyHolds, m_bodyLoops);
        for (auto effort = pushed; effort != pushedEnd && untouched; ++effort) {
            body.addJointTorque(effort->link, -effort->force);
        }
        // Thrown only after the efforts have been taken off, so they do not stay on the body when
        // the step is abandoned.
        if (parts == 0) {
            throw Unfollowed{&body};
        }
        m_inParts[i] = parts > 1;
        // Each of half as many parts strays 32 times as far, in all 16 times: where that stays
        // well within the tolerance, the next step takes them.
        body.setUserIndex2(parts > 1 && m_motion.strayed() < 1.0 / 64.0 ? parts / 2 : parts);
        // With a time step of zero the accelerations change no velocity, but the pass refreshes
        // what the solver needs to find the body's response to an impulse, and the joint feedback.
        // A body that nothing touches goes without it.
        if (body.getUserIndex()) {
            m_scratch_r.resize(body.getNumLinks() + 1);
            m_scratch_v.resize(body.getNumLinks() + 1);
            m_scratch_m.resize(body.getNumLinks() + 1);
            body.computeAccelerationsArticulatedBodyAlgorithmMultiDof(
                0.0, m_scratch_r, m_scratch_v, m_scratch_m, false, info.m_jointFeedbackInWorldSpace,
                info.m_jointFeedbackInJointFrame);
        }
        m_free[i].resize(count);
        m_bent[i].resize(count);
        m_made[i].resize(count);
        for (int dof = 0; dof < count; ++dof) {
            m_free[i][dof] = body.getVelocityVector()[dof];
            // The bend is the part of the motion that the final velocity does not account for:
            // over 0.01 s, a motion of 0.012 ending at a speed of 1 has a bend of 0.002. m_made
            // holds the share that integrateTransforms() must not add again, which is all of it
            // for a body taken in several parts.
            m_bent[i][dof] = m_delta[dof] - info.m_timeStep * m_free[i][dof];
            m_made[i][dof] = parts > 1 ? m_bent[i][dof] : 0.0;
        }
        m_bends.push_back({&body, &m_bent[i], &m_started[i]});
    }
    m_contacts.setBends(&m_bends);
}

bool SolverWorld::anyRows() const
{
    if (m_constraints.size() || m_multiBodyConstraints.size() || m_predictiveManifolds.size()) {
        return true;
    }
    for (int i = 0; i < m_dispatcher1->getNumManifolds(); ++i) {
        if (m_dispatcher1->getManifoldByIndexInternal(i)->getNumContacts() > 0) {
            return true;
        }
    }
    return false;
}

// Whether a contact point lies on a link of `body`, or of any articulation when `body` is null.
bool SolverWorld::contactsOnArticulations(const btMultiBody* body) const
{
    const auto on = [body](const btCollisionObject* object) {
        const btMultiBodyLinkCollider* link = btMultiBodyLinkCollider::upcast(object);
        return link && (!body || link->m_multiBody == body);
    };
    for (int i = 0; i < m_dispatcher1->getNumManifolds(); ++i) {
        const btPersistentManifold& manifold = *m_dispatcher1->getManifoldByIndexInternal(i);
        if (manifold.getNumContacts() > 0 && (on(manifold.getBody0()) || on(manifold.getBody1()))) {
            return true;
        }
    }
    return false;
}

// Articulations are not asked about: without rows, solveExternalForces() has already worked out
// their motion.
bool SolverWorld::nothingToSolve() const
{
    // A kinematic body's velocities come from where it moves, whatever the solve leaves.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        if (m_nonStaticRigidBodies[i]->getInvMass() > 0.0) {
            return false;
        }
    }
    return !anyRows();
}

void SolverWorld::calculateSimulationIslands()
{
    if (!nothingToSolve()) {
        btMultiBodyDynamicsWorld::calculateSimulationIslands();
    }
}

// May run twice on the rows that one call of solveExternalForces() set up, and does not repeat
// that setup.
void SolverWorld::solveGroup(btContactSolverInfo& info)
{
    if (!nothingToSolve()) {
        buildIslands();
    }
    solveInternalConstraints(info);
}

// Takes back what a solve did, so that another can start from the same place. It relies on m_guard
// and m_keptBends, which solveConstraints() fills before its first solve. The bends are assigned
// in place, which keeps the pointers in m_bends good.
void SolverWorld::unsolve()
{
    m_guard.restore(false);
    for (int i = 0; i < m_multiBodies.size(); ++i) {
        m_bent[i] = m_keptBends[i];
    }
    m_freeTurns.clear();
    m_freeFlights.clear();
    m_heldFlights.clear();
    m_landings.clear();
    clearMultiBodyConstraintForces();
    for (int i = 0; i < m_dispatcher1->getNumManifolds(); ++i) {
        btPersistentManifold& manifold = *m_dispatcher1->getManifoldByIndexInternal(i);
        for (int k = 0; k < manifold.getNumContacts(); ++k) {
            btManifoldPoint& point = manifold.getContactPoint(k);
            // The solver starts from the impulses stored in the contact points, so those of the
            // discarded solve are set to zero. What the points carried before it has been
            // overwritten and is not brought back.
            point.m_appliedImpulse = 0.0;
            point.m_appliedImpulseLateral1 = 0.0;
            point.m_appliedImpulseLateral2 = 0.0;
            point.m_prevRHS = 0.0;
        }
    }
}

// Counts a step once, however many of its solves or parts are caught, and keeps the figures of the
// first catch. m_stepCounted is cleared when the next whole step begins.
void SolverWorld::countCaught()
{
    if (m_stepCounted) {
        return;
    }
    m_stepCounted = true;
    ++m_caughtSolves;
    m_caughtInStep = m_guard.caughtObjects();
    m_articulationsCaughtInStep = m_guard.caughtArticulations();
    m_caughtSpeed = m_guard.fastestCaught();
    m_speedBefore = m_guard.fastestBefore();
}

// Puts the world back to the start of the step and asks for it in parts. While m_divide is set,
// integrateTransforms() moves nothing.
void SolverWorld::divide(int parts)
{
    unsolve();
    m_start.restore();
    m_divide = parts;
}

// Without articulations m_start has not kept the bodies yet. They are first put back by the guard
// and then kept, in that order, because m_start must be able to restore them again after each
// failed round of parts.
void SolverWorld::divideWhole(int parts)
{
    if (!m_multiBodies.size()) {
        unsolve();
        m_start.keepBodies(m_nonStaticRigidBodies);
    }
    divide(parts);
}

// Tries the step in stages: a normal solve, then a plain one if the guard catches the first, then
// division into parts. Inside a part no further division is set here; m_partRedone asks the caller
// for a finer round instead.
void SolverWorld::solveConstraints(btContactSolverInfo& info)
{
    const bool rows = anyRows();
    // A step with rows taken whole may be divided, and one of its parts may have it divided in
    // more; a step without rows lets its bodies fly and turn. What their joints' speeds are
    // measured from: the articulations where the step or the part started.
    const bool whole = rows && !m_inDividedParts && !m_lastResort;
    StepStart* from = whole ? &m_start : rows && m_inDividedParts ? &m_partStart : nullptr;
    if (from) {
        from->keepArticulations(m_multiBodies);
        // Without articulations the guard keeps the bodies as the step started.
        if (whole && m_multiBodies.size()) {
            m_start.keepBodies(m_nonStaticRigidBodies);
        }
    }
    solveExternalForces(info);
    if (!rows) {
        solveGroup(info);
        return;
    }
    m_guard.watch(m_nonStaticRigidBodies, m_multiBodies, info.m_timeStep);
    // Copied because the solve may change the bends; unsolve() needs them as the integration left
    // them.
    m_keptBends.resize(m_multiBodies.size());
    for (int i = 0; i < m_multiBodies.size(); ++i) {
        m_keptBends[i] = m_bent[i];
    }
    solveGroup(info);
    if (!m_guard.caught(m_contacts.largestRowAsk(), m_contacts.largestGivingAsk())) {
        // Joints whose speeds the solve changed too far for one step to follow, where contacts
        // act on their articulations: joint rows alone act as the forces they stand for.
        const double turned =
            from && contactsOnArticulations() ? from->largestTurnChange(info.m_timeStep) : 0.0;
        // Bodies of a pile that the solve takes too far past where their contacts were found
        // (pileReach): the step is put back from what the guard keeps.
        const double reached = std::isfinite(m_guard.margin()) ? m_pileReach() : 0.0;
        if (turned <= mostTurnChange && reached <= mostPileReach) {
            return;
        }
        if (whole) {
            // Grows the count by fours until each part's share is within both limits: for a turn
            // of 10 times mostTurnChange, 4 parts would not do and 16 would.
            int parts = fewestParts;
            while (parts < mostParts &&
                   (turned > parts * mostTurnChange || reached > parts * mostPileReach)) {
                parts *= 4;
            }
            divideWhole(parts);
        } else {
            // At the finest division the result is accepted as it is. The last resort ends here
            // too, since the loop that led to it has left m_parts above mostParts.
            m_partRedone = m_parts < mostParts;
        }
        return;
    }
    countCaught();
    unsolve();
    // Set for this one solve and taken off at once, so that the next solve is a normal one again.
    m_contacts.setPlain(true);
    solveGroup(info);
    m_contacts.setPlain(false);
    if (!m_guard.caught(m_contacts.largestRowAsk(), m_contacts.largestGivingAsk())) {
        return;
    }
    if (whole) {
        divideWhole(fewestParts);
        return;
    }
    // Unlike a turn or reach that is too large, a part caught twice is refused even at the finest
    // division, which leads to the last resort. There nothing is asked for again, and the step
    // goes on from what the guard restores.
    m_partRedone = m_inDividedParts;
    m_guard.restore(true);
}

void SolverWorld::internalSingleStepSimulation(btScalar timeStep)
{
    m_caughtInStep.clear();
    m_articulationsCaughtInStep.clear();
    m_stepCounted = false;
    m_divide = 0;
    m_lastPart = timeStep;
    m_contacts.setWholeStep(timeStep);
    btMultiBodyDynamicsWorld::internalSingleStepSimulation(timeStep);
    if (m_divide == 0) {
        return;
    }
    // Each round takes the whole step anew with four times as many parts: 0.016 s asked for in 4
    // parts is taken as 4 of 0.004 s and, if one of them is refused, as 16 of 0.001 s.
    for (m_parts = m_divide; m_parts <= mostParts; m_parts *= 4) {
        // Must be cleared before the parts run, or integrateTransforms() would leave the bodies
        // where they are.
        m_divide = 0;
        m_inDividedParts = true;
        m_partRedone = false;
        m_lastPart = timeStep / m_parts;
        for (int part = 0; part < m_parts && !m_partRedone; ++part) {
            m_partStarts(m_lastPart);
            btMultiBodyDynamicsWorld::internalSingleStepSimulation(m_lastPart);
        }
        m_inDividedParts = false;
        if (!m_partRedone) {
            return;
        }
        // Drops the motion of the parts already taken in this round, along with that of the
        // refused one.
        m_start.restore();
    }
    // When even the finest round fails, the step is taken whole, and m_lastResort keeps
    // solveConstraints() from dividing it again.
    m_lastResort = true;
    m_lastPart = timeStep;
    m_partStarts(timeStep);
    btMultiBodyDynamicsWorld::internalSingleStepSimulation(timeStep);
    m_lastResort = false;
}

void SolverWorld::integrateTransforms(btScalar timeStep)
{
    // A step to be taken again in parts stays where it started.
    if (m_divide) {
        return;
    }
    // The rigid bodies' version is called by name, passing over the one for articulations, which
    // would move these a second time beside the loop below.
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    // A body that both flies and turns freely has its pose set once (both lists are in the
    // solver's order of bodies, and one that no row touches is one that none acts on); a turn
    // so taken names no body after it.
    auto turn = m_freeTurns.begin();
    // Walks both lists side by side. A flight whose body is not that of the next turn is bent
    // alone, and a turn left over is set by the last loop over m_freeTurns.
    for (const FreeFlight& flight : m_freeFlights) {
        if (turn == m_freeTurns.end() || turn->body != flight.body) {
            bendFlight(*flight.body, flight.bend);
            continue;
        }
        btTransform pose = flight.body->getWorldTransform();
        pose.getOrigin() += flight.bend;
        pose.setRotation(turn->end);
        turn->body = nullptr;
        ++turn;
        flight.body->proceedToTransform(pose);
    }
    for (const HeldFlight& flight : m_heldFlights) {
        btTransform pose = flight.body->getWorldTransform();
        pose.getOrigin() += flight.bend;
        // The turn is a vector along its axis, as long as its angle: (0, 0, 0.02) turns by 0.02
        // rad about the world's z. Without a turn there is no axis to divide out, so the rotation
        // is left alone.
        const double angle = flight.turn.length();
        if (angle > 0.0) {
            pose.setRotation(
                (btQuaternion(flight.turn / angle, angle) * pose.getRotation()).normalized());
        }
        flight.body->proceedToTransform(pose);
    }
    for (const Landing& landing : m_landings) {
        land(landing, timeStep);
    }
    for (const FreeTurn& free : m_freeTurns) {
        if (!free.body) {
            continue;
        }
        btTransform pose = free.body->getWorldTransform();
        pose.setRotation(free.end);
        free.body->proceedToTransform(pose);
    }
    for (int i = 0; i < m_multiBodies.size(); ++i) {
        btMultiBody& body = *m_multiBodies[i];
        const int count = body.getNumDofs() + 6;
        const btScalar* velocity = body.getVelocityVector();
        m_delta.resize(count);
        for (int dof = 0; dof < count; ++dof) {
            // A body integrated in one part moves by its solved velocity and its bend; one taken
            // in several parts adds only what the solve changed. With the 0.012 and the bend of
            // 0.002 above, and a speed solved down from 1 to 0.5, the first gives 0.005 + 0.002 =
            // 0.007 and the second -0.005, which is 0.007 less the 0.012 already integrated.
            m_delta[dof] = timeStep * (velocity[dof] - (m_inParts[i] ? m_free[i][dof] : 0.0)) +
                           (m_bent[i][dof] - m_made[i][dof]);
        }
        body.addSplitV();
        // m_delta is already a displacement, so it is passed as a velocity over a time of 1.
        body.stepPositionsMultiDof(1, nullptr, &m_delta[0]);
        placeLinks(body, m_scratch_world_to_local, m_scratch_local_origin);
        body.substractSplitV();
    }
}

// Gives a link a box around both its present and its interpolated pose, widened by the contact
// threshold. A link spanning 0 to 1 now and 0.5 to 1.5 next gets -0.02 to 1.52 with a threshold of
// 0.02.
void SolverWorld::updateAabbs()
{
    const btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold,
                           gContactBreakingThreshold);
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* object = m_collisionObjects[i];
        if (!(object->getInternalType() & btCollisionObject::CO_FEATHERSTONE_LINK)) {
            updateSingleAabb(object);
            continue;
        }
        btVector3 low;
        btVector3 high;
        btVector3 lowNext;
        btVector3 highNext;
        object->getCollisionShape()->getAabb(object->getWorldTransform(), low, high);
        object->getCollisionShape()->getAabb(object->getInterpolationWorldTransform(), lowNext,
                                             highNext);
        low.setMin(lowNext);
        high.setMax(highNext);
        m_broadphasePairCache->setAabb(object->getBroadphaseHandle(), low - margin, high + margin,
                                       m_dispatcher1);
    }
}

void SolverWorld::removeRigidBody(btRigidBody* body)
{
    // Searching from the end finds a lately added body soonest. A body that is not in the list,
    // such as a static one, is still taken out of the world below.
    for (int i = m_nonStaticRigidBodies.size() - 1; i >= 0; --i) {
        if (m_nonStaticRigidBodies[i] == body) {
            m_nonStaticRigidBodies.removeAtIndex(i);
            break;
        }
    }
    // Named explicitly because the dynamics world's own removeCollisionObject() hands a rigid body
    // back to removeRigidBody(), which would never end.
    btCollisionWorld::removeCollisionObject(body);
}

SolverWorld::SolverWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                         ContactSolver* solver, btCollisionConfiguration* configuration)
    : btMultiBodyDynamicsWorld(dispatcher, broadphase, solver, configuration)
    , m_contacts(*solver)
{
    // The base class has made a callback of its own and deletes whichever one is in place when it
    // is destroyed, so the old one is freed here and the new one is left to it.
    delete m_solverMultiBodyIslandCallback;
    m_solverMultiBodyIslandCallback = new OneGroup(solver, dispatcher);
    // Without this the islands would come numbered, and OneGroup would pass them on to the
    // library's handling.
    getSimulationIslandManager()->setSplitIslands(false);
}

} // namespace kvoBullet
