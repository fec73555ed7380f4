#pragma once

#include "kvo/Frame.h"
#include "kvo/Name.h"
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

private:
    Name m_name;
    FrameRef m_frame;
    observer_ptr<RigidBody> m_body;
};

using ObserverFrameRef = ref_ptr<ObserverFrame>;

} // namespace kvo
