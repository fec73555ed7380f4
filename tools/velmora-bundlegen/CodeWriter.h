#pragma once

// The C++ text of a bundle: one header per class and trait interface, the bundle's forward
// header (classes and operator implementations) and main header, one source per model file
// and the registration source with the native glue.

#include "BundleModel.h"

#include <map>
#include <string>
#include <vector>

namespace velmora::BundleGen {

// Paths relative to the output directory, mapped to their text. `modelFiles` are the bundle's
// model files relative to its model directory; each gets a source, also when it declares no
// class.
std::map<std::string, std::string> writeBundle(BundleModel& model,
                                               const std::vector<std::string>& modelFiles);

} // namespace velmora::BundleGen
