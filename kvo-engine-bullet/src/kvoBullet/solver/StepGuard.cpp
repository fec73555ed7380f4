#include "kvoBullet/solver/StepGuard.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletDynamics/Featherstone/btMultiBodyLinkCollider.h>

#include <algorithm>
#include <cmath>

namespace kvoBullet {
namespace {

// The farthest a point of the object's shape lies from its origin (its centre of mass): from its
// bounding box in the broad phase, which holds the shape.
double reachOf(const btCollisionObject* object)
{
    if (!object || !object->getBroadphaseHandle()) {
        return 0.0;
    }
    const btBroadphaseProxy& proxy = *object->getBroadphaseHandle();
    const btVector3 centre = (proxy.m_aabbMin + proxy.m_aabbMax) * 0.5;
    const double reach = (centre - object->getWorldTransform().getOrigin()).length() +
                         ((proxy.m_aabbMax - proxy.m_aabbMin) * 0.5).length();
    return std::isfinite(reach) ? reach : 0.0;
}

double speedOf(const btVector3& velocity, const btVector3& angularVelocity, double reach)
{
    return velocity.length() + angularVelocity.length() * reach;
}

} // namespace

double StepGuard::speedOf(btMultiBody& body)
{
    const int parts = body.getNumLinks() + 1;
    m_omegas.resize(parts);
    m_velocities.resize(parts);
    body.compTreeLinkVelocities(&m_omegas[0], &m_velocities[0]);
    double fastest = 0.0;
    for (int i = 0; i < parts; ++i) {
        const btCollisionObject* collider =
            i == 0 ? body.getBaseCollider() : body.getLink(i - 1).m_collider;
        const double speed = kvoBullet::speedOf(m_velocities[i], m_omegas[i], reachOf(collider));
        // A speed that is not finite is the fastest.
        if (!(speed <= fastest)) {
            fastest = speed;
        }
    }
    return fastest;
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
        if (body->getInvMass() > 0.0) {
            m_kept.push_back({body, body->getWorldTransform(), body->getLinearVelocity(),
                              body->getAngularVelocity(), turns ? reach : -1.0});
        }
    }
    for (int i = 0; i < articulations.size(); ++i) {
        btMultiBody* body = articulations[i];
        m_fastest = std::max(m_fastest, speedOf(*body));
        m_keptArticulations.push_back({body, m_keptVelocities.size()});
        const btScalar* velocities = body->getVelocityVector();
        m_keptVelocities.insert(m_keptVelocities.end(), velocities,
                                velocities + body->getNumDofs() + 6);
    }
}

bool StepGuard::caught(double ask)
{
    m_caughtObjects.clear();
    m_caughtArticulations.clear();
    m_fastestCaught = 0.0;
    // A state beyond measure before the solve is the backend's to refuse (BulletBackend.h).
    if (std::isinf(m_margin) || !std::isfinite(m_fastest)) {
        return false;
    }
    const double ceiling = m_margin * (m_fastest + (std::isfinite(ask) ? ask : 0.0) + stillSpeed);
    m_caught.assign(m_kept.size() + m_keptArticulations.size(), 0);
    const auto check = [&](std::size_t i, double speed) {
        if (!(speed <= ceiling)) {
            m_caught[i] = 1;
            m_fastestCaught = std::isfinite(speed) ? std::max(m_fastestCaught, speed) : speed;
        }
        return m_caught[i] != 0;
    };
    for (std::size_t i = 0; i < m_kept.size(); ++i) {
        const Kept& kept = m_kept[i];
        const btRigidBody& body = *kept.body;
        const double reach = kept.reach >= 0.0 || body.getAngularVelocity().isZero()
                                 ? std::max(kept.reach, 0.0)
                                 : reachOf(&body);
        if (check(i,
                  kvoBullet::speedOf(body.getLinearVelocity(), body.getAngularVelocity(), reach))) {
            m_caughtObjects.push_back(&body);
        }
    }
    for (std::size_t i = 0; i < m_keptArticulations.size(); ++i) {
        btMultiBody* body = m_keptArticulations[i].body;
        if (check(m_kept.size() + i, speedOf(*body))) {
            m_caughtArticulations.push_back(body);
        }
    }
    return !m_caughtObjects.empty() || !m_caughtArticulations.empty();
}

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
        for (int k = 0; k < dofs; ++k) {
            m_back[k] =
                m_keptVelocities[m_keptArticulations[i].first + static_cast<std::size_t>(k)] -
                body->getVelocityVector()[k];
        }
        body->applyDeltaVeeMultiDof(&m_back[0], 1.0);
    }
}

} // namespace kvoBullet
