/*
 * Loads a model file and writes its objects as one JSON text: the root's uuid under "uuid", then
 * the JSON of each object in the context, keyed by its own uuid. A failed load gives "{}".
 */
#include "kvovelmora/KvoVelmoraApi.h"

#include "ApiContext.h"

#include "velmora/Log.h"
#include "velmora/VelmoraCoreApi.h"

namespace kvovelmora {

std::string serialize_file(const std::string& path, const std::string& bundle_paths,
                           const OptParams& optional_parameters)
{
    // Each call makes its own cache, so this one holds nothing from an earlier call.
    const auto context =
        makeLoadContext(bundle_paths, optional_parameters, std::make_shared<KvoCache>());
    const auto root =
        velmora::Core::Api::loadModelFromFile(path, optional_parameters.model_name(), *context);
    if (context->hasErrors()) {
        print_errors(context->getErrors(), path);
        return "{}";
    }
    // The root is dereferenced below, so a load that gives none must end here even when no error
    // was recorded.
    if (!root) {
        VELMORA_LOG_CRITICAL("Evaluation failed, but without any reported errors.");
        return "{}";
    }
    std::string text = "{\n\"uuid\":\"" + root->getUuid() + "\",\n";
    const auto objects = context->getAllObjects();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (i > 0) {
            text += ",\n";
        }
        text += "\"" + objects[i]->getUuid() + "\":" + objects[i]->toJson(false);
    }
    return text + "\n}";
}

} // namespace kvovelmora
