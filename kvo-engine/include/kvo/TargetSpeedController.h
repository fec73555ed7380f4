#pragma once

#include "kvo/BasicControllerConstraint.h"
#include "kvo/Defaults.h"

namespace kvo {

// Drives its angle at a speed; locked at zero speed, it holds the angle when the speed is 0.
class TargetSpeedController : public BasicControllerConstraint {
public:
    explicit TargetSpeedController(const ConstraintAngleBasedData& data)
        : BasicControllerConstraint(data)
    {}

    double getSpeed() const { return m_speed; }
    void setSpeed(double speed) { m_speed = speed; }
    bool getLockedAtZeroSpeed() const { return m_lockedAtZeroSpeed; }
    void setLockedAtZeroSpeed(bool locked) { m_lockedAtZeroSpeed = locked; }

private:
    double m_speed = defaults::targetSpeed;
    bool m_lockedAtZeroSpeed = defaults::lockedAtZeroSpeed;
};

using TargetSpeedControllerRef = ref_ptr<TargetSpeedController>;

} // namespace kvo
