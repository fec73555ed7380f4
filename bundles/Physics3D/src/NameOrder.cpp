/*
 * Compares names through an explicit signed cast, because the signedness of plain char differs
 * between platforms.
 */
#include "NameOrder.h"

#include <algorithm>

namespace velmora::Physics3D {

bool nameSortsBefore(std::string_view left, std::string_view right)
{
    return std::lexicographical_compare(
        left.begin(), left.end(), right.begin(), right.end(),
        [](char a, char b) { return static_cast<signed char>(a) < static_cast<signed char>(b); });
}

} // namespace velmora::Physics3D
