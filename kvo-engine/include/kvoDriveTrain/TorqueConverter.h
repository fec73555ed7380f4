#pragma once

#include "kvoPowerLine/Connector.h"

#include <utility>
#include <vector>

namespace kvoDriveTrain {

// A fluid coupling described by two tables over the velocity ratio of its units: the
// efficiency (torque multiplication) and the geometry factor.
class TorqueConverter : public kvoPowerLine::Connector {
public:
    // Pairs (velocity ratio, value), sorted by velocity ratio, one per ratio.
    using LookupTable = std::vector<std::pair<double, double>>;

    TorqueConverter();

    // An equal velocity ratio replaces its value. False (nothing changed) for a value or
    // ratio that is not finite.
    bool insertEfficiencyLookupValue(double velocityRatio, double efficiency);
    bool insertGeometryFactorLookupValue(double velocityRatio, double geometryFactor);
    void clearEfficiencyLookupTable() { m_efficiency.clear(); }
    void clearGeometryFactorLookupTable() { m_geometryFactor.clear(); }
    const LookupTable& getEfficiencyLookupTable() const { return m_efficiency; }
    const LookupTable& getGeometryFactorLookupTable() const { return m_geometryFactor; }

    // Locked up, the converter couples its units rigidly; off when made.
    void enableLockUp(bool enable) { m_lockUp = enable; }
    bool getEnableLockUp() const { return m_lockUp; }

    // The torques at its pump (input) and turbine (output) in the last step (stored).
    double getPumpTorque() const { return m_pumpTorque; }
    void setPumpTorque(double torque) { m_pumpTorque = torque; }
    double getTurbineTorque() const { return m_turbineTorque; }
    void setTurbineTorque(double torque) { m_turbineTorque = torque; }

private:
    LookupTable m_efficiency;
    LookupTable m_geometryFactor;
    bool m_lockUp = false;
    double m_pumpTorque = 0.0;
    double m_turbineTorque = 0.0;
};

using TorqueConverterRef = kvo::ref_ptr<TorqueConverter>;

} // namespace kvoDriveTrain
