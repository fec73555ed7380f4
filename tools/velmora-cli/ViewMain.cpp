// velmora-view: what `velmora --view FILE` runs. Loads the model into a viewer application with
// its visuals and runs it in a window (auto-stepping on; 'e' switches it, '1' to '9' and 'N'
// reload the model from its file). Without a display: one line saying so, exit code 2. Its
// command line is velmora's.

#include "CommandLine.h"

#include "kvo/AutoInit.h"
#include "kvoOSG/AutoSteppingKey.h"
#include "kvoOSG/ExampleApplication.h"
#include "kvovelmora/KvoVelmoraApi.h"
#include "kvovelmora/KvoVelmoraErrorFormatter.h"
#include "kvovelmora/VisualEntryPoints.h"
#include "velmora/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

// Loads the model into the application's simulation with its visuals and the key; the load's
// errors go to standard error. std::runtime_error when it has errors.
void loadModel(kvoOSG::ExampleApplication& app, const velmora::cli::CommandLine& commandLine)
{
    // The loading API takes one folder at least: the model's own when none is given.
    std::string bundlePaths;
    for (const auto& path : commandLine.bundlePaths) {
        bundlePaths += (bundlePaths.empty() ? "" : ";") + path;
    }
    if (bundlePaths.empty()) {
        const auto folder = std::filesystem::path(commandLine.modelFile).parent_path();
        bundlePaths = folder.empty() ? "." : folder.string();
    }
    kvovelmora::OptParams parameters;
    if (commandLine.modelName) {
        parameters = parameters.with_model_name(*commandLine.modelName);
    }
    if (commandLine.uuidNamespace) {
        parameters = parameters.with_uuidv5(*commandLine.uuidNamespace);
    }
    const kvovelmora::Result result = kvovelmora::load_from_file(
        app.getSimulation(), commandLine.modelFile, bundlePaths, parameters);
    const auto errors = kvovelmora::get_error_strings(result.errors());
    for (std::size_t i = 0; i < errors.size() && i < commandLine.maxErrors; ++i) {
        std::cerr << errors[i] << '\n';
    }
    if (!errors.empty()) {
        throw std::runtime_error("nothing to view, as the model has errors");
    }
    app.getSimulation()->add(result.assembly().get());
    kvovelmora::addVisuals(result, app.getSceneRoot());
    app.getSimulation()->add(new kvoOSG::AutoSteppingKey(app), 50);
}

} // namespace

int main(int argc, char** argv)
{
    velmora::cli::CommandLine commandLine;
    try {
        commandLine = velmora::cli::parseCommandLine({argv + 1, argv + argc});
    } catch (const std::invalid_argument& e) {
        std::cerr << "velmora: " << e.what() << '\n';
        return 2;
    }
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::cerr << "velmora: --view needs a display to open a window on, and DISPLAY is not "
                     "set\n";
        return 2;
    }
    spdlog::set_default_logger(spdlog::stderr_color_mt("velmora"));
    try {
        velmora::log::setLevel(commandLine.logLevel);
    } catch (const std::runtime_error& e) {
        std::cerr << "velmora: --log-level " << e.what() << '\n';
        return 2;
    }

    kvo::AutoInit engine;
    kvoOSG::ExampleApplicationRef app = new kvoOSG::ExampleApplication();
    app->setSceneLoader([&commandLine](kvoOSG::ExampleApplication& application) {
        loadModel(application, commandLine);
    });
    try {
        app->reloadScene();
    } catch (const std::exception& e) {
        std::cerr << "velmora: " << e.what() << '\n';
        return 1;
    }
    try {
        return app->run();
    } catch (const std::runtime_error& e) {
        std::cerr << "velmora: " << e.what() << '\n';
        return 2;
    }
}
