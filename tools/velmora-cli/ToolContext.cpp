/*
 * Builds the language context a model is loaded in, and prints the errors of such a load to
 * standard error. Callers pass the same context to both steps, as the dependency hint is worked
 * out from the context and its errors together.
 */
#include "ToolContext.h"

#include "kvovelmora/KvoVelmoraApi.h"
#include "kvovelmora/KvoVelmoraErrorFormatter.h"
#include "velmora/BuiltinBundles.h"
#include "velmora/DependencyHint.h"
#include "velmora/Plugins/Urdf/UrdfPlugin.h"

#include <algorithm>
#include <iostream>
#include <utility>

namespace velmora::cli {

std::unique_ptr<Core::Api::VelmoraContext>
makeToolContext(const CommandLine& commandLine, bool engine,
                std::shared_ptr<kvovelmora::KvoCache> cache)
{
    auto context = std::make_unique<Core::Api::VelmoraContext>(commandLine.bundlePaths);
    registerBuiltinBundles(*context);
    if (engine)
        kvovelmora::register_plugins(*context, std::move(cache));
    else
        Plugins::Urdf::registerUrdfPlugin(*context);
    if (commandLine.uuidNamespace)
        context->setUuidv5Namespace(*commandLine.uuidNamespace);
    return context;
}

void printErrors(const Core::Api::VelmoraContext& context, const Errors& errors,
                 std::size_t maxErrors)
{
    kvovelmora::KvoVelmoraErrorFormatter formatter;
    const auto hint = findDependencyHint(context, errors);
    const std::size_t shown = std::min(errors.size(), maxErrors);
    for (std::size_t i = 0; i < shown; ++i) {
        std::cerr << formatter.format(*errors[i]) << '\n';
        // The hint names its error by index, so it is dropped when that error is past the limit:
        // with maxErrors 2, a hint after index 2 is not printed.
        if (hint && hint->afterError == i)
            std::cerr << "velmora: hint: " << hint->text << '\n';
    }
    if (shown < errors.size())
        std::cerr << "velmora: " << errors.size() - shown << " more errors not shown\n";
}

} // namespace velmora::cli
