// Frames and rigid bodies. A body's position, rotation and velocities are given in world terms
// beside its frame as the engine has it.

%{
#include "kvo/Frame.h"
#include "kvo/RigidBody.h"
%}

namespace kvo {

%nodefaultctor Frame;
class Frame : public kvo::Referenced {
public:
    // In world terms, through the parent chain.
    kvo::Vec3 getTranslate() const;
    kvo::Quat getRotate() const;
    // Relative to the parent frame.
    const kvo::Vec3& getLocalTranslate() const;
    const kvo::Quat& getLocalRotate() const;
};

%nodefaultctor RigidBody;
class RigidBody : public kvo::Referenced, public kvoStream::Serializable {
public:
    enum MotionControl {
        STATIC = 1,
        KINEMATICS = 2,
        DYNAMICS = 3,
    };

    const kvo::Name& getName() const;
    %newobject getFrame;
    kvo::Frame* getFrame() const;
    int getMotionControl() const;
    const kvo::Vec3& getVelocity() const;
    const kvo::Vec3& getAngularVelocity() const;
    %extend {
        // The body frame's origin and its rotation (x, y, z, w), in world terms.
        kvo::Vec3 getPosition() const { return $self->getFrame()->getTranslate(); }
        kvo::Quat getRotation() const { return $self->getFrame()->getRotate(); }
    }
};

} // namespace kvo
