#pragma once

#include "kvo/Defaults.h"
#include "kvoPowerLine/Connector.h"

namespace kvoDriveTrain {

// Splits the drive of side 0 between the two units of side 1; locked, it may slip only above
// the limited-slip torque.
class Differential : public kvoPowerLine::Connector {
public:
    double getGearRatio() const { return m_gearRatio; }
    void setGearRatio(double gearRatio) { m_gearRatio = gearRatio; }
    bool getLock() const { return m_lock; }
    void setLock(bool lock) { m_lock = lock; }
    double getLimitedSlipTorque() const { return m_limitedSlipTorque; }
    void setLimitedSlipTorque(double torque) { m_limitedSlipTorque = torque; }

protected:
    std::size_t getCapacity(int side) const override { return side == 1 ? 2 : 1; }

private:
    double m_gearRatio = kvo::defaults::gearRatio;
    bool m_lock = false;
    double m_limitedSlipTorque = kvo::defaults::limitedSlipTorque;
};

using DifferentialRef = kvo::ref_ptr<Differential>;

} // namespace kvoDriveTrain
