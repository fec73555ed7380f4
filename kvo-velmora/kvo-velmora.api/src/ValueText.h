#pragma once

// A model's number as an error names it: "name = value".

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <string>

namespace kvovelmora {

// Every NaN reads "nan", whatever its sign bit (the difference of two infinities has it set).
inline std::string valueText(const std::string& name, double value)
{
    return fmt::format("{} = {}", name,
                       std::isnan(value) ? std::numeric_limits<double>::quiet_NaN() : value);
}

} // namespace kvovelmora
