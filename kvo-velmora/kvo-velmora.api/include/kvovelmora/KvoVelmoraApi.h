#pragma once

// The loading API: every load of a model from a caller passes through here. A load builds its
// own language context with the built-in bundles and the file-format plug-ins, evaluates the
// model, maps the tree into the caller's simulation with a new mapper, prints the errors and
// returns a Result; nothing is shared between loads. Errors of the model are collected and
// printed, never raised; a missing bundle path raises, and so does what the language side or
// the mapper raise (a native's runtime error), unchanged, after the errors reported so far are
// printed. Beside it: parsing through a plug-in, evaluation without mapping, JSON text of an
// evaluated model, and the log level.

#include "kvovelmora/KvoCache.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora::Core::Api {
class VelmoraContext;
}

namespace kvovelmora {

// The built-in bundles, in their fixed order, with their model directories appended to the
// context's bundle paths.
void register_bundles(velmora::Core::Api::VelmoraContext& context);
void register_urdf_plugin(velmora::Core::Api::VelmoraContext& context);
// The URDF plug-in and an engine-file plug-in holding `cache` (which may be null). An extension
// already taken keeps its first plug-in.
void register_plugins(velmora::Core::Api::VelmoraContext& context,
                      std::shared_ptr<KvoCache> cache = nullptr);

// The canonical form of each ";"-separated piece, in order; an empty text is one empty piece.
// Raises std::runtime_error("No such file or directory \"<piece>\" ") for the first piece that
// does not exist.
std::vector<std::string> split_bundle_paths(const std::string& bundle_paths);

} // namespace kvovelmora
