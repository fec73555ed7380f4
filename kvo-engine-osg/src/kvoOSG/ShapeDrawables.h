#pragma once

// The drawables of engine shapes, as visuals hold them.

#include "kvo/AffineMatrix4x4.h"
#include "kvo/Vec3.h"
#include "kvoCollide/Geometry.h"
#include "kvoCollide/Shape.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/ref_ptr>

#include <cstdint>
#include <vector>

namespace kvoOSG {

// The drawable of one shape at `place` in its visual, named after the shape's uuid, with its
// look on its state set.
osg::ref_ptr<osg::Drawable> createShapeDrawable(const kvoCollide::Shape& shape,
                                                const kvo::AffineMatrix4x4& place,
                                                float detailRatio);

// The drawables of every shape of the geometry, a group's children at their places in the group,
// added to the geode in the order of the shapes.
void addShapeDrawables(osg::Geode& geode, const kvoCollide::Geometry& geometry, float detailRatio);

// Sets the triangles of a mesh, its vertices placed at `place`, on the drawable, reusing its
// arrays: shared vertices with the given normals when there is one per vertex, else each
// triangle's corners apart with the triangle's own normal. A triangle that names a vertex that
// is not there is left out.
void setMesh(osg::Geometry& drawable, const std::vector<kvo::Vec3>& vertices,
             const std::vector<std::uint32_t>& indices, const std::vector<kvo::Vec3>& normals,
             const kvo::AffineMatrix4x4& place);

} // namespace kvoOSG
