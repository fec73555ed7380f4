#pragma once

namespace kvoOSG {

class ExampleApplication;

// Where an application's frames go when a remote viewer is attached to it
// (ExampleApplication::setController).
class RemoteViewerController {
public:
    virtual ~RemoteViewerController() = default;

    // Called by ExampleApplication::pushFrameToRemoteViewer with the application whose scene
    // root holds the frame.
    virtual void pushFrame(ExampleApplication& app) = 0;
};

} // namespace kvoOSG
