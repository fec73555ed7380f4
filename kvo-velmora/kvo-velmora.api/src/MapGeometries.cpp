// Contact geometries: engine collision geometries made from the fields of boxes, cylinders,
// capsules, spheres and meshes, or taken back from the shape cache by a geometry's "uuid".

#include "kvovelmora/VelmoraToKvoMapper.h"

#include "ValueText.h"
#include "kvovelmora/EngineName.h"
#include "kvovelmora/KvoVelmoraErrors.h"
#include "kvovelmora/ShapeLimits.h"

#include "kvoCollide/Box.h"
#include "kvoCollide/Capsule.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/Sphere.h"
#include "kvoUtil/ConvexReaderWriter.h"
#include "kvoUtil/TrimeshReaderWriter.h"
#include "velmora/Annotation.h"
#include "velmora/Log.h"
#include "velmora/Math/Vec3.h"
#include "velmora/Physics3D/Charges/Box.h"
#include "velmora/Physics3D/Charges/Capsule.h"
#include "velmora/Physics3D/Charges/ContactGeometry.h"
#include "velmora/Physics3D/Charges/ConvexMesh.h"
#include "velmora/Physics3D/Charges/Cylinder.h"
#include "velmora/Physics3D/Charges/ExternalTriMeshGeometry.h"
#include "velmora/Physics3D/Charges/Sphere.h"
#include "velmora/Physics3D/Charges/TriMesh.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace kvovelmora {

namespace {

namespace Charges = velmora::Physics3D::Charges;

// What the engine's mesh builders are asked for.
constexpr std::uint32_t meshOptions = 64;

// A null vertex is replaced by a default point rather than left out: dropping it would shift all
// later vertices, and the triangle indices of a mesh would then name the wrong ones.
std::vector<kvo::Vec3> engineVertices(velmora::Core::MemberRefs<velmora::Math::Vec3> vertices)
{
    std::vector<kvo::Vec3> result;
    result.reserve(vertices.size());
    for (const auto* vertex : vertices) {
        result.push_back(vertex != nullptr ? VelmoraToKvoMapper::mapVec3(*vertex, 1.0)
                                           : kvo::Vec3());
    }
    return result;
}

// The length of the result is the length of a times the distance of b from the line along a, which
// is how withoutVolume measures distances from a line.
kvo::Vec3 cross(const kvo::Vec3& a, const kvo::Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double dot(const kvo::Vec3& a, const kvo::Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// What keeps finite points from spanning a volume, as their hull: too few of them, or all on one
// point, line or plane (within a billionth of their extent); empty when they span one.
std::string withoutVolume(const std::vector<kvo::Vec3>& points)
{
    // This also guards the code below, which takes the first point and needs at least one to
    // choose from.
    if (points.size() < 4) {
        return fmt::format("it has {} of the four points a hull needs at least, and collides as "
                           "nothing",
                           points.size());
    }
    // Returns the point with the largest measure, the first of them on a tie. It is used three
    // times: for the distance from a point, from a line and from a plane.
    const auto farthest = [&points](auto&& measure) {
        return *std::max_element(points.begin(), points.end(), [&](const auto& p, const auto& q) {
            return measure(p) < measure(q);
        });
    };
    // Everything is measured from the first point. The points (0,0,0), (2,0,0), (0,3,0) and
    // (0,0,1) give ab = (0,3,0), and so an extent of 3.
    const kvo::Vec3& a = points.front();
    const kvo::Vec3 ab = farthest([&](const kvo::Vec3& p) { return (p - a).length(); }) - a;
    const double extent = ab.length();
    const double least = 1e-9 * extent;
    // Since ab is the same for every point, the longest cross product belongs to the point
    // farthest from the line through a along ab; in the example that is (2,0,0).
    const kvo::Vec3 ac =
        farthest([&](const kvo::Vec3& p) { return cross(ab, p - a).length(); }) - a;
    const kvo::Vec3 normal = cross(ab, ac);
    // The normal's length is extent times width, so dividing by the extent leaves the distance
    // from the line: 6 / 3 = 2 in the example. The test keeps coinciding points from dividing by
    // zero.
    const double width = extent > 0.0 ? normal.length() / extent : 0.0;
    // The height is the largest distance from the plane through a, b and c, in the example 6 / 6 =
    // 1. It is worked out only when the width counts as more than zero, as the normal is otherwise
    // too short to give a direction or to divide by.
    const double height = width > least
                              ? std::abs(dot(normal, farthest([&](const kvo::Vec3& p) {
                                                         return std::abs(dot(normal, p - a));
                                                     }) - a)) /
                                    normal.length()
                              : 0.0;
    if (height > least) {
        return {};
    }
    // The order of the tests matters: coinciding points also have a width of 0 that is not above
    // the limit of 0, and would otherwise be described as lying on a line.
    const char* form = extent == 0.0    ? "are one point"
                       : width <= least ? "lie on one line"
                                        : "lie in one plane";
    return fmt::format("its {} points {}, and its hull spans no volume", points.size(), form);
}

// The paths read as meshes are absolute POSIX paths; nothing is resolved against a folder.
bool isAbsolutePath(const std::string& path)
{
    // The empty path is ruled out first because front() must not be called on an empty string.
    return !path.empty() && path.front() == '/';
}

// Appends a geometry for each of the holder's direct members of kind T that no geometry was
// made for yet, in the order the holder lists them.
template <typename T, typename Make>
void mapGeometriesOfKind(
    MemberIndex& holder,
    std::unordered_map<VelmoraToKvoMapper::GeometryPtr, kvoCollide::GeometryRef>& mapped,
    kvoCollide::GeometryRefVector& result, Make make)
{
    // The map is shared with the shape cache: a geometry that handleCachedShapes has already
    // entered is skipped here, and so is one made by an earlier call.
    for (const auto& model : holder.fieldsOf<T>()) {
        if (mapped.count(model)) {
            continue;
        }
        kvoCollide::GeometryRef geometry = make(*model);
        mapped.emplace(model, geometry);
        result.push_back(geometry);
    }
}

} // namespace

// Collects a holder's geometries in two passes. Those found in the shape cache come first and are
// entered in m_geometries; the second pass then builds from their fields only the ones not entered
// yet.
kvoCollide::GeometryRefVector
VelmoraToKvoMapper::mapHeldGeometries(const velmora::Core::Object& holder)
{
    kvoCollide::GeometryRefVector result;
    if (m_kvoCache) {
        for (const auto& model : membersOf(holder).fieldsOf<Charges::ContactGeometry>()) {
            for (const auto& annotation : model->findAnnotations("uuid")) {
                if (!annotation->isString()) {
                    continue;
                }
                // An unknown uuid or a cached shape that fails to load gives null here. The
                // geometry is then not entered in m_geometries, so the second pass builds it from
                // its fields.
                if (kvoCollide::GeometryRef geometry =
                        handleCachedShapes(model, annotation->asString())) {
                    result.push_back(geometry);
                }
            }
        }
    }
    for (const auto& geometry : mapObjectGeometries(holder)) {
        result.push_back(geometry);
    }
    return result;
}

// The result is ordered by kind, boxes first and triangle meshes last, and within a kind as the
// holder lists its members. Geometries that already have an entry in m_geometries are not returned
// again.
kvoCollide::GeometryRefVector
VelmoraToKvoMapper::mapObjectGeometries(const velmora::Core::Object& object)
{
    MemberIndex& holder = membersOf(object);
    kvoCollide::GeometryRefVector result;
    // A shape the engine cannot build, or whose volume it cannot compute with, is an error at
    // the shape; its geometry is made all the same, as the mapping goes on.
    const auto requireBuildable = [this](const Charges::ContactGeometry& shape,
                                         std::initializer_list<ShapeSize> sizes,
                                         kvoCollide::GeometryRef geometry) {
        // The shape is dereferenced, so this check is only for geometries that have one. Boxes,
        // cylinders, capsules and spheres do, as their shapes are made on the spot; the meshes may
        // end up without a shape and report their own errors instead.
        if (const auto fault = findShapeFault(sizes, *geometry->getShape())) {
            // When the fault lies in one size the message names the shape and that field, such as
            // its radius; otherwise it is put down to the shape as a whole.
            reportAt(fault->code, shape,
                     fault->size != nullptr
                         ? shape.getName() + "." + valueText(fault->size, fault->value)
                         : valueText(shape.getName(), fault->value));
        }
        return geometry;
    };
    mapGeometriesOfKind<Charges::Box>(
        holder, m_geometries, result, [this, &requireBuildable](const Charges::Box& box) {
            // A missing size is checked as zero in all three directions, so it goes through the
            // same fault check as a size that was written out.
            const auto* size = box.size_ref();
            return requireBuildable(box,
                                    {{"size.x", size ? size->x() : 0.0},
                                     {"size.y", size ? size->y() : 0.0},
                                     {"size.z", size ? size->z() : 0.0}},
                                    mapBox(box));
        });
    mapGeometriesOfKind<Charges::Cylinder>(
        holder, m_geometries, result, [this, &requireBuildable](const Charges::Cylinder& cylinder) {
            return requireBuildable(
                cylinder, {{"radius", cylinder.radius()}, {"height", cylinder.height()}},
                makeGeometry(new kvoCollide::Cylinder(cylinder.radius(), cylinder.height()),
                             cylinder));
        });
    mapGeometriesOfKind<Charges::Capsule>(
        holder, m_geometries, result, [this, &requireBuildable](const Charges::Capsule& capsule) {
            return requireBuildable(
                capsule, {{"radius", capsule.radius()}, {"height", capsule.height(), true}},
                makeGeometry(new kvoCollide::Capsule(capsule.radius(), capsule.height()), capsule));
        });
    mapGeometriesOfKind<Charges::Sphere>(
        holder, m_geometries, result, [this, &requireBuildable](const Charges::Sphere& sphere) {
            return requireBuildable(sphere, {{"radius", sphere.radius()}},
                                    makeGeometry(new kvoCollide::Sphere(sphere.radius()), sphere));
        });
    mapGeometriesOfKind<Charges::ExternalTriMeshGeometry>(
        holder, m_geometries, result, [this](const Charges::ExternalTriMeshGeometry& mesh) {
            return mapExternalTriMeshGeometry(mesh);
        });
    mapGeometriesOfKind<Charges::ConvexMesh>(
        holder, m_geometries, result,
        [this](const Charges::ConvexMesh& mesh) { return mapConvexMesh(mesh); });
    mapGeometriesOfKind<Charges::TriMesh>(
        holder, m_geometries, result,
        [this](const Charges::TriMesh& mesh) { return mapTriMesh(mesh); });
    return result;
}

kvoCollide::GeometryRef VelmoraToKvoMapper::mapBox(const Charges::Box& box)
{
    const auto* size = box.size_ref();
    // The model gives full edge lengths and the engine box takes half of them: a size of (2, 4, 6)
    // becomes (1, 2, 3).
    const kvo::Vec3 halfExtents = size != nullptr ? mapVec3(*size, 0.5) : kvo::Vec3();
    return makeGeometry(new kvoCollide::Box(halfExtents), box);
}

kvoCollide::GeometryRef VelmoraToKvoMapper::mapConvexMesh(const Charges::ConvexMesh& mesh)
{
    const std::vector<kvo::Vec3> points = engineVertices(mesh.vertices_ref());
    const kvoCollide::ConvexRef shape = kvoUtil::ConvexReaderWriter::createConvex(points);
    // withoutVolume compares lengths and is meant for finite points only, so a mesh with any other
    // point gets no warning from here.
    const bool finite = std::all_of(points.begin(), points.end(),
                                    [](const kvo::Vec3& point) { return point.isFinite(); });
    if (const auto owner = mesh.getOwner(); finite) {
        // A flat or too small mesh is only warned about; the geometry is made from the engine's
        // shape either way.
        if (const std::string fault = withoutVolume(points); !fault.empty()) {
            warnAt(mesh, fmt::format("ConvexMesh {} of {}: {}", mesh.getName(),
                                     owner ? owner->getName() : mesh.getName(), fault));
        }
    }
    return makeGeometry(shape.get(), mesh);
}

kvoCollide::GeometryRef
VelmoraToKvoMapper::mapExternalTriMeshGeometry(const Charges::ExternalTriMeshGeometry& mesh)
{
    const std::string path = mesh.path();
    VELMORA_LOG_DEBUG("External obj file path: {}", path);
    // A path that is not absolute is reported and never opened. The geometry is still made,
    // without a shape, so that the caller has one to enter and return.
    if (!isAbsolutePath(path)) {
        reportAt(velmora::kvoerror::PathNotAbsolute, mesh, path);
        return makeGeometry(nullptr, mesh);
    }
    const auto* scale = mesh.scale_ref();
    // A missing scale means 1 in every direction. The factors go on the diagonal of the matrix, so
    // a scale of (2, 1, 1) stretches the mesh along x alone.
    const kvo::Vec3 factors = scale != nullptr ? mapVec3(*scale, 1.0) : kvo::Vec3(1.0, 1.0, 1.0);
    const kvoCollide::TrimeshRef shape = kvoUtil::TrimeshReaderWriter::createTrimesh(
        path, meshOptions, kvo::Matrix3x3::diagonal(factors.x, factors.y, factors.z));
    if (!shape) {
        reportAt(velmora::kvoerror::InvalidObjFile, mesh);
    }
    return makeGeometry(shape.get(), mesh);
}

kvoCollide::GeometryRef VelmoraToKvoMapper::mapTriMesh(const Charges::TriMesh& mesh)
{
    std::vector<std::uint32_t> indices;
    // A negative index is not caught here: -1 becomes 4294967295, and judging the indices is left
    // to the mesh builder.
    for (const std::int64_t index : mesh.indices()) {
        // The low 32 bits.
        indices.push_back(static_cast<std::uint32_t>(index));
    }
    // Receives the builder's reason when it makes no mesh. It goes into the warning below unless
    // the mesh has no indices, which is then given as the reason instead.
    std::string refusal;
    const kvoCollide::TrimeshRef shape = kvoUtil::TrimeshReaderWriter::createTrimesh(
        engineVertices(mesh.vertices_ref()), indices, meshOptions, kvo::Matrix3x3(), kvo::Vec3(),
        &refusal);
    if (!shape) {
        reportAt(velmora::kvoerror::TrimeshCreationFailed, mesh);
        // The error's own text names neither the mesh nor the fault.
        warnAt(mesh,
               fmt::format("TriMesh {} is refused: {}; its `indices` list each triangle as "
                           "three indices into its `vertices`, the first vertex 0",
                           mesh.getName(), indices.empty() ? "it has no `indices`" : refusal));
    }
    return makeGeometry(shape.get(), mesh);
}

// The one place in this code where an engine geometry is created, so built and cached shapes get
// the same name, transform, flags and material. The shape may be null, as it is for a mesh that
// could not be made.
kvoCollide::GeometryRef VelmoraToKvoMapper::makeGeometry(kvoCollide::Shape* shape,
                                                         const Charges::ContactGeometry& model)
{
    kvoCollide::GeometryRef geometry = new kvoCollide::Geometry(shape);
    mapGeometryProperties(model, *geometry);
    return geometry;
}

void VelmoraToKvoMapper::mapGeometryProperties(const Charges::ContactGeometry& model,
                                               kvoCollide::Geometry& geometry)
{
    // mapGeometryToCollisionGroup later finds the geometry on its body by exactly this name.
    geometry.setName(mapName(engineName(model)));
    if (const auto* transform = model.local_transform_ref()) {
        mapLocalTransform(*geometry.getFrame(), *transform);
    }
    geometry.setEnableCollisions(model.enable_collisions());
    geometry.setEnableMassProperties(model.include_in_mass_properties());
    const auto material = model.material();
    // With no material, or the default one, the geometry's material is left as the engine made it.
    if (!material || material->is_default_material()) {
        return;
    }
    // The material is added to the simulation's material manager before the geometry refers to it.
    // If the lookup finds none, the geometry stays without one of its own.
    if (const kvo::MaterialRef engineMaterial = lookupMaterial(material)) {
        m_simulation->getMaterialManager()->add(engineMaterial.get());
        geometry.setMaterial(engineMaterial.get());
    }
}

// Makes a geometry from a cached shape. The shape alone comes from the cache; name, transform,
// flags and material are still taken from the model. Needs m_kvoCache to be set, which
// mapHeldGeometries checks before it calls.
kvoCollide::GeometryRef VelmoraToKvoMapper::handleCachedShapes(const GeometryPtr& model,
                                                               const std::string& uuid)
{
    // Two kinds of failure are told apart: an empty result means the cache has nothing under this
    // uuid and is no error, while a result holding a null shape is logged as a failed load.
    const auto cached = m_kvoCache->readCollisionShape(uuid);
    if (!cached) {
        return {};
    }
    VELMORA_LOG_TRACE("Loading {} from shape cache", uuid);
    const kvoCollide::ShapeRef& cachedShape = *cached;
    // The first geometry takes the cached shape itself and later ones with the same uuid take a
    // clone, so that they do not share one shape object. The null test keeps clone() from being
    // called on a shape that failed to load.
    const kvoCollide::ShapeRef shape =
        m_kvoCache->isConsumed(uuid) && cachedShape ? cachedShape->clone() : cachedShape;
    if (!shape) {
        VELMORA_LOG_ERROR("Failed to load shape from cache");
        return {};
    }
    kvoCollide::GeometryRef geometry = makeGeometry(shape.get(), *model);
    // This entry is what keeps mapObjectGeometries from building the same geometry a second time.
    m_geometries.emplace(model, geometry);
    // The flag is set only once a geometry has been made, so a failed load does not count as a use
    // of the shape.
    m_kvoCache->flagAsConsumed(uuid);
    return geometry;
}

} // namespace kvovelmora
