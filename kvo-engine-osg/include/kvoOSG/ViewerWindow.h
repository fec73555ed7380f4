#pragma once

// A window over a viewer application's scene: the scene graph's viewer on the application's
// scene root, lit by a light at the camera, seen through a trackball camera, whose key presses
// and releases go to the application's keyboard (ExampleApplication::keyboard). The camera's
// home, where it starts and where the space bar takes it back, looks at the centre of what the
// scene shows when the window opens, from the front (-y), somewhat from above and from the side
// (+x), far enough for the sphere around the scene's bounding box, a tenth wider, to fill the
// narrower angle of the view. Each frame of the window runs one frame of the application, then
// draws. Escape, or closing the window, ends it.

#include <osg/ref_ptr>
#include <osgViewer/Viewer>

namespace kvoOSG {

class ExampleApplication;

class ViewerWindow {
public:
    // Opens a window of the size given on the display of $DISPLAY. std::runtime_error when no
    // window can be opened there (no display, say).
    explicit ViewerWindow(ExampleApplication& app, int width = 800, int height = 600);
    ~ViewerWindow();
    ViewerWindow(const ViewerWindow&) = delete;
    ViewerWindow& operator=(const ViewerWindow&) = delete;

    // True once the window was closed or the application was asked to stop.
    bool done() const;
    // One frame of the application, then the window's events and one drawn frame.
    void frame();

    // The viewer, for what a caller adds to it (a callback that reads the drawn picture, say);
    // its event queue takes key events as the window does.
    osgViewer::Viewer& getViewer() { return *m_viewer; }

private:
    ExampleApplication& m_app;
    osg::ref_ptr<osgViewer::Viewer> m_viewer;
};

} // namespace kvoOSG
