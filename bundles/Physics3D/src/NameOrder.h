#pragma once

#include <string_view>

namespace velmora::Physics3D {

// The order of member names in the reference-body choice: byte by byte as signed 8-bit values
// (a byte of 0x80 or above sorts before every ASCII character), a prefix before the longer name.
bool nameSortsBefore(std::string_view left, std::string_view right);

} // namespace velmora::Physics3D
