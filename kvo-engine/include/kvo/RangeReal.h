#pragma once

namespace kvo {

// A closed interval of reals; kept as given, so lower may exceed upper.
struct RangeReal {
    double lower = 0.0;
    double upper = 0.0;

    RangeReal() = default;
    RangeReal(double lower_, double upper_)
        : lower(lower_)
        , upper(upper_)
    {}

    bool operator==(const RangeReal&) const = default;
};

} // namespace kvo
