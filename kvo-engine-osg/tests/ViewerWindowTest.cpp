// The application's window, under a display (the CTest case runs these under xvfb-run; without a
// display they are skipped): a key put into the window's event queue reaches the application's
// keys, the window shows the scene, and run() ends at a stop request.

#include "kvoOSG/ViewerWindow.h"
#include "kvoCollide/Box.h"
#include "kvoCollide/Sphere.h"
#include "kvoOSG/AutoSteppingKey.h"
#include "kvoOSG/ExampleApplication.h"
#include "kvoOSG/Visual.h"

#include <gtest/gtest.h>

#include <osg/Camera>
#include <osg/ComputeBoundsVisitor>
#include <osg/Image>
#include <osgGA/EventQueue>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace kvoOSG {
namespace {

// Reads the drawn picture once the camera has drawn.
class PictureReader : public osg::Camera::DrawCallback {
public:
    PictureReader(osg::Image* image, int width, int height)
        : m_image(image)
        , m_width(width)
        , m_height(height)
    {}
    void operator()(osg::RenderInfo&) const override
    {
        // Runs in the draw with the context current. The image allocates its own storage here, so
        // its data stays null until a frame has been drawn.
        m_image->readPixels(0, 0, m_width, m_height, GL_RGB, GL_UNSIGNED_BYTE);
    }

private:
    osg::ref_ptr<osg::Image> m_image;
    int m_width;
    int m_height;
};

// The pixels of a picture that differ from its first pixel.
int pixelsUnlikeTheFirst(const osg::Image& image)
{
    // The picture is read from (0, 0), so this is the lower left corner. It stands for the
    // background as long as nothing is drawn there.
    const unsigned char* first = image.data(0, 0);
    int count = 0;
    for (int y = 0; y < image.t(); ++y) {
        for (int x = 0; x < image.s(); ++x) {
            const unsigned char* rgb = image.data(x, y);
            // Adds 0 or 1 per pixel, so a pixel that differs in several channels still counts
            // once.
            count += rgb[0] != first[0] || rgb[1] != first[1] || rgb[2] != first[2];
        }
    }
    return count;
}

class ViewerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp() before the scene is loaded, and the test body is then not
        // run.
        if (!std::getenv("DISPLAY")) {
            GTEST_SKIP() << "no display";
        }
        app->setSceneLoader([](ExampleApplication& application) {
            kvo::RigidBodyRef ball = new kvo::RigidBody("ball");
            ball->add(
                new kvoCollide::Geometry(kvoCollide::ShapeRef(new kvoCollide::Sphere(0.5)).get()),
                false);
            ball->setMotionControl(kvo::RigidBody::STATIC);
            kvoSDK::AssemblyRef scene = new kvoSDK::Assembly();
            scene->add(ball.get());
            application.getSimulation()->add(scene.get());
            application.getSimulation()->add(new AutoSteppingKey(application), 99);
            createVisual(ball.get(), application.getSceneRoot());
        });
        app->reloadScene();
    }

    // Made before SetUp() runs, and anew for each test, so no key state or scene carries over from
    // one test to the next.
    ExampleApplicationRef app = new ExampleApplication();
};

TEST_F(ViewerWindowTest, AKeyOfTheWindowReachesTheApplicationAndTheSceneIsDrawn)
{
    constexpr int width = 160;
    constexpr int height = 120;
    ViewerWindow window(*app, width, height);
    osg::ref_ptr<osg::Image> picture = new osg::Image();
    window.getViewer().getCamera()->setFinalDrawCallback(
        new PictureReader(picture.get(), width, height));

    // Queued events take effect only in the next frame(). One press turns auto stepping off; if
    // the release switched it too, the two would cancel out and the check below would fail.
    window.getViewer().getEventQueue()->keyPress('e');
    window.getViewer().getEventQueue()->keyRelease('e');
    window.frame();
    EXPECT_FALSE(app->getAutoStepping());
    window.getViewer().getEventQueue()->keyPress('e');
    window.frame();
    EXPECT_TRUE(app->getAutoStepping());

    // Stops the test here if the callback never ran, since the pixel count reads the data. The
    // threshold is 160 * 120 / 50 = 384 of 19200 pixels.
    ASSERT_NE(picture->data(), nullptr);
    // The ball fills a good part of the picture.
    EXPECT_GT(pixelsUnlikeTheFirst(*picture), width * height / 50);
    EXPECT_FALSE(window.done());
}

// The pixels the scene's bounding box covers in the window's first frame.
osg::BoundingBox drawnBounds(ExampleApplication& app, int width, int height)
{
    ViewerWindow window(app, width, height);
    // The camera's matrices are read only after a frame, once the window has set up its first
    // view.
    window.frame();
    osg::ComputeBoundsVisitor bounds;
    app.getSceneRoot()->accept(bounds);
    const osg::Camera& camera = *window.getViewer().getCamera();
    // OSG multiplies row vectors from the left, so the matrices stand in the order they apply:
    // world to eye, eye to clip, clip to pixels. The product of a Vec3d and the matrix also
    // divides by w, which perspective needs.
    const osg::Matrixd toPixels = camera.getViewMatrix() * camera.getProjectionMatrix() *
                                  camera.getViewport()->computeWindowMatrix();
    osg::BoundingBox drawn;
    // The bits of i pick the low or high side in x, y and z. The box around the eight projected
    // corners encloses the projected scene, so it may be larger than what is really drawn.
    for (unsigned int i = 0; i < 8; ++i) {
        drawn.expandBy(osg::Vec3d(bounds.getBoundingBox().corner(i)) * toPixels);
    }
    return drawn;
}

TEST_F(ViewerWindowTest, TheCameraStartsWithTheWholeSceneInViewSeenFromAbove)
{
    struct Part {
        kvoCollide::ShapeRef shape;
        kvo::Vec3 position;
    };
    const struct {
        const char* what;
        std::vector<Part> parts;
        // The least share of the picture's width and height the scene spans.
        float across;
        // With 0 the scene only has to have some height; for the floor, 0.25 asks for more than
        // 0.25 * 120 = 30 pixels.
        float up;
    } cases[] = {
        {"a long bar and a ball far from the origin",
         {{new kvoCollide::Box({5, 0.2, 0.2}), {20, 30, 1}},
          {new kvoCollide::Sphere(0.5), {28, 30, 1}}},
         0.5f,
         0.0f},
        // A floor seen from its side would be a line.
        {"a floor", {{new kvoCollide::Box({2, 2, 0.1}), {0, 0, -0.1}}}, 0.4f, 0.25f},
    };
    constexpr int width = 160;
    constexpr int height = 120;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app->setSceneLoader([&c](ExampleApplication& application) {
            kvoSDK::AssemblyRef scene = new kvoSDK::Assembly();
            for (const auto& [shape, position] : c.parts) {
                kvo::RigidBodyRef body = new kvo::RigidBody("part");
                body->add(new kvoCollide::Geometry(shape.get()), false);
                body->setMotionControl(kvo::RigidBody::STATIC);
                // The body is moved before its visual is made, so the node starts at the part's
                // position.
                body->getFrame()->setLocalTranslate(position);
                scene->add(body.get());
                createVisual(body.get(), application.getSceneRoot());
            }
            application.getSimulation()->add(scene.get());
        });
        // The bounds measured next cover everything below the scene root, so the check relies on
        // the reload dropping the visuals of the scene before.
        app->reloadScene();
        const osg::BoundingBox drawn = drawnBounds(*app, width, height);
        EXPECT_GE(drawn.xMin(), 0.0f);
        EXPECT_LE(drawn.xMax(), static_cast<float>(width));
        EXPECT_GE(drawn.yMin(), 0.0f);
        EXPECT_LE(drawn.yMax(), static_cast<float>(height));
        // For the bar and ball this asks for more than 0.5 * 160 = 80 pixels, which a camera
        // standing too far off would miss.
        EXPECT_GT(drawn.xMax() - drawn.xMin(), c.across * width);
        EXPECT_GT(drawn.yMax() - drawn.yMin(), c.up * height);
    }
}

TEST_F(ViewerWindowTest, RunEndsWithTheStopCodeOnceAStopIsRequested)
{
    // Asks for a stop in the third frame.
    class Stopper : public ExampleApplicationListener {
    public:
        void preFrame(ExampleApplication* application) override
        {
            // Frames one and two pass; the third asks for the stop with code 5.
            if (++frames == 3) {
                application->requestStop(5);
            }
        }
        int frames = 0;
    };
    const auto stopper = std::make_shared<Stopper>();
    app->addListener(stopper);
    EXPECT_EQ(app->run(), 5);
    // Still 3 after run() has returned: no further frame began once the stop was requested.
    EXPECT_EQ(stopper->frames, 3);
}

} // namespace
} // namespace kvoOSG
