/*
 * Makes JSON values from doubles, including those for which JSON has no literal.
 */
#include "SceneDocument.h"

#include <cmath>

namespace kvoIO::scene {

Json number(double value, bool text)
{
    if (!text || std::isfinite(value)) {
        return value;
    }
    // Tested before the sign: NaN compares false with 0.0 and would come out as "inf".
    if (std::isnan(value)) {
        return "nan";
    }
    return value < 0.0 ? "-inf" : "inf";
}

} // namespace kvoIO::scene
