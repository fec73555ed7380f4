/*
 * Translates engine collision shapes into Bullet ones, checking sizes and points before anything
 * is built from them. `buildShape` picks the translation by the shape's type, and groups call it
 * again for their children, so nesting can go to any depth. What gets built belongs to the
 * `ShapeStore`; the returned pointers are plain references into it and last as long as it does. A
 * refused shape gives null and leaves its reason in `ShapeBuild`, but a group still returns its
 * compound without that child, so a caller has to look at the fault as well as at the pointer.
 */
#include "kvoBullet/collision/Shapes.h"

#include "kvoBullet/collision/FacedHull.h"
#include "kvoBullet/collision/MeshShape.h"
#include "kvoBullet/world/Convert.h"
#include "kvoCollide/Box.h"
#include "kvoCollide/Capsule.h"
#include "kvoCollide/Convex.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/HeightField.h"
#include "kvoCollide/ShapeGroup.h"
#include "kvoCollide/Sphere.h"
#include "kvoCollide/Trimesh.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>
#include <cmath>

namespace kvoBullet {
namespace {

// The solver keeps a margin inside boxes and cylinders (a tenth of the smallest size at most, so
// that small shapes keep their form) and around hulls and meshes, where it lifts whatever rests
// on them: a tenth of a millimetre there.
constexpr btScalar maxMargin = 0.04;
constexpr btScalar hullMargin = 1e-4;

bool positive(double value)
{
    // NaN fails the comparison and infinity the finite check, so neither reaches a Bullet
    // constructor.
    return value > 0.0 && std::isfinite(value);
}

bool allFinite(const std::vector<kvo::Vec3>& points)
{
    return std::all_of(points.begin(), points.end(),
                       [](const kvo::Vec3& p) { return p.isFinite(); });
}

template <typename T, typename... Args>
T* keep(ShapeStore& store, Args&&... args)
{
    auto* shape = new T(std::forward<Args>(args)...);
    // The store owns every shape singly, children of compounds too: a Bullet compound does not
    // delete its children, so nothing is freed twice.
    store.shapes.emplace_back(shape);
    return shape;
}

btCollisionShape* refuse(ShapeBuild& build, const kvoCollide::Shape& shape, const char* what)
{
    // The first fault stays; later ones in the same build do not overwrite it.
    if (build.fault.empty()) {
        build.fault = "a " + shape.getTypeName() + " " + what;
    }
    return nullptr;
}

btCollisionShape* hull(const std::vector<kvo::Vec3>& points, ShapeStore& store)
{
    std::vector<btVector3> corners;
    corners.reserve(points.size());
    for (const kvo::Vec3& point : points) {
        corners.push_back(toBullet(point));
    }
    // The count goes to Bullet as an int, the corners as one contiguous array.
    auto* shape = keep<FacedHull>(store, corners.data(), static_cast<int>(corners.size()));
    shape->setMargin(hullMargin);
    return shape;
}

// The hull of a mesh's vertices reduced to the vertices it reaches farthest in a few dozen
// directions; the hull of them all when that fails (a flat mesh) or keeps no fewer.
btCollisionShape* reducedHull(const std::vector<kvo::Vec3>& vertices, ShapeStore& store,
                              ShapeBuild& build)
{
    // This hull serves the reduction alone and is not stored. `reduced` points to it, so it has to
    // outlive `buildHull`.
    btConvexHullShape full;
    for (const kvo::Vec3& vertex : vertices) {
        // The false puts off recomputing the bounding box at each point; one call after the loop
        // does it for them all.
        full.addPoint(toBullet(vertex), false);
    }
    full.recalcLocalAabb();
    // A margin here would push the support points outwards, and the reduced corners would no
    // longer be vertices of the mesh.
    full.setMargin(0.0);
    btShapeHull reduced(&full);
    // A hull of as many vertices as the mesh, or more (a flat mesh's hull repeats them), is
    // no reduction.
    if (!reduced.buildHull(0.0) || reduced.numVertices() < 4 ||
        static_cast<std::size_t>(reduced.numVertices()) >= vertices.size()) {
        // Without a reduction both counts grow alike: a mesh of 8 vertices adds 8 to each.
        build.meshVertices += vertices.size();
        build.hullVertices += vertices.size();
        return hull(vertices, store);
    }
    auto* shape = keep<FacedHull>(store, reduced.getVertexPointer(), reduced.numVertices());
    shape->setMargin(hullMargin);
    build.meshVertices += vertices.size();
    build.hullVertices += static_cast<std::size_t>(reduced.numVertices());
    return shape;
}

btCollisionShape* mesh(const kvoCollide::Trimesh& trimesh, ShapeStore& store, ShapeBuild& build)
{
    const auto& vertices = trimesh.getVertices();
    // Checked before the dynamic and the static way part, so both can count on finite vertices.
    if (trimesh.getNumTriangles() == 0 || !allFinite(vertices)) {
        return refuse(build, trimesh, "without triangles or with a non-finite vertex");
    }
    if (build.dynamic) {
        return reducedHull(vertices, store, build);
    }
    // Null is possible here and goes on to the caller as it is.
    btCollisionShape* shape = meshInPlace(trimesh, store, build);
    if (shape) {
        shape->setMargin(hullMargin);
    }
    return shape;
}

btCollisionShape* group(const kvoCollide::ShapeGroup& shapes, ShapeStore& store, ShapeBuild& build)
{
    // The false leaves out the compound's bounding box tree over its children.
    auto* compound = keep<btCompoundShape>(store, false);
    for (const auto& child : shapes.getShapes()) {
        // A child that cannot be built is left out and the rest still go in; the fault it set
        // remains for the caller.
        if (auto* built = buildShape(*child, store, build)) {
            compound->addChildShape(toBullet(child->getLocalTransform()), built);
        }
    }
    return compound;
}

// The solver's height field is centred on its bounding box, heights included: a compound
// lifts it back to where the samples say.
btCollisionShape* heightField(const kvoCollide::HeightField& field, ShapeStore& store,
                              ShapeBuild& build)
{
    const std::size_t nx = field.getResolutionX();
    const std::size_t ny = field.getResolutionY();
    // The terrain reads these heights in place, so they live in the store beside it and must not
    // be resized or freed while it is in use.
    auto& samples = store.samples.emplace_back(nx * ny);
    for (std::size_t y = 0; y < ny; ++y) {
        for (std::size_t x = 0; x < nx; ++x) {
            // Rows of x follow each other along y: with nx = 3, the sample at x = 1, y = 2 has
            // index 7.
            samples[y * nx + x] = field.getHeight(x, y);
        }
    }
    if (!std::all_of(samples.begin(), samples.end(), [](double h) { return std::isfinite(h); })) {
        return refuse(build, field, "with a non-finite height");
    }
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    // The 2 makes z the up axis, and the false keeps the default diagonal of the cells. The lowest
    // and highest sample set the bounding box that Bullet centres the field on.
    auto* terrain = keep<btHeightfieldTerrainShape>(
        store, static_cast<int>(nx), static_cast<int>(ny), samples.data(), *low, *high, 2, false);
    // Bullet spaces samples one unit apart, and n samples span n - 1 cells: 11 samples over a size
    // of 10 give a scale of 1. Heights are already in their final unit, so z keeps 1.
    terrain->setLocalScaling(btVector3(field.getSizeX() / static_cast<double>(nx - 1),
                                       field.getSizeY() / static_cast<double>(ny - 1), 1.0));
    auto* placed = keep<btCompoundShape>(store, false);
    // Heights from 2 to 6 would be centred on 0, spanning -2 to 2; lifting them by (2 + 6) / 2 = 4
    // puts them back.
    placed->addChildShape(
        btTransform(btQuaternion::getIdentity(), btVector3(0, 0, (*low + *high) / 2.0)), terrain);
    return placed;
}

} // namespace

btCollisionShape* buildShape(const kvoCollide::Shape& shape, ShapeStore& store, ShapeBuild& build)
{
    // The type decides each static cast below, so a case must cast to the class that reports that
    // type.
    switch (shape.getType()) {
    case kvoCollide::Shape::BOX: {
        const kvo::Vec3& h = static_cast<const kvoCollide::Box&>(shape).getHalfExtents();
        if (!positive(h.x) || !positive(h.y) || !positive(h.z)) {
            return refuse(build, shape, "with a non-positive or non-finite size");
        }
        auto* box = keep<btBoxShape>(store, toBullet(h));
        // From the half extents: a smallest one of 0.05 gives a margin of 0.005, one of 1 would
        // give 0.1 and is capped at 0.04. Bullet shrinks the core by the margin, so the outer size
        // stays the same.
        box->setMargin(std::min(maxMargin, 0.1 * std::min({h.x, h.y, h.z})));
        return box;
    }
    case kvoCollide::Shape::SPHERE: {
        const double radius = static_cast<const kvoCollide::Sphere&>(shape).getRadius();
        if (!positive(radius)) {
            return refuse(build, shape, "with a non-positive or non-finite radius");
        }
        // No margin is set, as Bullet treats a sphere's whole radius as its margin; the same goes
        // for the capsule below.
        return keep<btSphereShape>(store, radius);
    }
    case kvoCollide::Shape::CYLINDER:
    case kvoCollide::Shape::CAPSULE: {
        const auto& rounded = static_cast<const kvoCollide::RoundedShape&>(shape);
        const double radius = rounded.getRadius();
        const double height = rounded.getHeight();
        const bool capsule = shape.getType() == kvoCollide::Shape::CAPSULE;
        // A capsule of zero height is still a ball and passes; a cylinder of zero height is a flat
        // disc and is refused.
        if (!positive(radius) || !std::isfinite(height) || height < 0.0 ||
            (!capsule && height == 0.0)) {
            return refuse(build, shape, "with a non-positive or non-finite size");
        }
        if (capsule) {
            // Bullet takes the height between the centres of the caps: radius 0.5 and height 1
            // stand 2 tall in all.
            return keep<btCapsuleShape>(store, radius, height);
        }
        // Bullet wants half extents here, not the full height: radius 0.5 and height 2 become
        // (0.5, 1, 0.5).
        auto* cylinder = keep<btCylinderShape>(store, btVector3(radius, height / 2.0, radius));
        cylinder->setMargin(std::min(maxMargin, 0.1 * std::min(radius, height / 2.0)));
        return cylinder;
    }
    case kvoCollide::Shape::CONVEX: {
        const auto& points = static_cast<const kvoCollide::Convex&>(shape).getVertices();
        if (points.empty() || !allFinite(points)) {
            return refuse(build, shape, "without points or with a non-finite point");
        }
        return hull(points, store);
    }
    case kvoCollide::Shape::TRIMESH:
        return mesh(static_cast<const kvoCollide::Trimesh&>(shape), store, build);
    case kvoCollide::Shape::GROUP:
        return group(static_cast<const kvoCollide::ShapeGroup&>(shape), store, build);
    case kvoCollide::Shape::HEIGHT_FIELD:
        return heightField(static_cast<const kvoCollide::HeightField&>(shape), store, build);
    }
    // The switch has no default, so a type it does not list ends up here.
    return refuse(build, shape, "of an unknown kind");
}

} // namespace kvoBullet
