/*
 * Loads a model into a viewer application's simulation and scene, with the keys that act on it.
 * makeModelViewer installs loadViewedModel as the scene loader, then starts the first load through
 * reloadScene. Each run of the loader makes its own cache, context and physics backend and reads
 * the model file again.
 */
#include "ViewedModel.h"

#include "SimulationRun.h"
#include "ToolContext.h"

#include "kvoOSG/AutoSteppingKey.h"
#include "kvoOSG/VisibilityKey.h"
#include "kvovelmora/KvoVelmoraApi.h"
#include "kvovelmora/VisualEntryPoints.h"
#include "velmora/VelmoraCoreApi.h"

#include <memory>
#include <optional>
#include <stdexcept>

namespace velmora::cli {
namespace {

// The priority of the viewer's keys among the simulation's listeners.
constexpr int keyPriority = 50;

} // namespace

void loadViewedModel(kvoOSG::ExampleApplication& app, const CommandLine& commandLine)
{
    // The plug-ins registered on the context and the mapping below are given this same cache.
    const auto cache = std::make_shared<kvovelmora::KvoCache>();
    const auto context = makeToolContext(commandLine, true, cache);
    app.getSimulation()->setPhysicsBackend(makePhysicsBackend(commandLine));
    // Filled inside the try and read after it, so it starts out empty.
    std::optional<kvovelmora::Result> result;
    try {
        result.emplace(kvovelmora::mapToResult(
            app.getSimulation(), *context,
            Core::Api::loadModelFromFile(commandLine.modelFile, commandLine.modelName, *context),
            cache, commandLine.modelFile));
    } catch (...) {
        // What raises leaves the errors reported before it.
        printErrors(*context, context->getErrors(), commandLine.maxErrors);
        throw;
    }
    printErrors(*context, result->errors(), commandLine.maxErrors);
    // The assembly, the visuals and the keys are added only past this check, so a model with
    // errors leaves none of them in the application.
    if (!result->errors().empty()) {
        throw std::runtime_error("nothing to view, as the model has errors");
    }
    app.getSimulation()->add(result->assembly().get());
    auto visuals = kvovelmora::addViewerVisuals(*result, app.getSceneRoot());
    printErrors(*context, visuals.errors, commandLine.maxErrors);
    app.getSimulation()->add(new kvoOSG::AutoSteppingKey(app), keyPriority);
    app.getSimulation()->add(
        new kvoOSG::VisibilityKey(collisionGeometriesKey, std::move(visuals.collisionGeometries)),
        keyPriority);
}

kvoOSG::ExampleApplicationRef makeModelViewer(const CommandLine& commandLine)
{
    kvoOSG::ExampleApplicationRef app = new kvoOSG::ExampleApplication();
    app->setSceneLoader([&commandLine](kvoOSG::ExampleApplication& application) {
        loadViewedModel(application, commandLine);
    });
    app->reloadScene();
    return app;
}

} // namespace velmora::cli
