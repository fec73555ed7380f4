#pragma once

#include <cstdint>
#include <string_view>

namespace velmora {

// Conversions of the text of Number tokens. Both read the longest prefix that forms a number
// and never depend on the process locale ("2.5" is always two and a half).

// Reads a double. Throws std::invalid_argument ("invalid stod argument") when no number can
// be read and std::out_of_range ("stod argument out of range") when the value is too large for
// a double. A value too small for a double gives the nearest one: a subnormal, or zero.
double numberTextToDouble(std::string_view text);

// Reads a signed 64-bit integer in base 10; a fraction or exponent part is ignored.
struct IntegerText {
    enum class Status { Ok, NoDigits, OutOfRange };
    Status status = Status::NoDigits;
    std::int64_t value = 0;
};
IntegerText numberTextToInt64(std::string_view text);

} // namespace velmora
