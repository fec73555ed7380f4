#pragma once

#include "kvo/Dof.h"
#include "kvo/Referenced.h"
#include "kvo/ref_ptr.h"

namespace kvo {

// The free coordinate of a joint along or about the main axis of its attachment frames: type
// 0 a distance (translational), 1 an angle (rotational).
class Angle : public Referenced {
public:
    using Type = Dof::Kind;

    explicit Angle(Type type)
        : m_type(type)
    {}

    Type getType() const { return m_type; }
    Dof getDof() const { return {m_type, Dof::MAIN}; }

private:
    Type m_type;
};

using AngleRef = ref_ptr<Angle>;

} // namespace kvo
