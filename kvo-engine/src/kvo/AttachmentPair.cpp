/*
 * Ties two bodies together, each through its own attachment frame, and keeps up to two angles in
 * the order they are added. A body may be null, which the constraint code takes as the world.
 */
#include "kvo/AttachmentPair.h"

#include "kvo/ConstraintAngleBasedData.h"

#include <stdexcept>

namespace kvo {

// A null frame is replaced by a new default one, so code that reads the frame need not test for
// null.
Attachment::Attachment(RigidBody* body, Frame* frame)
    : m_body(body)
    , m_frame(frame ? frame : new Frame())
{}

AttachmentPair::AttachmentPair(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2)
    : m_first(body1, frame1)
    , m_second(body2, frame2)
{}

void AttachmentPair::addAngle(Angle* angle)
{
    if (m_numAngles == m_angles.size()) {
        throw std::length_error("An attachment pair holds at most two angles");
    }
    m_angles[m_numAngles++] = angle;
}

const Attachment* AttachmentPair::getAttachment(std::size_t index) const
{
    switch (index) {
    case 0:
        return &m_first;
    case 1:
        return &m_second;
    default:
        return nullptr;
    }
}

ConstraintAngleBasedData::ConstraintAngleBasedData(AttachmentPair* attachmentPair, Angle* angle)
    : m_pair(attachmentPair)
    , m_angle(angle)
{
    if (!attachmentPair || !angle) {
        throw std::invalid_argument(
            "ConstraintAngleBasedData needs an attachment pair and an angle");
    }
}

} // namespace kvo
