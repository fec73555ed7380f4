#pragma once

#include "kvoPowerLine/Actuator.h"
#include "kvoPowerLine/TranslationalUnit.h"

namespace kvoPowerLine {

// Drives a joint that slides (a prismatic) through its own input rod.
class TranslationalActuator : public Actuator {
public:
    explicit TranslationalActuator(kvo::Constraint1DOF* constraint)
        : Actuator(constraint, kvo::Dof::TRANSLATIONAL)
        , m_inputRod(new TranslationalUnit())
    {}

    TranslationalUnit* getInputRod() const { return m_inputRod.get(); }

private:
    TranslationalUnitRef m_inputRod;
};

using TranslationalActuatorRef = kvo::ref_ptr<TranslationalActuator>;

} // namespace kvoPowerLine
