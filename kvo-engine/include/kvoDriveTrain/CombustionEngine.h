#pragma once

#include "kvoDriveTrain/CombustionEngineParameters.h"
#include "kvoPowerLine/RotationalUnit.h"

namespace kvoDriveTrain {

// An engine unit: its crank shaft turns with the parameters' inertia, driven by the throttle
// while the engine is enabled.
class CombustionEngine : public kvoPowerLine::RotationalUnit {
public:
    explicit CombustionEngine(const CombustionEngineParameters& parameters = {})
        : RotationalUnit(parameters.crankShaftInertia)
        , m_parameters(parameters)
    {}

    const CombustionEngineParameters& getParameters() const { return m_parameters; }
    bool getEnable() const { return m_enable; }
    void setEnable(bool enable) { m_enable = enable; }
    double getThrottle() const { return m_throttle; }
    void setThrottle(double throttle) { m_throttle = throttle; }
    // The torque the engine delivered at its crank shaft in the last step (stored).
    double getOutputTorque() const { return m_outputTorque; }
    void setOutputTorque(double torque) { m_outputTorque = torque; }

private:
    CombustionEngineParameters m_parameters;
    bool m_enable = false;
    double m_throttle = 0.0;
    double m_outputTorque = 0.0;
};

using CombustionEngineRef = kvo::ref_ptr<CombustionEngine>;

} // namespace kvoDriveTrain
