/*
 * Stores the friction settings of one controller on top of what its base keeps about the
 * attachment pair and angle; no friction is computed here.
 */
#pragma once

#include "kvo/BasicControllerConstraint.h"
#include "kvo/Defaults.h"

namespace kvo {

// Dry friction on its angle: a coefficient, and a force range the friction reaches at least.
class FrictionController : public BasicControllerConstraint {
public:
    explicit FrictionController(const ConstraintAngleBasedData& data)
        : BasicControllerConstraint(data)
    {}

    double getFrictionCoefficient() const { return m_coefficient; }
    void setFrictionCoefficient(double coefficient) { m_coefficient = coefficient; }
    // The reference is to the member itself, so it shows later changes; copy the range to keep an
    // old value.
    const RangeReal& getMinimumStaticFrictionForceRange() const { return m_minimumRange; }
    void setMinimumStaticFrictionForceRange(const RangeReal& range) { m_minimumRange = range; }
    void setMinimumStaticFrictionForceRange(double lower, double upper)
    {
        m_minimumRange = RangeReal(lower, upper);
    }

private:
    // With a coefficient of 0 and a range from 0 to 0, a new controller asks for no friction until
    // it is given values.
    double m_coefficient = defaults::frictionControllerCoefficient;
    RangeReal m_minimumRange{defaults::minimumStaticFrictionLower,
                             defaults::minimumStaticFrictionUpper};
};

using FrictionControllerRef = ref_ptr<FrictionController>;

} // namespace kvo
