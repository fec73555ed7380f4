/*
 * Opens a window on an application's scene and runs the application's main loop in it. The
 * constructor needs a display and a filled scene root, since the camera's home is computed from
 * what the scene holds at that moment. Each pass of the loop lets the application do its frame and
 * then draws. Key events travel the other way, from the viewer through KeyForwarder to the
 * application. The loop ends when either the viewer or the application asks for it.
 */
#include "kvoOSG/ViewerWindow.h"

#include "kvoOSG/ExampleApplication.h"
#include "velmora/Log.h"

#include <osg/ComputeBoundsVisitor>
#include <osg/GraphicsContext>
#include <osgGA/GUIEventHandler>
#include <osgGA/TrackballManipulator>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

namespace kvoOSG {
namespace {

// Hands the window's key presses and releases to the application; a key the application handled
// goes no further.
class KeyForwarder : public osgGA::GUIEventHandler {
public:
    explicit KeyForwarder(ExampleApplication& app)
        : m_app(app)
    {}

    bool handle(const osgGA::GUIEventAdapter& event, osgGA::GUIActionAdapter&) override
    {
        const auto type = event.getEventType();
        if (type != osgGA::GUIEventAdapter::KEYDOWN && type != osgGA::GUIEventAdapter::KEYUP) {
            // False leaves mouse and other events to the remaining handlers, such as the camera
            // manipulator.
            return false;
        }
        // An exception from a key handler is logged here and does not reach the viewer's event
        // loop. The key then counts as handled.
        try {
            return m_app.keyboard(event.getKey(), event.getModKeyMask(), event.getX(), event.getY(),
                                  type == osgGA::GUIEventAdapter::KEYDOWN);
        } catch (const std::exception& error) {
            VELMORA_LOG_ERROR("Key {} failed: {}", event.getKey(), error.what());
        } catch (...) {
            VELMORA_LOG_ERROR("Key {} failed with an unknown exception", event.getKey());
        }
        return true;
    }

private:
    ExampleApplication& m_app;
};

// The home of a camera with the vertical angle of view given (degrees) over a scene.
osg::ref_ptr<osgGA::TrackballManipulator> homedTrackball(osg::Node& scene, double fovy,
                                                         double aspect)
{
    osg::ref_ptr<osgGA::TrackballManipulator> trackball = new osgGA::TrackballManipulator();
    osg::ComputeBoundsVisitor bounds;
    scene.accept(bounds);
    const osg::BoundingBox& box = bounds.getBoundingBox();
    // An empty scene has no valid bounds to aim at, so the trackball is returned without a home of
    // its own.
    if (!box.valid()) {
        return trackball;
    }
    constexpr double margin = 1.1;
    constexpr double smallestRadius = 1e-3;
    const double halfHeight = osg::DegreesToRadians(fovy) / 2.0;
    const double halfWidth = std::atan(std::tan(halfHeight) * aspect);
    // A sphere of radius r just fits a cone of half angle a at distance r / sin(a), and the
    // narrower of the two half angles decides. With 30 degrees and an aspect of 2 they are 15 and
    // about 28.2 degrees, so radius 1 gives 1.1 / sin(15°), about 4.25. The smallest radius keeps
    // the camera off a scene that is a single point.
    const double distance = std::max(static_cast<double>(box.radius()), smallestRadius) * margin /
                            std::sin(std::min(halfHeight, halfWidth));
    osg::Vec3d direction(0.3, -1.0, 0.45);
    direction.normalize();
    const osg::Vec3d centre = box.center();
    trackball->setHomePosition(centre + direction * distance, centre, osg::Z_AXIS);
    return trackball;
}

} // namespace

ViewerWindow::ViewerWindow(ExampleApplication& app, int width, int height)
    : m_app(app)
    , m_viewer(new osgViewer::Viewer())
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        throw std::runtime_error("No display to open a window on (DISPLAY is not set)");
    }
    osg::ref_ptr<osg::GraphicsContext::Traits> traits = new osg::GraphicsContext::Traits();
    traits->readDISPLAY();
    traits->x = 50;
    traits->y = 50;
    traits->width = width;
    traits->height = height;
    traits->windowDecoration = true;
    traits->doubleBuffer = true;
    traits->windowName = "velmora";
    osg::ref_ptr<osg::GraphicsContext> context =
        osg::GraphicsContext::createGraphicsContext(traits.get());
    if (!context || !context->valid()) {
        throw std::runtime_error(std::string("No window can be opened on display ") + display);
    }
    // With one thread, drawing finishes inside the viewer's frame call, so the application never
    // changes the scene while it is being drawn.
    m_viewer->setThreadingModel(osgViewer::Viewer::SingleThreaded);
    constexpr double fovy = 30.0;
    // The cast prevents integer division, which would turn 800 / 600 into 1.
    const double aspect = static_cast<double>(width) / height;
    osg::Camera* camera = m_viewer->getCamera();
    camera->setGraphicsContext(context.get());
    camera->setViewport(0, 0, width, height);
    camera->setProjectionMatrixAsPerspective(fovy, aspect, 0.1, 1000.0);
    // The light moves with the camera, shining from a little above it, so that what faces up
    // is lit as well as what faces the camera.
    m_viewer->setLightingMode(osg::View::HEADLIGHT);
    // A last component of 0 makes this a direction and not a place, so the light's distance does
    // not matter.
    m_viewer->getLight()->setPosition(osg::Vec4(0.0f, 0.5f, 1.0f, 0.0f));
    m_viewer->setSceneData(app.getSceneRoot());
    m_viewer->setCameraManipulator(homedTrackball(*app.getSceneRoot(), fovy, aspect));
    m_viewer->addEventHandler(new KeyForwarder(app));
    m_viewer->realize();
    // realize reports no failure by itself, so the result is asked for here.
    if (!m_viewer->isRealized()) {
        throw std::runtime_error(std::string("No window can be opened on display ") + display);
    }
}

ViewerWindow::~ViewerWindow() = default;

bool ViewerWindow::done() const
{
    return m_viewer->done() || m_app.stopRequested();
}

void ViewerWindow::frame()
{
    // The application goes first so that the picture shows the state it has just produced.
    m_app.frame();
    m_viewer->frame();
}

std::int32_t ExampleApplication::run()
{
    ViewerWindow window(*this);
    while (!window.done()) {
        window.frame();
    }
    return m_stopCode;
}

} // namespace kvoOSG
