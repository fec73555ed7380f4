#pragma once

#include "kvo/Defaults.h"
#include "kvoPowerLine/Connector.h"

namespace kvoDriveTrain {

// Couples the speeds of its two units by a ratio, stiffly or through a viscous coupling.
class Gear : public kvoPowerLine::Connector {
public:
    explicit Gear(double gearRatio = kvo::defaults::gearRatio)
        : m_gearRatio(gearRatio)
    {}

    double getGearRatio() const { return m_gearRatio; }
    void setGearRatio(double gearRatio) { m_gearRatio = gearRatio; }
    double getViscousCompliance() const { return m_viscousCompliance; }
    void setViscousCompliance(double compliance) { m_viscousCompliance = compliance; }
    double getViscousDamping() const { return m_viscousDamping; }
    void setViscousDamping(double damping) { m_viscousDamping = damping; }

private:
    double m_gearRatio;
    double m_viscousCompliance = kvo::defaults::gearViscousCompliance;
    double m_viscousDamping = kvo::defaults::gearViscousDamping;
};

using GearRef = kvo::ref_ptr<Gear>;

} // namespace kvoDriveTrain
