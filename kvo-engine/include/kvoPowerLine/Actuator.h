#pragma once

#include "kvo/Constraint1DOF.h"
#include "kvoPowerLine/Unit.h"

namespace kvoPowerLine {

// A unit that drives the free degree of freedom of a one-degree-of-freedom joint.
class Actuator : public Unit {
public:
    kvo::Constraint1DOF* getConstraint() const { return m_constraint.get(); }

protected:
    // std::invalid_argument for a null joint or one whose free degree of freedom is of
    // another kind.
    Actuator(kvo::Constraint1DOF* constraint, kvo::Dof::Kind kind);

private:
    kvo::Constraint1DOFRef m_constraint;
};

using ActuatorRef = kvo::ref_ptr<Actuator>;

} // namespace kvoPowerLine
