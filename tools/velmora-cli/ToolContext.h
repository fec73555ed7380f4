#pragma once

// The language context a run of the velmora programs loads in, and how they print its errors.

#include "CommandLine.h"

#include "kvovelmora/KvoCache.h"
#include "velmora/Error.h"
#include "velmora/VelmoraContext.h"

#include <cstddef>
#include <memory>

namespace velmora::cli {

// A context on the command line's bundle paths and uuid namespace, with the built-in bundles and
// the URDF plug-in, and for a model to be mapped into the engine (`engine`) the engine-file
// plug-in on `cache` (which may be null) too.
std::unique_ptr<Core::Api::VelmoraContext>
makeToolContext(const CommandLine& commandLine, bool engine,
                std::shared_ptr<kvovelmora::KvoCache> cache = nullptr);

// The errors to standard error, at most `maxErrors` of them, then one line with the count of
// those left out. The engine side's formatter knows the mapper's errors too. A type of a
// built-in bundle not found in a bundle that does not depend on it gets one hint line after the
// first such error.
void printErrors(const Core::Api::VelmoraContext& context, const Errors& errors,
                 std::size_t maxErrors);

} // namespace velmora::cli
