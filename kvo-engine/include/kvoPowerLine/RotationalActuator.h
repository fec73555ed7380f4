#pragma once

#include "kvoPowerLine/Actuator.h"
#include "kvoPowerLine/RotationalUnit.h"

namespace kvoPowerLine {

// Drives a joint that turns (a hinge) through its own input shaft.
class RotationalActuator : public Actuator {
public:
    explicit RotationalActuator(kvo::Constraint1DOF* constraint)
        : Actuator(constraint, kvo::Dof::ROTATIONAL)
        , m_inputShaft(new RotationalUnit())
    {}

    RotationalUnit* getInputShaft() const { return m_inputShaft.get(); }

private:
    RotationalUnitRef m_inputShaft;
};

using RotationalActuatorRef = kvo::ref_ptr<RotationalActuator>;

} // namespace kvoPowerLine
