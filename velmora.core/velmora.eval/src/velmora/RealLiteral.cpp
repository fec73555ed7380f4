#include "RealLiteral.h"

#include "velmora/NumberText.h"

#include <fmt/format.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <stdexcept>

namespace velmora::Core {

namespace {

// strtod in the "C" locale: unlike the exact reader it rounds an underflowing text to the
// nearest double instead of refusing it.
double readRounded(const std::string& text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return strtod_l(text.c_str(), nullptr, cLocale);
}

} // namespace

double readRealLiteral(const velmora::Token& token, const std::string& sourceId)
{
    try {
        return velmora::numberTextToDouble(token.text);
    } catch (const std::out_of_range&) {
        const double rounded = readRounded(token.text);
        if (std::isfinite(rounded)) {
            return rounded;
        }
        throw std::out_of_range(
            fmt::format("stod argument out of range: the Real literal {} at {}:{}:{} does not "
                        "fit in a double",
                        token.text, sourceId, token.line, token.column));
    }
}

} // namespace velmora::Core
