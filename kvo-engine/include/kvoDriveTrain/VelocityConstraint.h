#pragma once

#include "kvo/Constraint.h"
#include "kvoPowerLine/RotationalUnit.h"

namespace kvoDriveTrain {

// Drives a rotational unit at a target velocity within its force range: one rotational row.
class VelocityConstraint : public kvo::Constraint {
public:
    // std::invalid_argument for a null unit.
    explicit VelocityConstraint(kvoPowerLine::RotationalUnit* unit);

    kvoPowerLine::RotationalUnit* getUnit() const { return m_unit.get(); }
    double getTargetVelocity() const { return m_targetVelocity; }
    void setTargetVelocity(double velocity) { m_targetVelocity = velocity; }

private:
    kvoPowerLine::RotationalUnitRef m_unit;
    double m_targetVelocity = 0.0;
};

using VelocityConstraintRef = kvo::ref_ptr<VelocityConstraint>;

} // namespace kvoDriveTrain
