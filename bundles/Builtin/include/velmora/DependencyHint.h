#pragma once

// What to tell someone whose bundle uses built-in types without depending on their bundles: a
// bundle configuration without `dependencies` sees none of the built-in bundles.

#include "velmora/Error.h"

#include <cstddef>
#include <optional>
#include <string>

namespace velmora::Core::Api {
class VelmoraContext;
}

namespace velmora {

struct DependencyHint {
    // The index of the error the hint follows.
    std::size_t afterError = 0;
    std::string text;
};

// When a type of a built-in bundle ("Physics3D.System") was not found in a file of a bundle whose
// configuration does not depend on that built-in bundle: the first such error, and one line
// naming the `dependencies` entries that bundle lacks (every built-in bundle whose types it
// missed, in the order first missed) and its configuration file. Nothing otherwise.
std::optional<DependencyHint> findDependencyHint(const Core::Api::VelmoraContext& context,
                                                 const Errors& errors);

} // namespace velmora
