#pragma once

// The mark of a constrained frame: placed to satisfy a mate, or held where it is.

#include <memory>

namespace velmora::Physics3D::Snap {

struct SnapConstraint {
    enum Kind { ByMate = 1, Held = 2 };

    static std::shared_ptr<SnapConstraint> create(int kind)
    {
        return std::make_shared<SnapConstraint>(SnapConstraint{kind});
    }

    int kind = Held;
};

} // namespace velmora::Physics3D::Snap
