// velmora-view: what `velmora --view FILE` runs. Loads the model into a viewer application with
// what it shows and runs it in a window (auto-stepping on; 'e' switches it, 'c' hides and shows
// the collision geometries drawn for bodies, '1' to '9' and 'N' reload the model from its file).
// Its log lines, the scene graph's among them, go to standard error as velmora's do. Without a
// display: one line saying so, exit code 2; a step the engine refuses ends it with exit code 1.
// Its command line is velmora's.

#include "CommandLine.h"
#include "ToolLog.h"
#include "ViewedModel.h"

#include "kvo/AutoInit.h"
#include "kvoOSG/ExampleApplication.h"
#include "kvoOSG/NotifyToLog.h"
#include "kvoSDK/PhysicsBackend.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <stdexcept>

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
    try {
        velmora::cli::useToolLog(commandLine.logLevel);
    } catch (const std::runtime_error& e) {
        std::cerr << "velmora: --log-level " << e.what() << '\n';
        return 2;
    }
    kvoOSG::logSceneGraphNotifications();

    kvo::AutoInit engine;
    kvoOSG::ExampleApplicationRef app;
    try {
        app = velmora::cli::makeModelViewer(commandLine);
    } catch (const std::exception& e) {
        std::cerr << "velmora: " << e.what() << '\n';
        return 1;
    }
    try {
        return app->run();
    } catch (const kvoSDK::StepError& e) {
        // A step the engine refused ends the run as a failed one, as in --simulate.
        std::cerr << "velmora: " << e.what() << '\n';
        return 1;
    } catch (const std::runtime_error& e) {
        std::cerr << "velmora: " << e.what() << '\n';
        return 2;
    }
}
