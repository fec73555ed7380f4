#pragma once

namespace kvoPowerLine {

// The turning degree of freedom of a rotational unit, through which a torque is applied to it.
class RotationalDimension {
public:
    // The torque to apply in the coming step; a later call before the step replaces it.
    void applyTorque(double torque) { m_torque = torque; }
    // The torque last applied; 0 before any.
    double getTorque() const { return m_torque; }

private:
    double m_torque = 0.0;
};

} // namespace kvoPowerLine
