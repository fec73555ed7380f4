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
#include "kvovelmora/OptParams.h"
#include "kvovelmora/Result.h"

#include "kvoSDK/Simulation.h"
#include "velmora/Error.h"
#include "velmora/Object.h"
#include "velmora/Plugin.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora::Core::Api {
class VelmoraContext;
}

namespace kvovelmora {

// The version of the built-in bundles; model files written for another one may need migrating.
inline constexpr const char* supportedBundleVersion = "0.16.8";

// Loads the model of `file` (OptParams::model_name, else the last model of the file) with the
// bundle directories of `bundle_paths` (";"-separated) and maps it into the simulation.
// Raises std::runtime_error for a null simulation and for a missing bundle path, before
// anything is loaded.
Result load_from_file(kvoSDK::Simulation* simulation, const std::string& file,
                      const std::string& bundle_paths,
                      const OptParams& optional_parameters = OptParams());
// The same for model text, printed under the name "<unknown>", which is also the mapper's source
// id (errors at a place in the text carry its document's, "<no file>").
Result load_from_string(kvoSDK::Simulation* simulation, const std::string& source,
                        const std::string& bundle_paths,
                        const OptParams& optional_parameters = OptParams());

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

// Maps the evaluated tree into the simulation with a new mapper, unless the tree is empty or
// the context has errors: then an empty object is mapped, so the assembly holds only the power
// line. The errors are the context's, then the mapper's.
Result mapToResult(kvoSDK::Simulation* simulation, velmora::Core::Api::VelmoraContext& context,
                   std::shared_ptr<velmora::Core::Object> scene, std::shared_ptr<KvoCache> cache,
                   const std::string& sourceId);

// Prints each error on a line of its own in bold red to standard output, then, when the errors
// suggest model files of an older bundle version, the hint to migrate `name` in bold.
void print_errors(const velmora::Errors& errors, const std::string& name);
// The bundle version the first unsatisfied dependency on a built-in bundle asked for, when it
// is another than `current_version`; else empty.
std::string check_if_migrate_hint_is_justified(const std::string& current_version,
                                               const velmora::Errors& errors);
// Each error as the engine side's formatter writes it, in list order.
std::vector<std::string> get_error_strings(const velmora::Errors& errors);

// The model text of the document the plug-in makes of the file `key` (its text, or the path
// itself when the plug-in takes paths); the plug-in's errors are dropped. Raises
// std::runtime_error for a null plug-in; empty when the plug-in makes no document.
std::string parseWithPlugin(const std::shared_ptr<velmora::Plugin>& plugin, const std::string& key);
// Evaluates model text (the model `modelname`, else the last) without mapping or printing it.
std::pair<std::shared_ptr<velmora::Core::Object>, velmora::Errors>
parse_and_evaluate_string(const std::string& bundle_paths, const std::string& source,
                          const std::string& modelname);
// JSON text of the evaluated model of `path`: the root's uuid, then every object under its
// uuid, in the order first reached from the root, then the const instances. "{}" when the
// model has errors (they are printed) or gives no root.
std::string serialize_file(const std::string& path, const std::string& bundle_paths,
                           const OptParams& optional_parameters = OptParams());
// "trace", "debug", "info", "warn", "error", "critical" or "off", for every logger; any other
// name raises std::runtime_error("<name> is not a valid loglevel").
void set_log_level(const std::string& log_level_name);

} // namespace kvovelmora
