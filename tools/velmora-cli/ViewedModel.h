#pragma once

// What `velmora --view` shows of a model, and the keys it answers.

#include "CommandLine.h"

#include "kvoOSG/ExampleApplication.h"

namespace velmora::cli {

// The key that hides and shows the collision geometries drawn for bodies.
inline constexpr int collisionGeometriesKey = 'c';

// Loads the model of the command line as velmora's engine modes do (makeToolContext) into the
// application's simulation and shows it under the application's scene root
// (kvovelmora::addViewerVisuals): the visuals the model declares, and the collision geometries
// of the bodies that show none. The simulation answers 'e' (auto-stepping off and on) and
// collisionGeometriesKey (those collision geometries hidden and shown again); its steps are the
// command line's physics backend's (makePhysicsBackend). The load's errors,
// then those of the visuals, go to standard error as velmora prints them (printErrors).
// std::runtime_error when the load reported errors, and nothing is shown then; what the load
// raises passes to the caller, after the errors reported before it.
void loadViewedModel(kvoOSG::ExampleApplication& app, const CommandLine& commandLine);

// A viewer application whose scene loader is loadViewedModel on the command line, which must
// outlive it, with the model loaded; what the first load raises passes to the caller.
kvoOSG::ExampleApplicationRef makeModelViewer(const CommandLine& commandLine);

} // namespace velmora::cli
