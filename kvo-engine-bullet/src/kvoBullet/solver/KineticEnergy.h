#pragma once

#include <BulletDynamics/Dynamics/btRigidBody.h>

namespace kvoBullet {

// Twice the kinetic energy of the dynamic rigid body moving at `velocity` and turning at
// `angularVelocity` (in the world), its principal axes turned by `basis`.
inline double twiceKineticEnergy(const btRigidBody& body, const btVector3& velocity,
                                 const btVector3& angularVelocity, const btMatrix3x3& basis)
{
    const btVector3 turn = angularVelocity * basis;
    const btVector3& inertia = body.getLocalInertia();
    return velocity.length2() / body.getInvMass() + turn.x() * turn.x() * inertia.x() +
           turn.y() * turn.y() * inertia.y() + turn.z() * turn.z() * inertia.z();
}

} // namespace kvoBullet
