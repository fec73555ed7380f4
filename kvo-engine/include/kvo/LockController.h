#pragma once

#include "kvo/BasicControllerConstraint.h"
#include "kvo/Defaults.h"

namespace kvo {

// Holds its angle at a position; with a compliance, a spring about that position.
class LockController : public BasicControllerConstraint {
public:
    explicit LockController(const ConstraintAngleBasedData& data)
        : BasicControllerConstraint(data)
    {}

    double getPosition() const { return m_position; }
    void setPosition(double position) { m_position = position; }

private:
    double m_position = defaults::lockPosition;
};

using LockControllerRef = ref_ptr<LockController>;

} // namespace kvo
