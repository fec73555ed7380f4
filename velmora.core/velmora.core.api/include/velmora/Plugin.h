#pragma once

// velmora::Plugin: turns an imported file of another format into a document. A context keeps
// one plug-in per file extension; the first plug-in registered for an extension keeps it.

#include "velmora/Node.h"
#include "velmora/Object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class ErrorReporter;

// The longest name a plug-in takes from an imported file into the model it makes, in bytes: a
// name is held, copied and compared in every path of the model below it, so a file with a longer
// one is refused.
inline constexpr std::size_t maxImportedNameBytes = 1024;

class Plugin {
public:
    // A new document made from the file's text or path (see wantsFileContents), or an empty
    // pointer when none could be made. Problems in the file go to `reporter`.
    virtual DocPtr parse(const std::string& input, ImportPtr import, ErrorReporter& reporter) = 0;
    // The extensions served, each with its leading dot (".urdf").
    virtual std::vector<std::string> getExtensions() = 0;
    // Digits after the decimal point of every number the plug-in writes into model text.
    virtual void setPrecision(std::int32_t precision) = 0;
    // True when parse expects the file's whole text, false when it expects the path.
    virtual bool wantsFileContents() = 0;
    // Called when a load has initialised every object of the model, so that the plug-in can
    // tell what its documents left open; it may log and reports no error. By default nothing.
    virtual void checkInitialised(const Core::ObjectSet& objects);
    virtual ~Plugin() = default;
};

} // namespace velmora

namespace velmora::Core::Api {

class VelmoraContext;

// Enters the plug-in in the context under each of its extensions.
void registerPlugin(std::shared_ptr<Plugin> plugin, VelmoraContext& context);

} // namespace velmora::Core::Api
