// Volumes and solids of the shapes: box, sphere, cylinder and capsule in closed form (the
// cylinder's and capsule's axis along y, the capsule's height between its caps' centres), convex
// shapes and triangle meshes by their surfaces, groups by their shapes.

#include "kvoCollide/ShapeMass.h"

#include "kvoCollide/Box.h"
#include "kvoCollide/Capsule.h"
#include "kvoCollide/Convex.h"
#include "kvoCollide/ConvexHull.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/HeightField.h"
#include "kvoCollide/ShapeGroup.h"
#include "kvoCollide/Sphere.h"
#include "kvoCollide/Trimesh.h"

#include <cmath>
#include <numbers>

namespace kvoCollide {

namespace {

using internal::ShapeSolid;
using internal::SolidMass;

bool isSize(double value)
{
    return value > 0.0 && std::isfinite(value);
}

// A solid whose centre is the frame's origin, with the given tensor per unit density.
ShapeSolid centred(double volume, double ixx, double iyy, double izz)
{
    if (volume == 0.0) {
        return {};
    }
    return {SolidMass{volume, kvo::Vec3(), kvo::Matrix3x3::diagonal(ixx, iyy, izz)}};
}

ShapeSolid surfaceSolid(const std::vector<kvo::Vec3>& points,
                        const std::vector<std::uint32_t>& triangles)
{
    return {internal::integrateSurface(points, triangles)};
}

ShapeSolid hullSolid(const std::vector<kvo::Vec3>& points)
{
    return surfaceSolid(points, internal::convexHull(points));
}

ShapeSolid meshSolid(const Trimesh& mesh)
{
    if (mesh.getNumTriangles() == 0) {
        return {};
    }
    if (internal::isClosedSurface(mesh.getVertices(), mesh.getIndices())) {
        ShapeSolid closed = surfaceSolid(mesh.getVertices(), mesh.getIndices());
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
        const ShapeSolid part = internal::shapeSolid(*shape);
        const auto& transform = shape->getLocalTransform();
        parts.push_back(
            internal::placed(part.solid, transform.getTranslate(), transform.getRotationMatrix()));
        fromHull = fromHull || part.fromHull;
    }
    return {internal::combined(parts), fromHull};
}

} // namespace

double Box::getVolume() const
{
    const kvo::Vec3& h = m_halfExtents;
    return isSize(h.x) && isSize(h.y) && isSize(h.z) ? 8.0 * h.x * h.y * h.z : 0.0;
}

double Sphere::getVolume() const
{
    return isSize(m_radius) ? 4.0 / 3.0 * std::numbers::pi * m_radius * m_radius * m_radius : 0.0;
}

double Cylinder::getVolume() const
{
    const double r = getRadius();
    return isSize(r) && isSize(getHeight()) ? std::numbers::pi * r * r * getHeight() : 0.0;
}

double Capsule::getVolume() const
{
    const double r = getRadius();
    const double h = getHeight();
    return isSize(r) && std::isfinite(h) && h >= 0.0
               ? std::numbers::pi * r * r * h + 4.0 / 3.0 * std::numbers::pi * r * r * r
               : 0.0;
}

double Convex::getVolume() const
{
    return hullSolid(m_points).solid.mass;
}

double Trimesh::getVolume() const
{
    return meshSolid(*this).solid.mass;
}

double ShapeGroup::getVolume() const
{
    double volume = 0.0;
    for (const auto& shape : m_shapes) {
        volume += shape->getVolume();
    }
    return volume;
}

double HeightField::getVolume() const
{
    return 0.0;
}

namespace internal {

ShapeSolid shapeSolid(const Shape& shape)
{
    const double volume = shape.getVolume();
    switch (shape.getType()) {
    case Shape::BOX: {
        const kvo::Vec3& h = static_cast<const Box&>(shape).getHalfExtents();
        const double x = h.x * h.x;
        const double y = h.y * h.y;
        const double z = h.z * h.z;
        return centred(volume, volume * (y + z) / 3.0, volume * (x + z) / 3.0,
                       volume * (x + y) / 3.0);
    }
    case Shape::SPHERE: {
        const double r = static_cast<const Sphere&>(shape).getRadius();
        const double moment = 0.4 * volume * r * r;
        return centred(volume, moment, moment, moment);
    }
    case Shape::CYLINDER: {
        const auto& cylinder = static_cast<const Cylinder&>(shape);
        const double r2 = cylinder.getRadius() * cylinder.getRadius();
        const double h2 = cylinder.getHeight() * cylinder.getHeight();
        const double across = volume * (3.0 * r2 + h2) / 12.0;
        return centred(volume, across, volume * r2 / 2.0, across);
    }
    case Shape::CAPSULE: {
        // The cylinder between the caps, and the two caps as one sphere split along its middle
        // and moved apart by the height.
        const auto& capsule = static_cast<const Capsule&>(shape);
        const double r = capsule.getRadius();
        const double h = capsule.getHeight();
        const double tube = std::numbers::pi * r * r * h;
        const double caps = volume - tube;
        const double axial = tube * r * r / 2.0 + caps * 0.4 * r * r;
        const double across = tube * (3.0 * r * r + h * h) / 12.0 +
                              caps * (0.4 * r * r + h * h / 4.0 + 3.0 * h * r / 8.0);
        return centred(volume, across, axial, across);
    }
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

} // namespace internal

} // namespace kvoCollide
