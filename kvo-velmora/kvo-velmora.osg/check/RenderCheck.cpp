// The rendering check: loads the pendulum scene into the viewer application with its visuals,
// draws it once in a window with the scene graph's viewer, writes what was drawn as a PNG file
// and checks that it shows something beside the background.
//
//     kvo_osg_render_check PNG-FILE
//
// Exit codes: 0 drawn and not blank; 1 blank, or the load or the write failed; 2 usage; 77 no
// display to draw on (the check is skipped).

#include "kvovelmora/KvoVelmoraApi.h"
#include "kvovelmora/VisualEntryPoints.h"

#include "kvo/AutoInit.h"
#include "kvoOSG/ExampleApplication.h"

#include <osg/Camera>
#include <osg/GraphicsContext>
#include <osg/Image>
#include <osgDB/WriteFile>
#include <osgViewer/Viewer>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>
#endif

namespace {

constexpr int width = 320;
constexpr int height = 240;
constexpr int skipped = 77;
const osg::Vec4 background(0.1f, 0.1f, 0.2f, 1.0f);

// Reads the frame buffer into the image once the camera has drawn.
class Capture : public osg::Camera::DrawCallback {
public:
    explicit Capture(osg::Image* image)
        : m_image(image)
    {}
    void operator()(osg::RenderInfo& /*info*/) const override
    {
        m_image->readPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE);
    }

private:
    osg::ref_ptr<osg::Image> m_image;
};

// The pixels that differ from the background by more than rounding.
int drawnPixels(const osg::Image& image)
{
    int drawn = 0;
    for (int y = 0; y < image.t(); ++y) {
        for (int x = 0; x < image.s(); ++x) {
            const unsigned char* rgb = image.data(x, y);
            for (int c = 0; c < 3; ++c) {
                if (std::abs(rgb[c] - static_cast<int>(background[c] * 255.0f + 0.5f)) > 2) {
                    ++drawn;
                    break;
                }
            }
        }
    }
    return drawn;
}

#if defined(__SANITIZE_ADDRESS__)
// The leak checker reads the memory of the libraries still loaded when the process ends. A GL
// driver that is unloaded when the display closes takes its pointers to what it allocated with
// it, and those blocks would read as leaks: the drivers loaded now stay until the process ends.
void keepGraphicsDriversLoaded()
{
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* found) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.ends_with("_dri.so")) {
                static_cast<std::vector<std::string>*>(found)->push_back(name);
            }
            return 0;
        },
        &drivers);
    for (const auto& driver : drivers) {
        dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}
#endif

bool loadPendulum(kvoOSG::ExampleApplication& app)
{
    const kvovelmora::Result result = kvovelmora::load_from_file(
        app.getSimulation(), VELMORA_PENDULUM_FILE, VELMORA_PENDULUM_DIR);
    app.getSimulation()->add(result.assembly().get());
    return result.errors().empty() && kvovelmora::addVisuals(result, app.getSceneRoot());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kvo_osg_render_check PNG-FILE\n");
        return 2;
    }
    if (!std::getenv("DISPLAY")) {
        std::printf("No display to draw on: skipped\n");
        return skipped;
    }
    osg::ref_ptr<osg::GraphicsContext::Traits> traits = new osg::GraphicsContext::Traits();
    traits->readDISPLAY();
    traits->width = width;
    traits->height = height;
    traits->windowDecoration = false;
    traits->doubleBuffer = true;
    osg::ref_ptr<osg::GraphicsContext> context =
        osg::GraphicsContext::createGraphicsContext(traits.get());
    if (!context || !context->valid()) {
        std::printf("No graphics context on display %s: skipped\n", std::getenv("DISPLAY"));
        return skipped;
    }

    kvo::AutoInit init;
    kvoOSG::ExampleApplicationRef app = new kvoOSG::ExampleApplication();
    bool loaded = false;
    app->setSceneLoader(
        [&loaded](kvoOSG::ExampleApplication& application) { loaded = loadPendulum(application); });
    app->reloadScene();
    if (!loaded) {
        std::fprintf(stderr, "The pendulum scene did not load with its visuals\n");
        return 1;
    }
    for (int i = 0; i < 10; ++i) {
        app->frame();
    }

    osgViewer::Viewer viewer;
    viewer.setThreadingModel(osgViewer::Viewer::SingleThreaded);
    viewer.setSceneData(app->getSceneRoot());
    osg::Camera* camera = viewer.getCamera();
    camera->setGraphicsContext(context.get());
    camera->setViewport(0, 0, width, height);
    camera->setClearColor(background);
    camera->setProjectionMatrixAsPerspective(30.0, static_cast<double>(width) / height, 0.1, 100.0);
    const osg::BoundingSphere bound = app->getSceneRoot()->getBound();
    camera->setViewMatrixAsLookAt(bound.center() + osg::Vec3(0.0f, -4.0f * bound.radius(), 0.0f),
                                  bound.center(), osg::Vec3(0.0f, 0.0f, 1.0f));
    osg::ref_ptr<osg::Image> image = new osg::Image();
    camera->setFinalDrawCallback(new Capture(image.get()));
    viewer.realize();
    viewer.frame();
    viewer.frame();
#if defined(__SANITIZE_ADDRESS__)
    keepGraphicsDriversLoaded();
#endif

    if (!image->data() || !osgDB::writeImageFile(*image, argv[1])) {
        std::fprintf(stderr, "Nothing was drawn, or %s could not be written\n", argv[1]);
        return 1;
    }
    const int drawn = drawnPixels(*image);
    std::printf("%d of %d pixels drawn into %s\n", drawn, width * height, argv[1]);
    // The bob and the pivot cover far more than a few hundred pixels of the picture.
    return drawn > width * height / 200 ? 0 : 1;
}
