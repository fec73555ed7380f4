/*
 * Stores the range for the angle that the constructor's data describes, starting from the default
 * limits.
 */
#pragma once

#include "kvo/BasicControllerConstraint.h"
#include "kvo/Defaults.h"

namespace kvo {

// Keeps its angle within a range.
class RangeController : public BasicControllerConstraint {
public:
    explicit RangeController(const ConstraintAngleBasedData& data)
        : BasicControllerConstraint(data)
    {}

    const RangeReal& getRange() const { return m_range; }
    void setRange(const RangeReal& range) { m_range = range; }
    // The bounds are neither sorted nor checked: setRange(2, 1) stores lower 2 and upper 1.
    void setRange(double lower, double upper) { m_range = RangeReal(lower, upper); }

private:
    RangeReal m_range{defaults::rangeLower, defaults::rangeUpper};
};

using RangeControllerRef = ref_ptr<RangeController>;

} // namespace kvo
