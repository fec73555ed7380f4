#pragma once

#include "kvo/Frame.h"
#include "kvo/Vec3.h"

namespace kvo {

// The reference frame and primary direction of an oriented friction model; the secondary
// direction is perpendicular to it in the contact plane.
class FrictionOrientation {
public:
    Frame* getReferenceFrame() const { return m_frame.get(); }
    void setReferenceFrame(Frame* frame) { m_frame = frame; }
    const Vec3& getPrimaryDirection() const { return m_direction; }
    void setPrimaryDirection(const Vec3& direction) { m_direction = direction; }

protected:
    FrictionOrientation(Frame* frame, const Vec3& direction)
        : m_frame(frame)
        , m_direction(direction)
    {}

private:
    FrameRef m_frame;
    Vec3 m_direction;
};

} // namespace kvo
