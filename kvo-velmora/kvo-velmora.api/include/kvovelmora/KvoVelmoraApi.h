#pragma once

// The loading API: every load of a model from a caller passes through here. A load builds its
// own language context with the built-in bundles and the file-format plug-ins, evaluates the
// model, maps the tree into the caller's simulation with a new mapper, prints the errors and
// returns a Result; nothing is shared between loads. Errors of the model are collected and
// printed, never raised; a missing bundle path raises, and so does what the language side or
// the mapper raise (a native's runtime error), unchanged, after the errors reported so far are
// printed. Beside it: parsing through a plug-in, evaluation without mapping, JSON text of an
// evaluated model, and the log level.

#include <string>
#include <vector>

namespace kvovelmora {

// The canonical form of each ";"-separated piece, in order; an empty text is one empty piece.
// Raises std::runtime_error("No such file or directory \"<piece>\" ") for the first piece that
// does not exist.
std::vector<std::string> split_bundle_paths(const std::string& bundle_paths);

} // namespace kvovelmora
