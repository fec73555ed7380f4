#pragma once

#include "kvo/Angle.h"
#include "kvo/Frame.h"
#include "kvo/Referenced.h"
#include "kvo/RigidBody.h"
#include "kvo/ref_ptr.h"

#include <array>
#include <cstddef>
#include <span>

namespace kvo {

// Where a constraint holds one of its bodies: a frame relative to that body (relative to the
// world without a body).
class Attachment {
public:
    Attachment(RigidBody* body, Frame* frame);

    RigidBody* getRigidBody() const { return m_body.get(); }
    Frame* getFrame() const { return m_frame.get(); }

private:
    RigidBodyRef m_body;
    FrameRef m_frame;
};

// The two attachments of a constraint and the angles of its free coordinates, in order.
class AttachmentPair : public Referenced {
public:
    // A null frame is replaced by a new identity frame.
    AttachmentPair(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2);

    // Index 0 or 1; null for any other.
    const Attachment* getAttachment(std::size_t index) const;
    std::span<const AngleRef> getAngles() const { return {m_angles.data(), m_numAngles}; }
    // No joint has more than two free coordinates: std::length_error for a third.
    void addAngle(Angle* angle);

private:
    Attachment m_first;
    Attachment m_second;
    // In place: a joint takes no allocation of its own for its angles.
    std::array<AngleRef, 2> m_angles;
    std::size_t m_numAngles = 0;
};

using AttachmentPairRef = ref_ptr<AttachmentPair>;

} // namespace kvo
