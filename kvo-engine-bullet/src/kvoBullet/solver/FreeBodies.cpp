#include "kvoBullet/solver/FreeBodies.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <cmath>

namespace kvoBullet {
namespace {

// A torque-free body's turn, split as its kinetic energy |L|² / 2 I + Σ L_i² (1/I_i - 1/I) / 2
// over its principal axes i, I the middle moment: the first term turns the body about its
// angular momentum in the world at |L| / I, each other one about its own axis i alone. A body
// of equal moments turns by the first alone, exactly; one of two equal moments by the first and
// the third's, exactly as well.
struct Turn {
    btQuaternion rotation;
    // The angular momentum's components along the principal axes.
    btVector3 momentum;
    btVector3 inverseMoments;
    double inverseMiddle;

    void aboutAxis(int axis, double duration)
    {
        const double angle = duration * momentum[axis] * (inverseMoments[axis] - inverseMiddle);
        if (angle == 0.0) {
            return;
        }
        btVector3 unit(0, 0, 0);
        unit[axis] = 1.0;
        rotation = rotation * btQuaternion(unit, angle);
        // The momentum stays in the world: its body components turn back.
        const int j = (axis + 1) % 3;
        const int k = (axis + 2) % 3;
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        const double mj = momentum[j];
        const double mk = momentum[k];
        momentum[j] = c * mj + s * mk;
        momentum[k] = -s * mj + c * mk;
    }

    void aboutMomentum(double duration)
    {
        const btVector3 world = btMatrix3x3(rotation) * momentum;
        const double rate = world.length() * inverseMiddle;
        if (rate == 0.0) {
            return;
        }
        rotation = btQuaternion(world / world.length(), rate * duration) * rotation;
        rotation.normalize();
        momentum = btMatrix3x3(rotation).transpose() * world;
    }
};

} // namespace

void turnFreely(btQuaternion& rotation, btVector3& angularVelocity, const btVector3& inverseMoments,
                double timeStep)
{
    const btVector3 spin = btMatrix3x3(rotation).transpose() * angularVelocity;
    Turn turn{rotation, btVector3(0, 0, 0), inverseMoments, 0.0};
    for (int axis = 0; axis < 3; ++axis) {
        turn.momentum[axis] = inverseMoments[axis] > 0.0 ? spin[axis] / inverseMoments[axis] : 0.0;
    }
    double sorted[3] = {inverseMoments[0], inverseMoments[1], inverseMoments[2]};
    std::sort(sorted, sorted + 3);
    turn.inverseMiddle = sorted[1];
    // Symmetric in time: half a step about each axis, the whole step about the momentum, and
    // back.
    const double half = timeStep / 2.0;
    for (int axis = 0; axis < 3; ++axis) {
        turn.aboutAxis(axis, half);
    }
    turn.aboutMomentum(timeStep);
    for (int axis = 2; axis >= 0; --axis) {
        turn.aboutAxis(axis, half);
    }
    rotation = turn.rotation.normalized();
    angularVelocity = btMatrix3x3(rotation) * (turn.momentum * inverseMoments);
}

FreeTurn turnFreely(btSolverBody& body, btRigidBody& rigid, double timeStep)
{
    if (rigid.getAngularVelocity().isZero()) {
        // It does not turn: nothing to set up, no torque of the library's taken.
        body.m_externalTorqueImpulse.setZero();
        return {nullptr, btQuaternion::getIdentity()};
    }
    btQuaternion rotation = rigid.getWorldTransform().getRotation();
    btVector3 angularVelocity = rigid.getAngularVelocity();
    turnFreely(rotation, angularVelocity, rigid.getInvInertiaDiagLocal(), timeStep);
    body.m_externalTorqueImpulse = angularVelocity - rigid.getAngularVelocity();
    return {&rigid, rotation};
}

FreeFlight flyFreely(const btSolverBody& body, btRigidBody& rigid, double timeStep)
{
    return {&rigid, -0.5 * timeStep * body.m_externalForceImpulse};
}

void bendFlight(btRigidBody& body, const btVector3& bend)
{
    // The step has just set both frames to one pose: only their origins move, and the turns are
    // left untouched (a pass over many free bodies reads and writes no more of each than that).
    btVector3& origin = body.getWorldTransform().getOrigin();
    origin += bend;
    body.getInterpolationWorldTransform().setOrigin(origin);
}

Landing landFreely(const btSolverBody& body, btRigidBody& rigid, double flight, double timeStep)
{
    const double share = 0.5 * flight / timeStep;
    return {&rigid, rigid.getWorldTransform(),
            body.m_linearVelocity + share * body.m_externalForceImpulse,
            body.m_angularVelocity + share * body.m_externalTorqueImpulse, flight};
}

void land(const Landing& landing, double timeStep)
{
    btRigidBody& body = *landing.body;
    const double rest = timeStep - landing.flight;
    const btVector3 move = landing.flight * landing.velocity + rest * body.getLinearVelocity();
    const btVector3 turn =
        landing.flight * landing.angularVelocity + rest * body.getAngularVelocity();
    btTransform end;
    btTransformUtil::integrateTransform(landing.start, move, turn, 1.0, end);
    body.proceedToTransform(end);
}

void skipStillGyroscopes(btAlignedObjectArray<btRigidBody*>& bodies)
{
    for (int i = 0; i < bodies.size(); ++i) {
        btRigidBody& body = *bodies[i];
        const int flags = body.getFlags();
        const int turning = body.getAngularVelocity().isZero()
                                ? flags & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY
                                : flags | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
        if (turning != flags) {
            body.setFlags(turning);
        }
    }
}

} // namespace kvoBullet
