/*
 * Binds an actuator to a joint with one free degree of freedom and throws when the joint is null
 * or its motor's freedom is of another kind.
 */
#include "kvoPowerLine/Actuator.h"

#include <stdexcept>

namespace kvoPowerLine {

Actuator::Actuator(kvo::Constraint1DOF* constraint, kvo::Dof::Kind kind)
    : m_constraint(constraint)
{
    if (!constraint) {
        throw std::invalid_argument("An actuator needs a joint");
    }
    if (constraint->getMotor1D()->getDof().kind != kind) {
        throw std::invalid_argument(
            "The joint's free degree of freedom is not of the actuator's kind");
    }
}

} // namespace kvoPowerLine
