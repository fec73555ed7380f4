#include "velmora/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <stdexcept>
#include <string>
#include <system_error>

namespace velmora {

namespace {

// Whether a well-formed decimal number that does not fit in a double is too large (rather than
// too close to zero). The text is read again in the "C" locale, which gives infinity for a
// value too large and zero for one too small.
bool overflows(std::string_view number)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const std::string text(number);
    return std::isinf(strtod_l(text.c_str(), nullptr, cLocale));
}

} // namespace

double numberTextToDouble(std::string_view text)
{
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::invalid_argument) {
        throw std::invalid_argument("invalid stod argument");
    }
    if (error == std::errc::result_out_of_range) {
        const std::string_view number(text.data(), static_cast<std::size_t>(end - text.data()));
        if (overflows(number)) {
            throw std::out_of_range("stod argument out of range");
        }
        // Too close to zero for even the smallest subnormal: the nearest double is zero.
        return number.front() == '-' ? -0.0 : 0.0;
    }
    return value;
}

IntegerText numberTextToInt64(std::string_view text)
{
    IntegerText result;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result.value);
    if (error == std::errc::invalid_argument) {
        result.status = IntegerText::Status::NoDigits;
    } else if (error == std::errc::result_out_of_range) {
        result.status = IntegerText::Status::OutOfRange;
        result.value = 0;
    } else {
        result.status = IntegerText::Status::Ok;
    }
    return result;
}

} // namespace velmora
