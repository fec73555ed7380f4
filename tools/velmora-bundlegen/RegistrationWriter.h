#pragma once

// The registration source of a bundle: its factories, the glue of every native, which converts
// the arguments and calls the implementation, and registerBundle.

#include "BundleModel.h"

#include <string>

namespace velmora::BundleGen {

std::string registrationSource(BundleModel& model);

} // namespace velmora::BundleGen
