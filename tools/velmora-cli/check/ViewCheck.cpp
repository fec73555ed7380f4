// The viewer's check: what `velmora --view` shows of a model, drawn in its window.
//
//     velmora_view_check MODEL PNG-FILE AFTER-HIDING
//
// Loads MODEL as `velmora --view` does, opens the viewer's window on it, draws a frame at the
// camera's home and writes the picture to PNG-FILE. Every body with a geometry must show there:
// the box around its shapes, projected, lies inside the picture and holds pixels unlike the
// background, at least a twentieth of it. Then the key that hides the collision geometries is
// pressed and a frame drawn again, written to PNG-FILE with "-hidden" before its extension: with
// AFTER-HIDING "blank" the picture is the background alone (every body was drawn by its
// collision geometries), with "shown" every body still shows (every body by its visuals). With
// "fitted" every body shows in the first picture by what lies where its collision geometries
// are: all but a few of the pixels drawn lie inside the projected boxes around the shapes that
// collide, so a visual drawn across its body's collision shape, or a collision shape drawn across
// itself, does not pass; the second picture is written and not checked.
//
// Exit codes: 0 as said; 1 not so, or the model did not load; 2 usage; 77 no display to draw
// on (the check is skipped).

#include "CommandLine.h"
#include "ViewedModel.h"

#include "kvo/AutoInit.h"
#include "kvoCollide/Box.h"
#include "kvoCollide/Convex.h"
#include "kvoCollide/RoundedShape.h"
#include "kvoCollide/Sphere.h"
#include "kvoCollide/Trimesh.h"
#include "kvoOSG/ExampleApplication.h"
#include "kvoOSG/ViewerWindow.h"

#include <osg/BoundingBox>
#include <osg/Camera>
#include <osg/Image>
#include <osgDB/WriteFile>
#include <osgGA/EventQueue>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

constexpr int width = 400;
constexpr int height = 300;
constexpr int skipped = 77;

// Reads the drawn picture once the camera has drawn.
class Capture : public osg::Camera::DrawCallback {
public:
    explicit Capture(osg::Image* image)
        : m_image(image)
    {}
    void operator()(osg::RenderInfo&) const override
    {
        m_image->readPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE);
    }

private:
    osg::ref_ptr<osg::Image> m_image;
};

// The corners of the box around a shape, in its own terms; none for a kind not drawn here.
std::vector<kvo::Vec3> shapeCorners(const kvoCollide::Shape& shape)
{
    const kvoCollide::RenderData* data = shape.getRenderData();
    if (data && data->hasMesh()) {
        return data->getVertices();
    }
    kvo::Vec3 half;
    switch (shape.getType()) {
    case kvoCollide::Shape::BOX:
        half = static_cast<const kvoCollide::Box&>(shape).getHalfExtents();
        break;
    case kvoCollide::Shape::SPHERE: {
        const double r = static_cast<const kvoCollide::Sphere&>(shape).getRadius();
        half = {r, r, r};
        break;
    }
    case kvoCollide::Shape::CYLINDER:
    case kvoCollide::Shape::CAPSULE: {
        // Along the shape's y axis; a capsule's caps within the radius beyond.
        const auto& rounded = static_cast<const kvoCollide::RoundedShape&>(shape);
        const double r = rounded.getRadius();
        half = {r, rounded.getHeight() / 2.0 + r, r};
        break;
    }
    case kvoCollide::Shape::CONVEX:
        return static_cast<const kvoCollide::Convex&>(shape).getVertices();
    case kvoCollide::Shape::TRIMESH:
        return static_cast<const kvoCollide::Trimesh&>(shape).getVertices();
    default:
        return {};
    }
    std::vector<kvo::Vec3> corners;
    for (const double x : {-half.x, half.x}) {
        for (const double y : {-half.y, half.y}) {
            for (const double z : {-half.z, half.z}) {
                corners.emplace_back(x, y, z);
            }
        }
    }
    return corners;
}

// Whether the geometry is one the visuals added to draw, which takes no part in the simulation.
bool drawingOnly(const kvoCollide::Geometry& geometry)
{
    return !geometry.getEnableCollisions() && !geometry.getEnableMassProperties();
}

// The box around the shapes of a body's geometries, in the world; with `collisionOnly`, around
// those that are not drawing only.
osg::BoundingBox worldBounds(const kvo::RigidBody& body, bool collisionOnly = false)
{
    osg::BoundingBox box;
    for (const auto& geometry : body.getGeometries()) {
        const kvoCollide::Shape* shape = geometry->getShape();
        if (!shape || (collisionOnly && drawingOnly(*geometry))) {
            continue;
        }
        const kvo::AffineMatrix4x4 place =
            shape->getLocalTransform() * geometry->getFrame()->getMatrix();
        for (const auto& corner : shapeCorners(*shape)) {
            const kvo::Vec3 world = place.transformPoint(corner);
            box.expandBy(osg::Vec3(static_cast<float>(world.x), static_cast<float>(world.y),
                                   static_cast<float>(world.z)));
        }
    }
    return box;
}

void collectBodies(const kvoSDK::Assembly& assembly, std::vector<const kvo::RigidBody*>& bodies)
{
    for (const auto& body : assembly.getRigidBodies()) {
        bodies.push_back(body.get());
    }
    for (const auto& child : assembly.getAssemblies()) {
        collectBodies(*child, bodies);
    }
}

// A body's place in the picture: the pixels its box projects to, and whether all of it lies
// inside the picture.
struct Footprint {
    int x0 = width;
    int y0 = height;
    int x1 = -1;
    int y1 = -1;
    bool inside = true;
};

Footprint footprint(const osg::BoundingBox& box, const osg::Camera& camera)
{
    const osg::Matrixd toPixels = camera.getViewMatrix() * camera.getProjectionMatrix() *
                                  camera.getViewport()->computeWindowMatrix();
    Footprint print;
    for (unsigned int i = 0; i < 8; ++i) {
        const osg::Vec3d pixel = osg::Vec3d(box.corner(i)) * toPixels;
        print.inside = print.inside && pixel.x() >= 0 && pixel.x() < width && pixel.y() >= 0 &&
                       pixel.y() < height;
        print.x0 = std::min(print.x0, static_cast<int>(std::floor(pixel.x())));
        print.y0 = std::min(print.y0, static_cast<int>(std::floor(pixel.y())));
        print.x1 = std::max(print.x1, static_cast<int>(std::ceil(pixel.x())));
        print.y1 = std::max(print.y1, static_cast<int>(std::ceil(pixel.y())));
    }
    print.x0 = std::max(print.x0, 0);
    print.y0 = std::max(print.y0, 0);
    print.x1 = std::min(print.x1, width - 1);
    print.y1 = std::min(print.y1, height - 1);
    return print;
}

bool isBackground(const unsigned char* rgb, const osg::Vec4& background)
{
    for (int c = 0; c < 3; ++c) {
        if (std::abs(rgb[c] - static_cast<int>(std::lround(background[c] * 255.0f))) > 2) {
            return false;
        }
    }
    return true;
}

// The pixels of the footprint unlike the background, and all of its pixels.
std::pair<int, int> drawnPixels(const osg::Image& image, const Footprint& print,
                                const osg::Vec4& background)
{
    int drawn = 0;
    int all = 0;
    for (int y = print.y0; y <= print.y1; ++y) {
        for (int x = print.x0; x <= print.x1; ++x) {
            drawn += !isBackground(image.data(x, y), background);
            ++all;
        }
    }
    return {drawn, all};
}

// Whether every body with a shape shows in the picture; says which do not.
bool everyBodyShows(const std::vector<const kvo::RigidBody*>& bodies, const osg::Image& image,
                    const osg::Camera& camera)
{
    bool shows = true;
    for (const kvo::RigidBody* body : bodies) {
        const osg::BoundingBox box = worldBounds(*body);
        if (!box.valid()) {
            continue;
        }
        const Footprint print = footprint(box, camera);
        const auto [drawn, all] = drawnPixels(image, print, camera.getClearColor());
        std::printf("body %s: %d of %d pixels drawn%s\n", body->getName().str().c_str(), drawn, all,
                    print.inside ? "" : ", not all in the picture");
        shows = shows && print.inside && all > 0 && drawn * 20 >= all;
    }
    return shows;
}

// Whether all but a fiftieth of the pixels drawn lie inside the footprint of some body's
// collision geometries, and every body shows; says how many lie outside.
bool fitsCollisionShapes(const std::vector<const kvo::RigidBody*>& bodies, const osg::Image& image,
                         const osg::Camera& camera)
{
    std::vector<Footprint> prints;
    for (const kvo::RigidBody* body : bodies) {
        const osg::BoundingBox box = worldBounds(*body, true);
        if (box.valid()) {
            prints.push_back(footprint(box, camera));
        }
    }
    int drawn = 0;
    int outside = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (isBackground(image.data(x, y), camera.getClearColor())) {
                continue;
            }
            ++drawn;
            outside += std::none_of(prints.begin(), prints.end(), [x, y](const Footprint& print) {
                return x >= print.x0 && x <= print.x1 && y >= print.y0 && y <= print.y1;
            });
        }
    }
    std::printf("%d of %d pixels drawn outside the collision geometries\n", outside, drawn);
    return everyBodyShows(bodies, image, camera) && outside * 50 <= drawn;
}

bool blank(const osg::Image& image, const osg::Vec4& background)
{
    const auto [drawn, all] =
        drawnPixels(image, Footprint{0, 0, width - 1, height - 1, true}, background);
    std::printf("%d of %d pixels drawn after hiding\n", drawn, all);
    return drawn == 0;
}

bool write(const osg::Image& image, const std::string& path)
{
    if (!image.data() || !osgDB::writeImageFile(image, path)) {
        std::fprintf(stderr, "Nothing was drawn, or %s could not be written\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string afterHiding = argc == 4 ? argv[3] : "";
    if (afterHiding != "blank" && afterHiding != "shown" && afterHiding != "fitted") {
        std::fprintf(stderr, "usage: velmora_view_check MODEL PNG-FILE blank|shown|fitted\n");
        return 2;
    }
    if (!std::getenv("DISPLAY")) {
        std::printf("No display to draw on: skipped\n");
        return skipped;
    }
    const std::string picture = argv[2];
    const std::string hiddenPicture = picture.substr(0, picture.rfind(".png")) + "-hidden.png";

    velmora::cli::CommandLine commandLine;
    commandLine.modelFile = argv[1];
    kvo::AutoInit init;
    kvoOSG::ExampleApplicationRef app;
    try {
        app = velmora::cli::makeModelViewer(commandLine);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::vector<const kvo::RigidBody*> bodies;
    for (const auto& assembly : app->getSimulation()->getAssemblies()) {
        collectBodies(*assembly, bodies);
    }

    kvoOSG::ViewerWindow window(*app, width, height);
    osg::Camera& camera = *window.getViewer().getCamera();
    osg::ref_ptr<osg::Image> image = new osg::Image();
    camera.setFinalDrawCallback(new Capture(image.get()));
    window.frame();
    if (!write(*image, picture)) {
        return 1;
    }
    const bool fitted = afterHiding == "fitted";
    const bool shown = fitted ? fitsCollisionShapes(bodies, *image, camera)
                              : everyBodyShows(bodies, *image, camera);

    window.getViewer().getEventQueue()->keyPress(velmora::cli::collisionGeometriesKey);
    window.frame();
    if (!write(*image, hiddenPicture)) {
        return 1;
    }
    const bool hidden = fitted                   ? true
                        : afterHiding == "blank" ? blank(*image, camera.getClearColor())
                                                 : everyBodyShows(bodies, *image, camera);
    return shown && hidden ? 0 : 1;
}
