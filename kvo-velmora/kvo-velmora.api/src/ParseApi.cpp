/*
 * Two entry points that turn text into a model. One runs a single plug-in and prints the document
 * it yields back as text; the other loads a model from a string in a context made from the bundle
 * paths and returns the root together with the errors that context holds.
 */
#include "kvovelmora/KvoVelmoraApi.h"

#include "ApiContext.h"

#include "velmora/Document.h"
#include "velmora/ErrorReporter.h"
#include "velmora/Import.h"
#include "velmora/Log.h"
#include "velmora/NodeToStringVisitor.h"
#include "velmora/ReadFile.h"
#include "velmora/VelmoraCoreApi.h"

#include <optional>
#include <stdexcept>

namespace kvovelmora {

std::string parseWithPlugin(const std::shared_ptr<velmora::Plugin>& plugin, const std::string& key)
{
    if (!plugin) {
        throw std::runtime_error("parseWithPlugin needs a plug-in to parse with");
    }
    // The plug-in decides what the key means: a path whose contents are read here, or text handed
    // over as it is.
    const std::string input = plugin->wantsFileContents() ? velmora::readFile(key) : key;
    const auto import =
        velmora::Import::create(velmora::Token::stringLiteral("\"" + key + "\""), {}, {});
    // Errors reported while parsing end with this local reporter, so a caller learns of a parse
    // without a document only by the empty string.
    velmora::ErrorReporter dropped;
    const velmora::DocPtr document = plugin->parse(input, import, dropped);
    if (!document) {
        return "";
    }
    velmora::NodeToStringVisitor printer;
    document->accept(printer);
    return printer.getText();
}

std::pair<std::shared_ptr<velmora::Core::Object>, velmora::Errors>
parse_and_evaluate_string(const std::string& bundle_paths, const std::string& source,
                          const std::string& modelname)
{
    VELMORA_LOG_INFO("Loading model tree from string");
    const auto context = makeContext(bundle_paths);
    const std::optional<std::string> modelName =
        modelname.empty() ? std::nullopt : std::optional<std::string>(modelname);
    auto root = velmora::Core::Api::loadModelFromString(source, modelName, *context);
    return {std::move(root), context->getErrors()};
}

} // namespace kvovelmora
