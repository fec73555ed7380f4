/*
 * Measures how fast the bodies move and how much kinetic energy they hold before and after a
 * solve, marks those that left it beyond what the scene could give, and can set them back. `watch`
 * has to run before the solve, since `caught` compares the live bodies with the records it made
 * and `restore` writes those records back. Flags, speeds and energies share one index: the kept
 * rigid bodies first, then the articulations, offset by `m_kept.size()`. `restore(true)` reads the
 * flags that `caught` sets, so it belongs after it.
 */
#include "kvoBullet/solver/StepGuard.h"
#include "kvoBullet/solver/KineticEnergy.h"

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletDynamics/Featherstone/btMultiBodyLinkCollider.h>

#include <algorithm>
#include <cmath>

namespace kvoBullet {
namespace {

// The farthest a point of the object's shape lies from its origin (its centre of mass): from the
// sphere about the shape's own bounds. Not from its bounds in the broad phase, which cover the
// path a moving body may take over the step: a capsule shot at a floor at 9.7 km/s, rolling off
// it at 134,000 rad/s, reached 161 m there and was taken for a fling at 2.2e7 m/s.
double reachOf(const btCollisionObject* object)
{
    if (!object || !object->getCollisionShape()) {
        return 0.0;
    }
    btVector3 centre;
    btScalar radius = 0.0;
    object->getCollisionShape()->getBoundingSphere(centre, radius);
    const double reach = centre.length() + radius;
    // An infinite reach times a spin of zero would give a speed that is not a number, so such a
    // shape counts by its centre's speed alone.
    return std::isfinite(reach) ? reach : 0.0;
}

// An upper bound on the speed of any point of the shape, as if the spin's fastest point moved
// along with the centre: 3 m/s with 10 rad/s at a reach of 0.5 m gives 8 m/s.
double speedOf(const btVector3& velocity, const btVector3& angularVelocity, double reach)
{
    return velocity.length() + angularVelocity.length() * reach;
}

// The kinetic energy of the rigid body moving at `velocity` and turning at `angularVelocity`.
double energyOf(const btRigidBody& body, const btVector3& velocity,
                const btVector3& angularVelocity)
{
    return 0.5 *
           twiceKineticEnergy(body, velocity, angularVelocity, body.getWorldTransform().getBasis());
}

// A fixed base adds no mass, as it adds no energy in `motionOf`: the energy allowed per kilogram
// must count only what can move.
double massOf(const btMultiBody& body)
{
    double mass = body.hasFixedBase() ? 0.0 : body.getBaseMass();
    for (int i = 0; i < body.getNumLinks(); ++i) {
        mass += body.getLinkMass(i);
    }
    return mass;
}

} // namespace

// Entry 0 is the base and entry i is link i - 1, in the velocities as in the colliders. The frames
// are only turned against the world's, so lengths, and with them speeds and energies, come out the
// same.
StepGuard::Motion StepGuard::motionOf(btMultiBody& body)
{
    const int parts = body.getNumLinks() + 1;
    m_omegas.resize(parts);
    m_velocities.resize(parts);
    // Each part's velocities in its own frame, where its inertia is diagonal.
    body.compTreeLinkVelocities(&m_omegas[0], &m_velocities[0]);
    Motion motion{0.0, 0.0};
    for (int i = 0; i < parts; ++i) {
        const btCollisionObject* collider =
            i == 0 ? body.getBaseCollider() : body.getLink(i - 1).m_collider;
        const double speed = speedOf(m_velocities[i], m_omegas[i], reachOf(collider));
        // A speed that is not finite is the fastest.
        if (!(speed <= motion.fastest)) {
            motion.fastest = speed;
        }
        if (i > 0 || !body.hasFixedBase()) {
            const double mass = i == 0 ? body.getBaseMass() : body.getLinkMass(i - 1);
            const btVector3& inertia =
                i == 0 ? body.getBaseInertia() : body.getLink(i - 1).m_inertiaLocal;
            motion.energy +=
                0.5 * (mass * m_velocities[i].length2() + (inertia * m_omegas[i]).dot(m_omegas[i]));
        }
    }
    return motion;
}

void StepGuard::watch(const btAlignedObjectArray<btRigidBody*>& bodies,
                      const btAlignedObjectArray<btMultiBody*>& articulations, double timeStep)
{
    m_kept.clear();
    m_keptArticulations.clear();
    m_keptVelocities.clear();
    m_caughtObjects.clear();
    m_caughtArticulations.clear();
    m_fastest = 0.0;
    m_energy = 0.0;
    m_mass = 0.0;
    // With nothing kept, `restore` has nothing to put back either.
    if (std::isinf(m_margin)) {
        return;
    }
    for (int i = 0; i < bodies.size(); ++i) {
        btRigidBody* body = bodies[i];
        // A solver body's forces (gravity among them) act within the solve; its shape's reach
        // matters only as it turns.
        const btVector3 velocity =
            body->getLinearVelocity() + body->getTotalForce() * body->getInvMass() * timeStep;
        const btVector3 angularVelocity =
            body->getAngularVelocity() +
            body->getInvInertiaTensorWorld() * body->getTotalTorque() * timeStep;
        const bool turns = !angularVelocity.isZero() || !body->getAngularVelocity().isZero();
        const double reach = turns ? reachOf(body) : 0.0;
        m_fastest = std::max(m_fastest, kvoBullet::speedOf(velocity, angularVelocity, reach));
        // A body without inverse mass still raises the fastest speed above, since it can push
        // others, but it is neither kept nor judged.
        if (body->getInvMass() > 0.0) {
            const double energy = energyOf(*body, velocity, angularVelocity);
            const double mass = 1.0 / body->getInvMass();
            // The velocities kept are the body's own, without the forces' share, which only the
            // energy and the fastest speed include: put back with that share, the next solve would
            // add it twice. A reach of -1 leaves the shape to be measured in `caught`, should the
            // solve set the body spinning.
            m_kept.push_back({body, body->getWorldTransform(), body->getLinearVelocity(),
                              body->getAngularVelocity(), turns ? reach : -1.0, energy, mass});
            m_energy += energy;
            m_mass += mass;
        }
    }
    for (int i = 0; i < articulations.size(); ++i) {
        btMultiBody* body = articulations[i];
        const Motion motion = motionOf(*body);
        const double mass = massOf(*body);
        m_fastest = std::max(m_fastest, motion.fastest);
        // `first` is where this articulation's velocities begin, so it must be taken before they
        // are appended. Each takes six for the base plus its degrees of freedom: after one with 3,
        // the next begins at 9.
        m_keptArticulations.push_back({body, m_keptVelocities.size(), motion.energy, mass});
        m_energy += motion.energy;
        m_mass += mass;
        const btScalar* velocities = body->getVelocityVector();
        m_keptVelocities.insert(m_keptVelocities.end(), velocities,
                                velocities + body->getNumDofs() + 6);
    }
}

bool StepGuard::caught(double ask, double givingAsk)
{
    m_caughtObjects.clear();
    m_caughtArticulations.clear();
    m_fastestCaught = 0.0;
    // A state beyond measure before the solve is the backend's to refuse (BulletBackend.h).
    if (std::isinf(m_margin) || !std::isfinite(m_fastest)) {
        return false;
    }
    // With 2 m/s before the solve and an ask of 3 m/s, the default margin gives a ceiling of 5001
    // m/s. An ask that is not finite counts as none, as an infinite ceiling would let every finite
    // speed pass.
    const double ceiling = m_margin * (m_fastest + (std::isfinite(ask) ? ask : 0.0) + stillSpeed);
    const std::size_t count = m_kept.size() + m_keptArticulations.size();
    m_caught.assign(count, 0);
    m_speedsAfter.resize(count);
    m_energiesAfter.resize(count);
    for (std::size_t i = 0; i < m_kept.size(); ++i) {
        const Kept& kept = m_kept[i];
        const btRigidBody& body = *kept.body;
        const double reach = kept.reach >= 0.0 || body.getAngularVelocity().isZero()
                                 ? std::max(kept.reach, 0.0)
                                 : reachOf(&body);
        m_speedsAfter[i] =
            kvoBullet::speedOf(body.getLinearVelocity(), body.getAngularVelocity(), reach);
        m_energiesAfter[i] = energyOf(body, body.getLinearVelocity(), body.getAngularVelocity());
    }
    for (std::size_t i = 0; i < m_keptArticulations.size(); ++i) {
        const Motion motion = motionOf(*m_keptArticulations[i].body);
        m_speedsAfter[m_kept.size() + i] = motion.fastest;
        m_energiesAfter[m_kept.size() + i] = motion.energy;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // Written as a negated comparison so that a speed that is not a number is caught too.
        m_caught[i] = !(m_speedsAfter[i] <= ceiling);
    }
    // Only adds flags to those set for speed, so it has to come after them and before the lists
    // are filled.
    gainedEnergy(givingAsk);
    for (std::size_t i = 0; i < count; ++i) {
        if (!m_caught[i]) {
            continue;
        }
        const double speed = m_speedsAfter[i];
        // Once a caught speed is not finite, later finite ones do not replace it.
        m_fastestCaught = std::isfinite(speed) ? std::max(m_fastestCaught, speed) : speed;
        if (i < m_kept.size()) {
            m_caughtObjects.push_back(m_kept[i].body);
        } else {
            m_caughtArticulations.push_back(m_keptArticulations[i - m_kept.size()].body);
        }
    }
    return !m_caughtObjects.empty() || !m_caughtArticulations.empty();
}

void StepGuard::gainedEnergy(double givingAsk)
{
    const double ask = (std::isfinite(givingAsk) ? givingAsk : 0.0) + stillSpeed;
    // What the rows could give a kilogram at most.
    const double given = 0.5 * ask * ask;
    double after = 0.0;
    for (const double energy : m_energiesAfter) {
        after += energy;
    }
    // The sum is judged first because a heavy body may rightly hand a light one many times its
    // energy. With 10 J before, 5 kg in all and an ask of 2 m/s, about 400 J may leave the solve.
    // A sum that is not a number fails this test and goes on to the bodies one by one.
    if (after <= energyMargin * (m_energy + given * m_mass)) {
        return;
    }
    for (std::size_t i = 0; i < m_energiesAfter.size(); ++i) {
        const bool rigid = i < m_kept.size();
        const double before =
            rigid ? m_kept[i].energy : m_keptArticulations[i - m_kept.size()].energy;
        const double mass = rigid ? m_kept[i].mass : m_keptArticulations[i - m_kept.size()].mass;
        if (!(m_energiesAfter[i] <= energyMargin * (before + given * mass))) {
            m_caught[i] = 1;
        }
    }
}

// Rigid bodies get back pose and velocities, articulations their velocities alone.
void StepGuard::restore(bool onlyCaught)
{
    for (std::size_t i = 0; i < m_kept.size(); ++i) {
        if (onlyCaught && !m_caught[i]) {
            continue;
        }
        const Kept& kept = m_kept[i];
        kept.body->setWorldTransform(kept.pose);
        kept.body->setLinearVelocity(kept.velocity);
        kept.body->setAngularVelocity(kept.angularVelocity);
    }
    for (std::size_t i = 0; i < m_keptArticulations.size(); ++i) {
        if (onlyCaught && !m_caught[m_kept.size() + i]) {
            continue;
        }
        btMultiBody* body = m_keptArticulations[i].body;
        const int dofs = body->getNumDofs() + 6;
        m_back.resize(dofs);
        // The call below adds to the velocities the body has, so it is handed the difference: kept
        // at 1.5 and now at 400, a coordinate gets -398.5.
        for (int k = 0; k < dofs; ++k) {
            m_back[k] =
                m_keptVelocities[m_keptArticulations[i].first + static_cast<std::size_t>(k)] -
                body->getVelocityVector()[k];
        }
        body->applyDeltaVeeMultiDof(&m_back[0], 1.0);
    }
}

} // namespace kvoBullet
