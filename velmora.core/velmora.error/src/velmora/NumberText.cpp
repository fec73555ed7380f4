#include "velmora/NumberText.h"

#include <charconv>
#include <stdexcept>
#include <system_error>

namespace velmora {

double numberTextToDouble(std::string_view text)
{
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::invalid_argument) {
        throw std::invalid_argument("invalid stod argument");
    }
    if (error == std::errc::result_out_of_range) {
        throw std::out_of_range("stod argument out of range");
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
