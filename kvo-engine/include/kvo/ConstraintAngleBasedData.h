#pragma once

#include "kvo/Angle.h"
#include "kvo/AttachmentPair.h"

namespace kvo {

// What a controller works on: a constraint's attachment pair and one of its angles.
class ConstraintAngleBasedData {
public:
    // std::invalid_argument for a null pair or angle.
    ConstraintAngleBasedData(AttachmentPair* attachmentPair, Angle* angle);

    AttachmentPair* getAttachmentPair() const { return m_pair.get(); }
    Angle* getAngle() const { return m_angle.get(); }

private:
    AttachmentPairRef m_pair;
    AngleRef m_angle;
};

} // namespace kvo
