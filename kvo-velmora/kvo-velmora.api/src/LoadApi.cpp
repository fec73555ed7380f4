/*
 * Loads a model from a file or from source text and maps it into a KVO simulation. Both entry
 * points pass a loader to load, which builds the context, runs the loader and hands the scene to
 * mapToResult. One KvoCache is shared by the context and the mapper. The errors of both end up in
 * the Result and are printed before it is returned.
 */
#include "kvovelmora/KvoVelmoraApi.h"

#include "ApiContext.h"

#include "velmora/ErrorReporter.h"
#include "velmora/Log.h"
#include "velmora/VelmoraCoreApi.h"

#include <fmt/format.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

namespace kvovelmora {

namespace {

using velmora::Core::Api::VelmoraContext;

using ModelLoader = std::function<std::shared_ptr<velmora::Core::Object>(
    const std::optional<std::string>& modelName, VelmoraContext& context)>;

// The steps both loads share; `name` is the mapper's source id and the name the errors are
// printed for.
Result load(kvoSDK::Simulation* simulation, const std::string& bundlePaths,
            const OptParams& options, const std::string& name, const char* operation,
            const ModelLoader& loadModel)
{
    // Checked before the context exists, so a null simulation raises without any errors being
    // printed.
    if (simulation == nullptr) {
        throw std::runtime_error(fmt::format("{} needs a simulation to load into", operation));
    }
    const auto cache = std::make_shared<KvoCache>();
    const auto context = makeLoadContext(bundlePaths, options, cache);
    // An optional lets the Result be built inside the try and still be used after it.
    std::optional<Result> result;
    try {
        result.emplace(mapToResult(simulation, *context, loadModel(options.model_name(), *context),
                                   cache, name));
    } catch (...) {
        // What raises leaves the errors reported before it, which the caller would not see.
        print_errors(context->getErrors(), name);
        throw;
    }
    print_errors(result->errors(), name);
    return std::move(*result);
}

} // namespace

Result load_from_file(kvoSDK::Simulation* simulation, const std::string& file,
                      const std::string& bundle_paths, const OptParams& optional_parameters)
{
    return load(simulation, bundle_paths, optional_parameters, file, "load_from_file",
                [&file](const std::optional<std::string>& modelName, VelmoraContext& context) {
                    return velmora::Core::Api::loadModelFromFile(file, modelName, context);
                });
}

Result load_from_string(kvoSDK::Simulation* simulation, const std::string& source,
                        const std::string& bundle_paths, const OptParams& optional_parameters)
{
    // Source text has no path, so this placeholder serves as source id and as the name errors are
    // printed for.
    return load(simulation, bundle_paths, optional_parameters, "<unknown>", "load_from_string",
                [&source](const std::optional<std::string>& modelName, VelmoraContext& context) {
                    return velmora::Core::Api::loadModelFromString(source, modelName, context);
                });
}

Result mapToResult(kvoSDK::Simulation* simulation, VelmoraContext& context,
                   std::shared_ptr<velmora::Core::Object> scene, std::shared_ptr<KvoCache> cache,
                   const std::string& sourceId)
{
    if (!scene && !context.hasErrors()) {
        VELMORA_LOG_CRITICAL("Evaluation failed, but without any reported errors.");
    }
    const auto mapper = std::make_shared<VelmoraToKvoMapper>(
        simulation, sourceId, std::move(cache), std::make_shared<VelmoraMaterialManager>(),
        std::make_shared<velmora::ErrorReporter>());
    // With errors, even a scene that did load is replaced by an empty object. The mapping still
    // runs on it, and the Result carries that empty object as its scene instead of null.
    if (!scene || context.hasErrors()) {
        VELMORA_LOG_DEBUG("Errors found - no mapping to KVO will occur.");
        scene = std::make_shared<velmora::Core::Object>();
    }
    const kvoSDK::AssemblyRef assembly = mapper->mapObject(scene);
    velmora::Errors errors = context.getErrors();
    // Read after mapObject, so that errors reported during the mapping are included. The context's
    // come first: 2 there and 3 from the mapper give a Result with 5.
    const velmora::Errors& mapperErrors = mapper->getErrorReporter()->getErrors();
    errors.insert(errors.end(), mapperErrors.begin(), mapperErrors.end());
    return Result(assembly.get(), std::move(scene), std::move(errors), mapper);
}

} // namespace kvovelmora
