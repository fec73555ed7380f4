#pragma once

#include "kvo/Defaults.h"
#include "kvoPowerLine/RotationalDimension.h"
#include "kvoPowerLine/Unit.h"

namespace kvoPowerLine {

// A turning unit with a moment of inertia, its angle and angular velocity (stored: nothing
// steps a power line yet) and the dimension a torque is applied through.
class RotationalUnit : public Unit {
public:
    explicit RotationalUnit(double inertia = kvo::defaults::rotationalUnitInertia)
        : m_inertia(inertia)
    {}

    double getInertia() const { return m_inertia; }
    void setInertia(double inertia) { m_inertia = inertia; }

    double getAngle() const { return m_angle; }
    void setAngle(double angle) { m_angle = angle; }
    double getAngularVelocity() const { return m_angularVelocity; }
    void setAngularVelocity(double velocity) { m_angularVelocity = velocity; }

    RotationalDimension* getRotationalDimension() { return &m_dimension; }
    const RotationalDimension* getRotationalDimension() const { return &m_dimension; }

private:
    double m_inertia;
    double m_angle = 0.0;
    double m_angularVelocity = 0.0;
    RotationalDimension m_dimension;
};

using RotationalUnitRef = kvo::ref_ptr<RotationalUnit>;

} // namespace kvoPowerLine
