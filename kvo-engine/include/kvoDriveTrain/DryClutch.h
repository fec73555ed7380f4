#pragma once

#include "kvo/Defaults.h"
#include "kvoPowerLine/Connector.h"

namespace kvoDriveTrain {

// A friction clutch: engaged to a fraction, transmitting at most its torque capacity. In
// manual mode the fraction is set directly; otherwise engaging and disengaging take their
// time constants.
class DryClutch : public kvoPowerLine::Connector {
public:
    bool getManualMode() const { return m_manualMode; }
    void setManualMode(bool manual) { m_manualMode = manual; }
    bool getEngage() const { return m_engage; }
    void setEngage(bool engage) { m_engage = engage; }
    double getEngageTimeConstant() const { return m_engageTimeConstant; }
    void setEngageTimeConstant(double time) { m_engageTimeConstant = time; }
    double getDisengageTimeConstant() const { return m_disengageTimeConstant; }
    void setDisengageTimeConstant(double time) { m_disengageTimeConstant = time; }
    double getTorqueCapacity() const { return m_torqueCapacity; }
    void setTorqueCapacity(double torque) { m_torqueCapacity = torque; }
    double getFraction() const { return m_fraction; }
    void setFraction(double fraction) { m_fraction = fraction; }
    // The relative speed of its two sides in the last step (stored).
    double getSlip() const { return m_slip; }
    void setSlip(double slip) { m_slip = slip; }
    double getMinRelativeSlip() const { return m_minRelativeSlip; }
    void setMinRelativeSlip(double slip) { m_minRelativeSlip = slip; }

private:
    bool m_manualMode = false;
    bool m_engage = false;
    double m_engageTimeConstant = kvo::defaults::clutchTimeConstant;
    double m_disengageTimeConstant = kvo::defaults::clutchTimeConstant;
    double m_torqueCapacity = kvo::defaults::clutchTorqueCapacity;
    double m_fraction = kvo::defaults::clutchFraction;
    double m_minRelativeSlip = kvo::defaults::clutchMinRelativeSlip;
    double m_slip = 0.0;
};

using DryClutchRef = kvo::ref_ptr<DryClutch>;

} // namespace kvoDriveTrain
