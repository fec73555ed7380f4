#include "kvoBullet/articulations/JointState.h"

#include "kvo/Constraint1DOF.h"
#include "kvo/Frame.h"
#include "kvoBullet/world/Convert.h"

#include <cmath>
#include <numbers>

namespace kvoBullet {
namespace {

// A frame in world terms; the identity for none.
btTransform frameInWorld(const kvo::Frame* frame)
{
    return frame ? toBullet(frame->getRotate(), frame->getTranslate()) : btTransform::getIdentity();
}

// Where an attachment frame is in the world: relative to its body's frame, or to the world
// without a body.
btTransform attachmentInWorld(const kvo::Attachment& attachment)
{
    const kvo::RigidBody* body = attachment.getRigidBody();
    return body ? frameInWorld(body->getFrame()) * toBullet(attachment.getFrame()->getLocalMatrix())
                : frameInWorld(attachment.getFrame());
}

// The velocity of the body's point at `point`, in world terms; none for the world.
btVector3 pointVelocity(const kvo::RigidBody* body, const btVector3& point)
{
    if (!body) {
        return btVector3(0, 0, 0);
    }
    const btVector3 centre = toBullet(body->getCmFrame()->getTranslate());
    return toBullet(body->getVelocity()) +
           toBullet(body->getAngularVelocity()).cross(point - centre);
}

btVector3 angularVelocity(const kvo::RigidBody* body)
{
    return body ? toBullet(body->getAngularVelocity()) : btVector3(0, 0, 0);
}

// The joint's coordinate and its rate as its attachment frames place its bodies now, the angle's
// whole turns counted on from the joint's last angle.
void measureFromFrames(const kvo::Constraint1DOF& joint, bool rotational, double& angle,
                       double& speed)
{
    const kvo::AttachmentPair& pair = *joint.getAttachmentPair();
    const kvo::RigidBody* body1 = pair.getAttachment(0)->getRigidBody();
    const kvo::RigidBody* body2 = pair.getAttachment(1)->getRigidBody();
    const btVector3 origin = attachmentInWorld(*pair.getAttachment(0)).getOrigin();
    const btVector3 axis = attachmentInWorld(*pair.getAttachment(1)).getBasis().getColumn(2);
    angle = joint.getAttachmentAngle();
    if (rotational) {
        const double before = joint.getAngle();
        angle = before + std::remainder(angle - before, 2.0 * std::numbers::pi);
        speed = (angularVelocity(body1) - angularVelocity(body2)).dot(axis);
    } else {
        speed = (pointVelocity(body1, origin) - pointVelocity(body2, origin)).dot(axis);
    }
}

} // namespace

void writeJointState(kvo::Constraint1DOF& joint,
                     const std::vector<kvo::ElementaryConstraint*>& builtIn,
                     const std::vector<JointController>& controllers,
                     const std::vector<double>& forces, JointState& state)
{
    const bool rotational =
        joint.getAttachmentPair()->getAngles().front()->getType() == kvo::Dof::ROTATIONAL;
    double angle = 0.0;
    double speed = 0.0;
    if (state.measured) {
        angle = rotational ? state.angle : state.position;
        speed = rotational ? state.angularSpeed : state.speed;
        state.measured = false;
    } else {
        measureFromFrames(joint, rotational, angle, speed);
        if (rotational) {
            state.angle = angle;
            state.angleKnown = true;
        }
    }
    joint.setCurrentState(angle, speed);

    const auto write = [&controllers, &forces](kvo::ElementaryConstraint& controller) {
        double force = 0.0;
        for (std::size_t i = 0; i < controllers.size() && i < forces.size(); ++i) {
            if (controllers[i].controller == &controller) {
                force = forces[i];
            }
        }
        controller.setCurrentForce(controller.getEnable() ? force : 0.0);
    };
    for (kvo::ElementaryConstraint* controller : builtIn) {
        write(*controller);
    }
    for (std::size_t i = 0; i < joint.getNumSecondaryConstraints(); ++i) {
        write(*joint.getSecondaryConstraint(i));
    }
}

} // namespace kvoBullet
