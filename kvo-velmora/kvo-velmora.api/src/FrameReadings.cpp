// The readings of the output-signal listener that read an engine frame: the pose of a rigid body,
// the velocities of a rigid body or of a mate connector's frame, and the position, rotation and
// accelerations of a mate connector's frame, each of the world or relative to another connector.

#include "OutputSignalReadings.h"

#include "ClassTest.h"

#include "velmora/Physics/Signals/ValueOutputSignal.h"
#include "velmora/Physics3D/Bodies/RigidBody.h"
#include "velmora/Physics3D/Charges/MateConnector.h"

#include <optional>

namespace kvovelmora {

namespace {

using FrameValueSignal = velmora::Physics::Signals::ValueOutputSignal;

} // namespace

// Sends the body's world rotation as roll, pitch and yaw, or else its world position. A source
// that is not a rigid body and one whose engine body is not found both end as a null body, which
// is logged and sends no value.
void OutputReadings::readBodyPose(const OutputPtr& output, const ObjectPtr& source, bool rotation)
{
    const kvo::RigidBody* body = modelAs<velmora::Physics3D::Bodies::RigidBody>(source.get())
                                     ? engineObject(*source, &kvoSDK::Assembly::getRigidBody)
                                     : nullptr;
    if (!body) {
        logCorruptOutput(*output);
    } else if (rotation) {
        sendValue(FrameValueSignal::from_rpy(toRpy(body->getFrame()->getRotate()), output));
    } else {
        sendValue(
            FrameValueSignal::from_position_3d(toVec3(body->getFrame()->getTranslate()), output));
    }
}

// Finds the frame that a reading is taken relative to. A null result has two meanings that the
// caller must tell apart through missing: false means read relative to the world, true means that
// the named connector has no engine frame and there is nothing to measure against.
const kvo::ObserverFrame* OutputReadings::relativeFrame(const ObjectPtr& relativeTo,
                                                        bool& missing) const
{
    missing = false;
    // No connector at all and the world connector are treated alike.
    if (!relativeTo || isWorldConnector(relativeTo)) {
        return nullptr;
    }
    const kvo::ObserverFrame* frame = findObserverFrame(*relativeTo, m_listener.m_assembly.get());
    missing = frame == nullptr;
    return frame;
}

// Reads the linear or angular velocity of a body or a mate connector. relativeTo matters for a
// connector alone; a body's velocity is read as the engine holds it.
void OutputReadings::readVelocity3D(const OutputPtr& output, const ObjectPtr& source,
                                    const ObjectPtr& relativeTo, bool angular)
{
    const char* outputClass = angular ? "AngularVelocity3DOutput" : "LinearVelocity3DOutput";
    // Stays empty when the source is unsupported, when its engine object is not found, or when the
    // connector it is relative to is missing.
    std::optional<kvo::Vec3> velocity;
    if (modelAs<velmora::Physics3D::Bodies::RigidBody>(source.get())) {
        if (const auto* body = engineObject(*source, &kvoSDK::Assembly::getRigidBody)) {
            velocity = angular ? body->getAngularVelocity() : body->getVelocity();
        } else {
            logCorruptOutput(*output);
        }
    } else if (modelAs<velmora::Physics3D::Charges::MateConnector>(source.get())) {
        if (const auto* frame = findObserverFrame(*source, m_listener.m_assembly.get())) {
            bool missing = false;
            if (const auto* other = relativeFrame(relativeTo, missing)) {
                velocity = angular ? frame->getRelativeAngularVelocity(*other)
                                   : frame->getRelativeVelocity(*other);
            } else if (!missing) {
                // Reached without a relative frame, so missing must be checked first: otherwise a
                // connector that was not found would pass for the world and give a plausible but
                // wrong value.
                velocity = angular ? frame->getAngularVelocity() : frame->getVelocity();
            }
        } else {
            logCorruptOutput(*output);
        }
    } else {
        logUnsupportedSource(outputClass, *output);
    }
    // The two kinds differ when no velocity was read: the angular output sends nothing, while the
    // linear one sends a default Vec3.
    if (angular) {
        if (velocity) {
            sendValue(FrameValueSignal::from_angular_velocity_3d(toVec3(*velocity), output));
        }
    } else {
        sendValue(
            FrameValueSignal::from_velocity_3d(toVec3(velocity.value_or(kvo::Vec3())), output));
    }
}

// Reads one quantity of a connector's frame, in world terms or relative to another connector. Both
// frames are resolved before the switch, so its cases just choose between the relative and the
// world getter.
void OutputReadings::readMateConnector(const OutputPtr& output, const ObjectPtr& source,
                                       const ObjectPtr& relativeTo, MateQuantity quantity)
{
    const auto* frame = findObserverFrame(*source, m_listener.m_assembly.get());
    if (!frame) {
        logCorruptOutput(*output);
        return;
    }
    bool missing = false;
    const auto* other = relativeFrame(relativeTo, missing);
    // Returning here keeps a null frame in the switch below unambiguous: from this point on it
    // means the world.
    if (missing) {
        return;
    }
    switch (quantity) {
    case MateQuantity::Position:
        sendValue(FrameValueSignal::from_position_3d(
            toVec3(other ? frame->getRelativePosition(*other) : frame->getPosition()), output));
        return;
    case MateQuantity::Rotation:
        sendValue(FrameValueSignal::from_rpy(
            toRpy(other ? frame->getRelativeRotation(*other) : frame->getRotation()), output));
        return;
    case MateQuantity::AngularAcceleration:
        sendValue(FrameValueSignal::from_angular_acceleration_3d(
            toVec3(other ? frame->getRelativeAngularAcceleration(*other)
                         : frame->getAngularAcceleration()),
            output));
        return;
    case MateQuantity::Acceleration:
        sendValue(FrameValueSignal::from_acceleration_3d(
            toVec3(other ? frame->getRelativeAcceleration(*other) : frame->getAcceleration()),
            output));
        return;
    }
}

} // namespace kvovelmora
