#pragma once

// Visuals of engine objects in a scene graph. A visual is an osg::MatrixTransform made a child
// of the given root, named after the geometry or body it shows, placed where that object is in
// the world and moved with it by the root's SceneUpdater. It holds a Geode with one drawable per
// shape, each named after its shape's uuid: a ShapeDrawable with the engine's dimensions for
// boxes, spheres, cylinders and capsules (the last two along the shape's y axis, as the physics
// backend has them) and height fields, an osg::Geometry for convex shapes (their hull), triangle
// meshes and shapes whose render data holds a mesh (drawn in place of the shape's own form). A
// shape's colour, and its render material's texture and diffuse colour, are on the drawable's
// state set; a shape without render data is drawn white.

#include "kvo/AffineMatrix4x4.h"
#include "kvo/RigidBody.h"
#include "kvoCollide/Geometry.h"

#include <osg/Group>
#include <osg/MatrixTransform>

namespace kvoOSG {

// The visual of a geometry, at the geometry's place in the world. `detailRatio` sets how finely
// round shapes are divided (1: the scene graph's default fineness); `withAxes` adds the
// geometry's axes to the visual; a sensor geometry is drawn only with `drawSensor`. Null, and
// nothing made, for a null geometry or root or a sensor not drawn.
osg::MatrixTransform* createVisual(kvoCollide::Geometry* geometry, osg::Group* root,
                                   float detailRatio = 1.0f, bool withAxes = false,
                                   bool drawSensor = true);

// The visual of a body, at the body's place in the world: for each of its geometries one child
// transform at the geometry's place in the body, named after the geometry and holding its Geode.
// Null, and nothing made, for a null body or root.
osg::MatrixTransform* createVisual(kvo::RigidBody* body, osg::Group* root, float detailRatio = 1.0f,
                                   bool withAxes = false);

// Axes drawn at the frame `transform` of the body (in the body's terms), moved with the body:
// three line segments `length` long along the frame's x (red), y (green) and z (blue) axes,
// `lineWidth` pixels wide, unlit. Named after the body with "_axes". Null, and nothing made, for
// a null body or root.
osg::MatrixTransform* createAxes(kvo::RigidBody* body, const kvo::AffineMatrix4x4& transform,
                                 osg::Group* root, double length = 0.1, float lineWidth = 3.0f);

} // namespace kvoOSG
