#pragma once

namespace kvo {

// The simulation time in seconds, as every step and frame callback receives it.
using TimeStamp = double;

} // namespace kvo
