/*
 * Turns collision shapes into scene graph drawables with their colour, texture and name. Control
 * starts at a geometry's shape, descends through groups while the transforms are multiplied
 * together, and reaches createShapeDrawable for each shape that is not a group. There a render
 * mesh, when the shape has one, is drawn instead of the collision form. Convex shapes, trimeshes
 * and render meshes all pass through setMesh, which can also be called again on the same drawable
 * to replace its triangles. Places are baked into the vertices or primitives, so a drawable needs
 * no transform of its own.
 */
#include "ShapeDrawables.h"

#include "Conversions.h"

#include "kvoCollide/Box.h"
#include "kvoCollide/Convex.h"
#include "kvoCollide/HeightField.h"
#include "kvoCollide/RoundedShape.h"
#include "kvoCollide/ShapeGroup.h"
#include "kvoCollide/Sphere.h"
#include "kvoCollide/Trimesh.h"
#include "kvoUtil/ConvexHull.h"
#include "velmora/Log.h"

#include <osg/BlendFunc>
#include <osg/Material>
#include <osg/ShapeDrawable>
#include <osg/TexEnv>
#include <osg/Texture2D>
#include <osgDB/ReadFile>

#include <algorithm>
#include <numbers>
#include <type_traits>

namespace kvoOSG {
namespace {

// A primitive at its place; round shapes along the shape's y axis, turned from the scene graph's
// z axis.
template <typename Primitive>
osg::ref_ptr<osg::Drawable> placedPrimitive(Primitive* primitive, const kvo::AffineMatrix4x4& place,
                                            float detailRatio)
{
    const osg::Matrixd matrix = toOsg(place);
    primitive->setCenter(matrix.getTrans());
    // A box has no preferred axis to correct, so it takes the rotation as it is, and a sphere
    // looks the same however it is turned and takes none.
    if constexpr (std::is_same_v<Primitive, osg::Box>) {
        primitive->setRotation(matrix.getRotate());
    } else if constexpr (!std::is_same_v<Primitive, osg::Sphere>) {
        // The left factor of a quaternion product acts first here: minus 90 degrees about x takes
        // the primitive's axis (0, 0, 1) to (0, 1, 0), and the shape's own rotation then turns
        // that.
        primitive->setRotation(osg::Quat(-std::numbers::pi / 2.0, osg::X_AXIS) *
                               matrix.getRotate());
    }
    osg::ref_ptr<osg::TessellationHints> hints = new osg::TessellationHints();
    hints->setDetailRatio(detailRatio);
    return new osg::ShapeDrawable(primitive, hints.get());
}

// A cylinder or a capsule (a cylinder with caps) of the engine's radius and height.
template <typename Primitive>
osg::ref_ptr<osg::Drawable> roundedPrimitive(const kvoCollide::Shape& shape,
                                             const kvo::AffineMatrix4x4& place, float detailRatio)
{
    // The cast is unchecked, so this may be called only for shape types that derive from
    // RoundedShape, as the cylinder and capsule cases of formDrawable do.
    const auto& rounded = static_cast<const kvoCollide::RoundedShape&>(shape);
    return placedPrimitive(new Primitive(osg::Vec3(), static_cast<float>(rounded.getRadius()),
                                         static_cast<float>(rounded.getHeight())),
                           place, detailRatio);
}

osg::ref_ptr<osg::Drawable> heightFieldDrawable(const kvoCollide::HeightField& field,
                                                const kvo::AffineMatrix4x4& place)
{
    osg::ref_ptr<osg::HeightField> grid = new osg::HeightField();
    const auto columns = static_cast<unsigned int>(field.getResolutionX());
    const auto rows = static_cast<unsigned int>(field.getResolutionY());
    grid->allocate(columns, rows);
    // N samples span N - 1 gaps: 11 columns over a size of 10 lie 1 apart. Both resolutions must
    // therefore be at least 2.
    grid->setXInterval(static_cast<float>(field.getSizeX() / (columns - 1)));
    grid->setYInterval(static_cast<float>(field.getSizeY() / (rows - 1)));
    const osg::Matrixd matrix = toOsg(place);
    grid->setRotation(matrix.getRotate());
    // The scene graph's height field starts at a corner while the engine's is centred on its
    // origin, so the corner is moved by half the size before it is placed. For a 10 by 10 field
    // the local corner is (-5, -5, 0).
    grid->setOrigin(
        matrix.preMult(osg::Vec3d(-field.getSizeX() / 2.0, -field.getSizeY() / 2.0, 0.0)));
    for (unsigned int row = 0; row < rows; ++row) {
        for (unsigned int column = 0; column < columns; ++column) {
            grid->setHeight(column, row, static_cast<float>(field.getHeight(column, row)));
        }
    }
    return new osg::ShapeDrawable(grid.get());
}

osg::ref_ptr<osg::Drawable> meshDrawable(const std::vector<kvo::Vec3>& vertices,
                                         const std::vector<std::uint32_t>& indices,
                                         const std::vector<kvo::Vec3>& normals,
                                         const kvo::AffineMatrix4x4& place)
{
    osg::ref_ptr<osg::Geometry> drawable = new osg::Geometry();
    // The new geometry has no arrays yet, so setMesh creates them here.
    setMesh(*drawable, vertices, indices, normals, place);
    return drawable;
}

// The shape's own form; an empty drawable for a kind that has none (a group, drawn through its
// children).
osg::ref_ptr<osg::Drawable> formDrawable(const kvoCollide::Shape& shape,
                                         const kvo::AffineMatrix4x4& place, float detailRatio)
{
    switch (shape.getType()) {
    case kvoCollide::Shape::BOX: {
        // The scene graph's box takes full lengths, so a half extent of 0.5 becomes a side of 1.
        const kvo::Vec3 half = static_cast<const kvoCollide::Box&>(shape).getHalfExtents();
        return placedPrimitive(new osg::Box(osg::Vec3(), static_cast<float>(2.0 * half.x),
                                            static_cast<float>(2.0 * half.y),
                                            static_cast<float>(2.0 * half.z)),
                               place, detailRatio);
    }
    case kvoCollide::Shape::SPHERE:
        return placedPrimitive(
            new osg::Sphere(
                osg::Vec3(),
                static_cast<float>(static_cast<const kvoCollide::Sphere&>(shape).getRadius())),
            place, detailRatio);
    case kvoCollide::Shape::CYLINDER:
        return roundedPrimitive<osg::Cylinder>(shape, place, detailRatio);
    case kvoCollide::Shape::CAPSULE:
        return roundedPrimitive<osg::Capsule>(shape, place, detailRatio);
    case kvoCollide::Shape::CONVEX: {
        // The hull supplies the triangles to draw from the convex shape's vertices. No normals are
        // passed, so setMesh gives each triangle its own and the faces look flat.
        const auto hull =
            kvoUtil::convexHull(static_cast<const kvoCollide::Convex&>(shape).getVertices());
        return meshDrawable(hull.vertices, hull.indices, {}, place);
    }
    case kvoCollide::Shape::TRIMESH: {
        const auto& mesh = static_cast<const kvoCollide::Trimesh&>(shape);
        return meshDrawable(mesh.getVertices(), mesh.getIndices(), {}, place);
    }
    case kvoCollide::Shape::HEIGHT_FIELD:
        return heightFieldDrawable(static_cast<const kvoCollide::HeightField&>(shape), place);
    case kvoCollide::Shape::GROUP:
        break;
    }
    return new osg::Geometry();
}

// The colour, or the render material's diffuse colour and texture, on the drawable.
void applyLook(osg::Drawable& drawable, const kvoCollide::RenderData* data)
{
    // A render material wins over the plain colour of the render data, and a shape without render
    // data gets the default colour.
    const kvoCollide::RenderMaterial* material = data ? data->getRenderMaterial() : nullptr;
    const osg::Vec4 colour = toOsg(material ? material->getDiffuseColor()
                                   : data   ? data->getColor()
                                            : kvoCollide::Color());
    osg::StateSet* state = drawable.getOrCreateStateSet();
    osg::ref_ptr<osg::Material> look = new osg::Material();
    look->setDiffuse(osg::Material::FRONT_AND_BACK, colour);
    look->setAmbient(osg::Material::FRONT_AND_BACK, colour * 0.3f);
    // Scaling the colour by 0.3 for the ambient part scaled its alpha too, so an opaque 1 became
    // 0.3. This puts the full alpha back and must come after the colours are set.
    look->setAlpha(osg::Material::FRONT_AND_BACK, colour.a());
    state->setAttributeAndModes(look.get());
    // A ShapeDrawable also keeps a colour of its own, white by default, apart from the material on
    // the state set.
    if (auto* shapeDrawable = dynamic_cast<osg::ShapeDrawable*>(&drawable)) {
        shapeDrawable->setColor(colour);
    }
    // The transparent bin is drawn after the opaque one and sorted from back to front, which
    // blending needs to show what lies behind. An alpha of exactly 1 stays in the opaque bin.
    if (colour.a() < 1.0f) {
        state->setAttributeAndModes(new osg::BlendFunc());
        state->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
    }
    if (!material || material->getTexturePath().empty()) {
        return;
    }
    const std::string& path = material->getTexturePath();
    osg::ref_ptr<osg::Image> image = osgDB::readRefImageFile(path);
    // An unreadable image is not an error for the caller: the colour set above stays in force and
    // only the texture is left out.
    if (!image) {
        VELMORA_LOG_WARN("Cannot read the texture {}: the shape is drawn without it", path);
        return;
    }
    osg::ref_ptr<osg::Texture2D> texture = new osg::Texture2D(image.get());
    texture->setName(path);
    // Texture coordinates outside 0 to 1 repeat the image instead of stretching its edge.
    texture->setWrap(osg::Texture::WRAP_S, osg::Texture::REPEAT);
    texture->setWrap(osg::Texture::WRAP_T, osg::Texture::REPEAT);
    state->setTextureAttributeAndModes(0, texture.get());
    // REPLACE shows the texture's colour alone, while MODULATE multiplies it with the lit colour
    // of the material. Both calls must name the same texture unit, 0.
    state->setTextureAttribute(
        0, new osg::TexEnv(material->getTextureMode() == kvoCollide::RenderMaterial::REPLACE
                               ? osg::TexEnv::REPLACE
                               : osg::TexEnv::MODULATE));
}

void addShapeDrawablesAt(osg::Geode& geode, const kvoCollide::Shape& shape,
                         const kvo::AffineMatrix4x4& place, float detailRatio)
{
    // A group adds no drawable for itself. Nested groups recurse, so the geode receives the shapes
    // depth first in child order.
    if (const auto* group = dynamic_cast<const kvoCollide::ShapeGroup*>(&shape)) {
        for (const auto& child : group->getShapes()) {
            // The left transform acts first: the child's place in its group, then the group's
            // place. A child at x = 1 in a group at x = 2 ends at x = 3.
            addShapeDrawablesAt(geode, *child, child->getLocalTransform() * place, detailRatio);
        }
        return;
    }
    geode.addDrawable(createShapeDrawable(shape, place, detailRatio).get());
}

} // namespace

osg::ref_ptr<osg::Drawable> createShapeDrawable(const kvoCollide::Shape& shape,
                                                const kvo::AffineMatrix4x4& place,
                                                float detailRatio)
{
    const kvoCollide::RenderData* data = shape.getRenderData();
    osg::ref_ptr<osg::Drawable> drawable =
        data && data->hasMesh()
            ? meshDrawable(data->getVertices(), data->getIndices(), data->getNormals(), place)
            : formDrawable(shape, place, detailRatio);
    // The deformed mesh updater finds its drawable by comparing this name with the mesh's uuid, so
    // the two must stay the same string.
    drawable->setName(shape.getUuid().str());
    applyLook(*drawable, data);
    return drawable;
}

void addShapeDrawables(osg::Geode& geode, const kvoCollide::Geometry& geometry, float detailRatio)
{
    // A geometry without a shape adds nothing. Otherwise the walk starts from the shape's local
    // transform, which leaves the drawables in the geometry's frame and the geometry's own motion
    // to the node above.
    if (const kvoCollide::Shape* shape = geometry.getShape()) {
        addShapeDrawablesAt(geode, *shape, shape->getLocalTransform(), detailRatio);
    }
}

void setMesh(osg::Geometry& drawable, const std::vector<kvo::Vec3>& vertices,
             const std::vector<std::uint32_t>& indices, const std::vector<kvo::Vec3>& normals,
             const kvo::AffineMatrix4x4& place)
{
    const auto named = [&vertices](std::uint32_t index) { return index < vertices.size(); };
    // Shared vertices need a normal each and every index in range; otherwise each triangle is
    // drawn apart, and one that names a vertex that is not there is left out.
    const bool shared = !normals.empty() && normals.size() == vertices.size() &&
                        std::all_of(indices.begin(), indices.end(), named);
    auto* points = dynamic_cast<osg::Vec3Array*>(drawable.getVertexArray());
    auto* directions = dynamic_cast<osg::Vec3Array*>(drawable.getNormalArray());
    // Both arrays are made together, so they are either both reused or both replaced. The
    // per-vertex binding set here stays with the array on later calls.
    if (!points || !directions) {
        points = new osg::Vec3Array();
        directions = new osg::Vec3Array();
        drawable.setVertexArray(points);
        drawable.setNormalArray(directions, osg::Array::BIND_PER_VERTEX);
    }
    points->clear();
    directions->clear();
    // Without this a repeated call would add the new triangles beside the old ones, which would
    // then index into the refilled arrays.
    drawable.removePrimitiveSet(0, drawable.getNumPrimitiveSets());
    if (shared) {
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            points->push_back(toOsg(place.transformPoint(vertices[i])));
            // Normals are directions, so they go through transformVector and not transformPoint.
            directions->push_back(toOsg(place.transformVector(normals[i])));
        }
        drawable.addPrimitiveSet(
            new osg::DrawElementsUInt(GL_TRIANGLES, indices.begin(), indices.end()));
    } else {
        // Counting in threes and testing i + 2 ignores one or two leftover indices: 7 indices give
        // triangles at 0 and 3, then stop. Empty indices give no triangles.
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            if (!named(indices[i]) || !named(indices[i + 1]) || !named(indices[i + 2])) {
                continue;
            }
            const kvo::Vec3 corners[3] = {place.transformPoint(vertices[indices[i]]),
                                          place.transformPoint(vertices[indices[i + 1]]),
                                          place.transformPoint(vertices[indices[i + 2]])};
            // The corners are already placed, so this cross product needs no further transform.
            // Corners (0,0,0), (1,0,0) and (0,1,0) give (0,0,1), the side from which they run
            // counter-clockwise. A triangle without area keeps a zero normal, since normalize
            // leaves a zero vector alone.
            osg::Vec3 normal = toOsg(corners[1] - corners[0]) ^ toOsg(corners[2] - corners[0]);
            normal.normalize();
            for (const auto& corner : corners) {
                points->push_back(toOsg(corner));
                directions->push_back(normal);
            }
        }
        // Corners are stored in drawing order, so no index list is needed; two kept triangles make
        // six points. The count comes from the points because triangles may have been skipped.
        drawable.addPrimitiveSet(
            new osg::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(points->size())));
    }
    // The arrays were changed in place, which the scene graph does not notice by itself. Without
    // these calls it could go on drawing the old buffers and cull by the old bounds.
    points->dirty();
    directions->dirty();
    drawable.dirtyGLObjects();
    drawable.dirtyBound();
}

} // namespace kvoOSG
