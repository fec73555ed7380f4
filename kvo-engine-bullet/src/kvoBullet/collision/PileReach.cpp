// How far the solve of a step takes the bodies of a pile past where their contacts were found
// ahead.

#include "kvoBullet/collision/Collisions.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>

namespace kvoBullet {
namespace {

// Of a body's angular velocity, the part that moves its shape: none for a ball; across the axis
// for a cylinder or a capsule (each alone in its body), whose side is round about it.
btVector3 shapeTurning(const btCollisionObject& body, const btVector3& angularVelocity)
{
    const btCollisionShape* shape = body.getCollisionShape();
    btMatrix3x3 basis = body.getWorldTransform().getBasis();
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        if (compound->getNumChildShapes() != 1) {
            return angularVelocity;
        }
        basis = basis * compound->getChildTransform(0).getBasis();
        shape = compound->getChildShape(0);
    }
    int axis = 0;
    switch (shape->getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
        return btVector3(0, 0, 0);
    case CAPSULE_SHAPE_PROXYTYPE:
        axis = static_cast<const btCapsuleShape*>(shape)->getUpAxis();
        break;
    case CYLINDER_SHAPE_PROXYTYPE:
        axis = static_cast<const btCylinderShape*>(shape)->getUpAxis();
        break;
    default:
        return angularVelocity;
    }
    const btVector3 along = basis.getColumn(axis);
    return angularVelocity - along * along.dot(angularVelocity);
}

// The turn from one rotation to another about its axis, as long as the chord its turn draws at a
// unit's distance from the axis.
btVector3 turnBetween(const btQuaternion& from, const btQuaternion& to)
{
    const btQuaternion turn = to * from.inverse();
    return 2.0 * (turn.getW() < 0.0 ? -1.0 : 1.0) *
           btVector3(turn.getX(), turn.getY(), turn.getZ());
}

// How far a move ends from the way ahead, from standing still to `ahead`.
double offTheWay(const btVector3& move, const btVector3& ahead)
{
    const double length2 = ahead.length2();
    const double along = length2 > 0.0 ? std::clamp(move.dot(ahead) / length2, 0.0, 1.0) : 0.0;
    return (move - along * ahead).length();
}

} // namespace

double Dispatcher::pileReach() const
{
    const auto moves = [](const Motion& motion) {
        return !motion.ahead.isZero() || !motion.pushed.isZero();
    };
    double largest = 0.0;
    for (int i = 0; i < getNumManifolds(); ++i) {
        const btPersistentManifold& manifold = *getManifoldByIndexInternal(i);
        const btCollisionObject* body0 = manifold.getBody0();
        const btCollisionObject* body1 = manifold.getBody1();
        if (manifold.getNumContacts() == 0 || !moves(motionOf(body0)) || !moves(motionOf(body1))) {
            continue;
        }
        for (const btCollisionObject* object : {body0, body1}) {
            const btRigidBody* body = btRigidBody::upcast(object);
            const Motion& motion = motionOf(object);
            if (!body || !(body->getInvMass() > 0.0) || !(motion.extent > 0.0)) {
                continue;
            }
            // The separate correction has moved and turned the body already; its velocities move
            // and turn it on over the step.
            const btTransform& now = body->getWorldTransform();
            const double turn =
                shapeTurning(*body, body->getAngularVelocity() * m_timeStep +
                                        turnBetween(motion.start.getRotation(), now.getRotation()))
                    .length();
            const double off = offTheWay(body->getLinearVelocity() * m_timeStep + now.getOrigin() -
                                             motion.start.getOrigin(),
                                         motion.ahead);
            largest = std::max(largest, std::max(turn, off / motion.extent));
        }
    }
    return largest;
}

} // namespace kvoBullet
