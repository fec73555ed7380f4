// The solids of the shapes: box, sphere, cylinder and capsule by their volumes and the closed
// forms of their tensors (the cylinder's and capsule's axis along y, the capsule's height between
// its caps' centres), convex shapes and triangle meshes by their surfaces, groups by their shapes.

#include "kvoCollide/ShapeMass.h"

#include "kvoCollide/Box.h"
#include "kvoCollide/Capsule.h"
#include "kvoCollide/Convex.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/ShapeGroup.h"
#include "kvoCollide/Sphere.h"
#include "kvoCollide/Trimesh.h"
#include "kvoUtil/ConvexHull.h"

#include <cmath>
#include <numbers>

namespace kvoCollide::internal {

namespace {

bool isSize(double value)
{
    return value > 0.0 && std::isfinite(value);
}

// A solid whose centre is the frame's origin, with the given tensor per unit density.
ShapeSolid centred(double volume, double ixx, double iyy, double izz)
{
    return {SolidMass{volume, kvo::Vec3(), kvo::Matrix3x3::diagonal(ixx, iyy, izz)}};
}

ShapeSolid boxSolid(const Box& box)
{
    const kvo::Vec3& h = box.getHalfExtents();
    if (!isSize(h.x) || !isSize(h.y) || !isSize(h.z)) {
        return {};
    }
    const double volume = box.getVolume();
    const double x = h.x * h.x;
    const double y = h.y * h.y;
    const double z = h.z * h.z;
    return centred(volume, volume * (y + z) / 3.0, volume * (x + z) / 3.0, volume * (x + y) / 3.0);
}

ShapeSolid sphereSolid(const Sphere& sphere)
{
    const double r = sphere.getRadius();
    if (!isSize(r)) {
        return {};
    }
    const double volume = sphere.getVolume();
    const double moment = 0.4 * volume * r * r;
    return centred(volume, moment, moment, moment);
}

ShapeSolid cylinderSolid(const Cylinder& cylinder)
{
    const double r = cylinder.getRadius();
    const double h = cylinder.getHeight();
    if (!isSize(r) || !isSize(h)) {
        return {};
    }
    const double volume = cylinder.getVolume();
    const double across = volume * (3.0 * r * r + h * h) / 12.0;
    return centred(volume, across, volume * r * r / 2.0, across);
}

// The cylinder between the caps, and the two caps as one sphere split along its middle and moved
// apart by the height.
ShapeSolid capsuleSolid(const Capsule& capsule)
{
    const double r = capsule.getRadius();
    const double h = capsule.getHeight();
    if (!isSize(r) || !std::isfinite(h) || h < 0.0) {
        return {};
    }
    const double volume = capsule.getVolume();
    const double tube = std::numbers::pi * r * r * h;
    const double caps = volume - tube;
    const double axial = tube * r * r / 2.0 + caps * 0.4 * r * r;
    const double across = tube * (3.0 * r * r + h * h) / 12.0 +
                          caps * (0.4 * r * r + h * h / 4.0 + 3.0 * h * r / 8.0);
    return centred(volume, across, axial, across);
}

ShapeSolid hullSolid(const std::vector<kvo::Vec3>& points)
{
    const kvoUtil::MeshData hull = kvoUtil::convexHull(points);
    return {integrateSurface(hull.vertices, hull.indices)};
}

ShapeSolid meshSolid(const Trimesh& mesh)
{
    if (mesh.getNumTriangles() == 0) {
        return {};
    }
    if (isClosedSurface(mesh.getVertices(), mesh.getIndices())) {
        const ShapeSolid closed{integrateSurface(mesh.getVertices(), mesh.getIndices())};
        if (closed.solid.mass > 0.0) {
            return closed;
        }
    }
    ShapeSolid hull = hullSolid(mesh.getVertices());
    hull.fromHull = hull.solid.mass > 0.0;
    return hull;
}

ShapeSolid groupSolid(const ShapeGroup& group)
{
    std::vector<SolidMass> parts;
    bool fromHull = false;
    for (const auto& shape : group.getShapes()) {
        const ShapeSolid part = shapeSolid(*shape);
        const auto& transform = shape->getLocalTransform();
        parts.push_back(
            placed(part.solid, transform.getTranslate(), transform.getRotationMatrix()));
        fromHull = fromHull || part.fromHull;
    }
    return {combined(parts), fromHull};
}

} // namespace

ShapeSolid shapeSolid(const Shape& shape)
{
    switch (shape.getType()) {
    case Shape::BOX:
        return boxSolid(static_cast<const Box&>(shape));
    case Shape::SPHERE:
        return sphereSolid(static_cast<const Sphere&>(shape));
    case Shape::CYLINDER:
        return cylinderSolid(static_cast<const Cylinder&>(shape));
    case Shape::CAPSULE:
        return capsuleSolid(static_cast<const Capsule&>(shape));
    case Shape::CONVEX:
        return hullSolid(static_cast<const Convex&>(shape).getVertices());
    case Shape::TRIMESH:
        return meshSolid(static_cast<const Trimesh&>(shape));
    case Shape::GROUP:
        return groupSolid(static_cast<const ShapeGroup&>(shape));
    case Shape::HEIGHT_FIELD:
        break;
    }
    return {};
}

} // namespace kvoCollide::internal
