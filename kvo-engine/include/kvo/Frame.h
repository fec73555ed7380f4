#pragma once

#include "kvo/AffineMatrix4x4.h"
#include "kvo/Referenced.h"
#include "kvo/ref_ptr.h"

#include <cstddef>

namespace kvo {

class RigidBody;

// A coordinate frame: a local rotation and translation relative to an optional parent frame
// (the world without one). World values are the local transform carried through the parents.
class Frame : public Referenced {
public:
    Frame() = default;
    ~Frame() override;
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // False (and no change) when the new parent is this frame or one of its descendants. A
    // frame that is no frame's parent has no descendants: it takes any other parent at once,
    // so that a chain built from its top down costs one step per frame, not its depth.
    bool setParent(Frame* parent);
    Frame* getParent() const { return m_parent.get(); }

    // Stored normalised; a zero or non-finite quaternion is stored as the identity.
    void setLocalRotate(const Quat& rotation);
    void setLocalTranslate(const Vec3& translation);
    void setLocalMatrix(const AffineMatrix4x4& matrix);
    const Quat& getLocalRotate() const { return m_rotation; }
    const Vec3& getLocalTranslate() const { return m_translation; }
    AffineMatrix4x4 getLocalMatrix() const;

    // In world terms, through the parent chain.
    AffineMatrix4x4 getMatrix() const;
    Quat getRotate() const;
    Vec3 getTranslate() const;

    // The rigid body whose body frame this is; null for any other frame.
    RigidBody* getRigidBody() const { return m_body; }

private:
    friend class RigidBody;
    void setRigidBody(RigidBody* body) { m_body = body; }

    ref_ptr<Frame> m_parent;
    // How many frames have this one as their parent.
    std::size_t m_children = 0;
    Quat m_rotation;
    Vec3 m_translation;
    // Cleared by the body when it dies.
    RigidBody* m_body = nullptr;
};

using FrameRef = ref_ptr<Frame>;

} // namespace kvo
