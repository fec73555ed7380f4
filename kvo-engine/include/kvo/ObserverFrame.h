#pragma once

#include "kvo/Frame.h"
#include "kvo/Name.h"
#include "kvo/Quat.h"
#include "kvo/Referenced.h"
#include "kvo/observer_ptr.h"
#include "kvo/ref_ptr.h"
#include "kvoStream/Serializable.h"

namespace kvo {

class RigidBody;

// A named frame that follows a rigid body, or stays put in the world without one.
class ObserverFrame : public Referenced, public kvoStream::Serializable {
public:
    // The transform places the frame relative to the body (to the world without a body).
    explicit ObserverFrame(RigidBody* body = nullptr,
                           const AffineMatrix4x4& transform = AffineMatrix4x4());

    const Name& getName() const { return m_name; }
    void setName(const Name& name) { m_name = name; }
    Frame* getFrame() const { return m_frame.get(); }
    // Null for a frame in the world, and once the body is gone.
    RigidBody* getRigidBody() const { return m_body.get(); }
    AffineMatrix4x4 getLocalTransform() const { return m_frame->getLocalMatrix(); }
    AffineMatrix4x4 getMatrix() const { return m_frame->getMatrix(); }

    // The frame's origin and rotation, and the motion of its origin as a point of its body (its
    // body's state of the last step), in world terms. A frame without a body stands still.
    Vec3 getPosition() const;
    Quat getRotation() const;
    Vec3 getVelocity() const;
    Vec3 getAngularVelocity() const;
    Vec3 getAcceleration() const;
    Vec3 getAngularAcceleration() const;

    // The same seen from another frame: in its coordinates, as measured by an observer moving
    // with it (so a frame's own quantities relative to itself are zero and the identity).
    Vec3 getRelativePosition(const ObserverFrame& other) const;
    Quat getRelativeRotation(const ObserverFrame& other) const;
    Vec3 getRelativeVelocity(const ObserverFrame& other) const;
    Vec3 getRelativeAngularVelocity(const ObserverFrame& other) const;
    Vec3 getRelativeAcceleration(const ObserverFrame& other) const;
    Vec3 getRelativeAngularAcceleration(const ObserverFrame& other) const;

private:
    Name m_name;
    FrameRef m_frame;
    observer_ptr<RigidBody> m_body;
};

using ObserverFrameRef = ref_ptr<ObserverFrame>;

} // namespace kvo
