/*
 * Builds the scene nodes that show geometries, bodies and coordinate axes. Each create function
 * checks its arguments, hangs a transform with a VisualSource directly under the root, where the
 * scene updater looks for it, and puts the drawables below. The source says which engine object
 * the transform follows, while everything beneath it stays fixed relative to that object. Null is
 * returned, and the root left untouched, when there is nothing to show.
 */
#include "kvoOSG/Visual.h"

#include "Conversions.h"
#include "ShapeDrawables.h"
#include "VisualSource.h"

#include <osg/LineWidth>

namespace kvoOSG {
namespace {

// A transform under the root, named, showing `source` where it is now.
osg::ref_ptr<osg::MatrixTransform> addTransform(osg::Group& root, const std::string& name,
                                                VisualSource* source)
{
    osg::ref_ptr<osg::MatrixTransform> node = new osg::MatrixTransform();
    node->setName(name);
    // The node shares ownership of the source through its reference count, so callers may pass a
    // newly created one.
    node->setUserData(source);
    // Setting the matrix now puts the visual in place before the first step updates it.
    if (const auto world = source->worldMatrix()) {
        node->setMatrix(toOsg(*world));
    }
    root.addChild(node.get());
    return node;
}

osg::ref_ptr<osg::Geode> axesGeode(double length, float lineWidth)
{
    const auto l = static_cast<float>(length);
    osg::ref_ptr<osg::Geometry> lines = new osg::Geometry();
    osg::ref_ptr<osg::Vec3Array> ends = new osg::Vec3Array();
    osg::ref_ptr<osg::Vec4Array> colours = new osg::Vec4Array();
    for (int axis = 0; axis < 3; ++axis) {
        osg::Vec3 end;
        end[axis] = l;
        osg::Vec4 colour(0, 0, 0, 1);
        // The same index picks the direction and the colour channel, so x is red, y green and z
        // blue. Both ends of a line get the colour, which keeps it even along the line.
        colour[axis] = 1;
        ends->push_back(osg::Vec3());
        ends->push_back(end);
        colours->push_back(colour);
        colours->push_back(colour);
    }
    lines->setVertexArray(ends.get());
    lines->setColorArray(colours.get(), osg::Array::BIND_PER_VERTEX);
    lines->addPrimitiveSet(new osg::DrawArrays(GL_LINES, 0, 6));
    osg::StateSet* state = lines->getOrCreateStateSet();
    state->setAttributeAndModes(new osg::LineWidth(lineWidth));
    // Lines have no normals here, and lighting would alter the colours that tell the axes apart.
    state->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode();
    geode->addDrawable(lines.get());
    return geode;
}

osg::ref_ptr<osg::Geode> shapesGeode(const kvoCollide::Geometry& geometry, float detailRatio)
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode();
    addShapeDrawables(*geode, geometry, detailRatio);
    return geode;
}

// Axes one tenth of a metre long, three pixels wide, as createAxes draws them by default.
constexpr double ownAxesLength = 0.1;
constexpr float ownAxesWidth = 3.0f;

} // namespace

osg::MatrixTransform* createVisual(kvoCollide::Geometry* geometry, osg::Group* root,
                                   float detailRatio, bool withAxes, bool drawSensor)
{
    // Sensors are left out unless asked for; the null result is then a normal outcome that callers
    // must expect.
    if (!geometry || !root || (geometry->isSensor() && !drawSensor)) {
        return nullptr;
    }
    const auto node = addTransform(*root, geometry->getName().str(), new VisualSource(geometry));
    node->addChild(shapesGeode(*geometry, detailRatio).get());
    if (withAxes) {
        node->addChild(axesGeode(ownAxesLength, ownAxesWidth).get());
    }
    // The raw pointer outlives the local reference because the root holds the node. It stays valid
    // only while something in the scene still does.
    return node.get();
}

osg::MatrixTransform* createVisual(kvo::RigidBody* body, osg::Group* root, float detailRatio,
                                   bool withAxes)
{
    if (!body || !root) {
        return nullptr;
    }
    const auto node =
        addTransform(*root, body->getName().str(), new VisualSource(body, kvo::AffineMatrix4x4()));
    for (const auto& geometry : body->getGeometries()) {
        // The geometry's place on the body is read once, here. These inner transforms carry no
        // source and are not direct children of the root, so only the body's node is moved after a
        // step.
        osg::ref_ptr<osg::MatrixTransform> place =
            new osg::MatrixTransform(toOsg(geometry->getLocalTransform()));
        place->setName(geometry->getName().str());
        place->addChild(shapesGeode(*geometry, detailRatio).get());
        node->addChild(place.get());
    }
    if (withAxes) {
        node->addChild(axesGeode(ownAxesLength, ownAxesWidth).get());
    }
    return node.get();
}

osg::MatrixTransform* createAxes(kvo::RigidBody* body, const kvo::AffineMatrix4x4& transform,
                                 osg::Group* root, double length, float lineWidth)
{
    if (!body || !root) {
        return nullptr;
    }
    // The transform is a frame on the body: the source applies it first and the body's world
    // matrix after it, so the axes ride along with the body at that offset.
    const auto node =
        addTransform(*root, body->getName().str() + "_axes", new VisualSource(body, transform));
    node->addChild(axesGeode(length, lineWidth).get());
    return node.get();
}

} // namespace kvoOSG
