/*
 * Builds the bodily parts of a scene from table entries: assemblies, materials, shapes, bodies,
 * geometries and observer frames. A method called per entry makes one object, gives it its
 * identity, fills it from the fields, adds it to its parent or owner where it has one, and records
 * it for later lookups. Assemblies must therefore be read before the bodies and observer frames
 * that name them, and owners before their geometries. A geometry's material and shape are only
 * noted at first and joined in geometriesEnd, which also refuses a shape that has found no place.
 */
#include "SceneObjectReader.h"

#include "kvo/Defaults.h"
#include "kvoCollide/Box.h"
#include "kvoCollide/Capsule.h"
#include "kvoCollide/Convex.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/HeightField.h"
#include "kvoCollide/ShapeGroup.h"
#include "kvoCollide/Sphere.h"
#include "kvoCollide/Trimesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace kvoIO::scene {

namespace {

// Groups the flat list by threes, so 9 numbers give 3 points. An empty list passes and gives no
// points; the triangle mesh case refuses that itself.
std::vector<kvo::Vec3> points(const Fields& fields)
{
    const auto& flat = fields.numbers("vertices");
    // The loop below steps by 3 and stops only on hitting the end exactly; with 7 numbers it would
    // step past it.
    if (flat.size() % 3 != 0) {
        fields.fail("has a vertex list whose length is no multiple of 3");
    }
    std::vector<kvo::Vec3> vertices;
    vertices.reserve(flat.size() / 3);
    for (auto coordinate = flat.begin(); coordinate != flat.end(); coordinate += 3) {
        vertices.emplace_back(coordinate[0], coordinate[1], coordinate[2]);
    }
    return vertices;
}

} // namespace

void ObjectReader::assemblies(const Fields& fields, std::size_t i)
{
    kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly(fields.name());
    identify(*assembly, fields);
    fields.frame(*assembly->getFrame());
    // A parent comes before its children, so parents cannot form a cycle.
    auto* parent = find<kvoSDK::Assembly>(fields, "parent", "earlier assembly");
    // Being first and having no parent must go together: entry 0 with a parent fails, and so does
    // entry 3 without one. This leaves a single root.
    if ((i == 0) != (parent == nullptr)) {
        fields.fail(i == 0 ? "is the root but names a parent" : "names no parent");
    }
    nest(fields, assembly.get(), parent, "assemblies");
    if (parent) {
        parent->add(assembly.get());
    } else {
        m_root = assembly;
    }
    record(*assembly);
}

// Gives an object the level after its parent's: a root gets 1, its child 2, a grandchild 3. The
// parent must have gone through here before, since at() throws for an unknown one. Assemblies and
// shapes share the map, which is keyed by address.
std::uint32_t ObjectReader::nest(const Fields& fields, const void* object, const void* parent,
                                 const char* what)
{
    const std::uint32_t level = parent ? m_levels.at(parent) + 1 : 1;
    if (level > maxSceneNesting) {
        fields.fail("nests " + std::string(what) + " deeper than " +
                    std::to_string(maxSceneNesting) + " levels");
    }
    m_levels.emplace(object, level);
    return level;
}

void ObjectReader::assembliesEnd()
{
    // Only the first entry sets m_root, so it is still null when the table had no entries.
    if (!m_root) {
        throw ReadError("the document has no root assembly");
    }
}

void ObjectReader::materials(const Fields& fields, std::size_t)
{
    kvo::MaterialRef material = new kvo::Material(fields.name());
    identify(*material, fields);
    material->getBulkMaterial()->setDensity(fields.real("density"));
    material->getBulkMaterial()->setYoungsModulus(fields.real("youngsModulus"));
    m_materialOrder.push_back(material);
    record(*material);
}

kvoCollide::ShapeRef ObjectReader::makeShape(const Fields& fields)
{
    using kvoCollide::Shape;
    // The limit is the highest number let through, so a larger one fails while it is read. The
    // default case is for numbers within the limit that have no case here.
    switch (fields.count("type", Shape::HEIGHT_FIELD)) {
    case Shape::GROUP:
        return new kvoCollide::ShapeGroup();
    case Shape::BOX:
        return new kvoCollide::Box(fields.vec("halfExtents"));
    case Shape::SPHERE:
        return new kvoCollide::Sphere(fields.real("radius"));
    case Shape::CAPSULE:
        return new kvoCollide::Capsule(fields.real("radius"), fields.real("height"));
    case Shape::CYLINDER:
        return new kvoCollide::Cylinder(fields.real("radius"), fields.real("height"));
    case Shape::CONVEX:
        return new kvoCollide::Convex(points(fields));
    case Shape::TRIMESH: {
        auto vertices = points(fields);
        // The limit is the last valid index, 3 for 4 vertices. Without vertices, size() - 1 would
        // wrap to a huge number, so 0 is used and the test below refuses the mesh.
        const auto& listed = fields.counts("indices", vertices.empty() ? 0 : vertices.size() - 1);
        std::vector<std::uint32_t> indices(listed.begin(), listed.end());
        if (vertices.empty() || indices.empty() || indices.size() % 3 != 0) {
            fields.fail("is a triangle mesh without vertices or whole triangles");
        }
        if (vertices.size() > kvo::defaults::maxMeshVertices ||
            indices.size() / 3 > kvo::defaults::maxMeshTriangles) {
            fields.fail("is a triangle mesh of " + std::to_string(vertices.size()) +
                        " vertices and " + std::to_string(indices.size() / 3) +
                        " triangles; a mesh has at most " +
                        std::to_string(kvo::defaults::maxMeshVertices) + " vertices and " +
                        std::to_string(kvo::defaults::maxMeshTriangles) + " triangles");
        }
        return new kvoCollide::Trimesh(std::move(vertices), std::move(indices),
                                       static_cast<std::uint32_t>(fields.count("options")));
    }
    case Shape::HEIGHT_FIELD: {
        const auto& resolution = fields.array("resolution", 2);
        const auto size = fields.reals<2>("size");
        const auto& heights = fields.numbers("heights");
        const auto x = fields.count(resolution[0], "resolution");
        const auto y = fields.count(resolution[1], "resolution");
        // Before the field is made: the samples it claims are allocated there.
        if (heights.size() != x * y) {
            fields.fail("does not have one height per sample: " + std::to_string(heights.size()) +
                        " heights for " + std::to_string(x) + " by " + std::to_string(y) +
                        " samples");
        }
        kvoCollide::HeightFieldRef field;
        // readScene catches only ReadError and bad_alloc, so the constructor's invalid_argument is
        // turned into a failure of this entry here.
        try {
            field = new kvoCollide::HeightField(x, y, size[0], size[1]);
        } catch (const std::invalid_argument& e) {
            fields.fail(std::string("is no valid height field: ") + e.what());
        }
        // Heights are listed row by row with the column running fastest: with 3 columns, the
        // height at position 4 goes to column 1, row 1.
        auto height = heights.begin();
        for (std::size_t row = 0; row < y; ++row) {
            for (std::size_t column = 0; column < x; ++column) {
                field->setHeight(column, row, *height++);
            }
        }
        return field;
    }
    default:
        fields.fail("has an unknown shape type");
    }
}

void ObjectReader::shapes(const Fields& fields, std::size_t)
{
    auto shape = makeShape(fields);
    identify(*shape, fields);
    kvo::AffineMatrix4x4 transform;
    // The 16 numbers run row by row: entry 7 lands at row 1, column 3.
    const auto entries = fields.reals<16>("transform");
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            transform(row, column) = entries[static_cast<std::size_t>(row * 4 + column)];
        }
    }
    shape->setLocalTransform(transform);
    if (fields.has("color")) {
        const auto c = fields.reals<4>("color");
        shape->setRenderData(new kvoCollide::RenderData({c[0], c[1], c[2], c[3]}));
    }
    auto* parent = find<kvoCollide::Shape>(fields, "parent", "earlier shape");
    if (parent) {
        // Checked before the static_cast below, which would treat any shape as a group.
        if (parent->getType() != kvoCollide::Shape::GROUP) {
            fields.fail("names a parent that is no shape group");
        }
    }
    nest(fields, shape.get(), parent, "shape groups");
    if (parent) {
        static_cast<kvoCollide::ShapeGroup*>(parent)->add(shape.get());
    }
    m_shapeOrder.push_back(shape);
    record(*shape);
    // Being in a group counts as the shape's one place: geometriesEnd then lets no geometry claim
    // it and does not report it as left over.
    if (parent) {
        m_objects.take(shape->getUuid());
    }
}

void ObjectReader::bodies(const Fields& fields, std::size_t)
{
    kvo::RigidBodyRef body = new kvo::RigidBody(fields.name());
    identify(*body, fields);
    auto& assembly = require<kvoSDK::Assembly>(fields, "assembly", "assembly");
    fields.frame(*body->getFrame());
    fields.frame(*body->getCmFrame(), "cmRotate", "cmTranslate");
    body->setVelocity(fields.vec("velocity"));
    body->setAngularVelocity(fields.vec("angularVelocity"));
    if (!body->setMotionControl(static_cast<int>(fields.count("motionControl", 3)))) {
        fields.fail("has an unknown motion control");
    }
    auto* mass = body->getMassProperties();
    const auto inertia = fields.reals<9>("inertia");
    const auto mask = static_cast<std::uint32_t>(fields.count("autoGenerateMask"));
    mass->setMass(fields.real("mass"));
    mass->setInertiaTensor(
        kvo::SPDMatrix3x3(kvo::Matrix3x3(inertia[0], inertia[1], inertia[2], inertia[3], inertia[4],
                                         inertia[5], inertia[6], inertia[7], inertia[8])));
    // Set after mass and inertia, so the document's mask is what remains whatever those setters do
    // to it.
    mass->setAutoGenerateMask(mask);
    assembly.add(body.get());
    record(*body);
}

void ObjectReader::geometries(const Fields& fields, std::size_t index)
{
    kvoCollide::GeometryRef geometry = new kvoCollide::Geometry();
    identify(*geometry, fields);
    geometry->setName(fields.name());
    fields.frame(*geometry->getFrame());
    geometry->setEnableCollisions(fields.flag("enableCollisions"));
    geometry->setEnableMassProperties(fields.flag("enableMassProperties"));
    // Only noted here: geometriesEnd looks both up, so neither has to be recorded yet. The link
    // holds a plain pointer, so the geometry has to live until then.
    m_geometryLinks.push_back({geometry.get(), index, referenced(fields, "material", "material"),
                               referenced(fields, "shape", "shape")});
    const auto listedIds = fields.array("groupIds");
    std::vector<std::uint32_t> ids;
    ids.reserve(listedIds.size());
    for (const auto& id : listedIds) {
        ids.push_back(static_cast<std::uint32_t>(fields.count(id, "groupIds")));
    }
    geometry->addGroups(ids);
    const auto listedNames = fields.array("groupNames");
    std::vector<kvo::Name> names;
    names.reserve(listedNames.size());
    for (const auto& name : listedNames) {
        names.emplace_back(fields.text(name, "groupNames"));
    }
    geometry->addGroups(names);
    const auto& owner = fields.text("owner");
    const auto ownerUuid = parseUuid(owner);
    // An owner that does not parse as an identity leaves both pointers null and ends in the
    // failure below, as does the identity of some other kind of object.
    auto* body = ownerUuid ? lookup<kvo::RigidBody>(*ownerUuid) : nullptr;
    auto* assembly = ownerUuid ? lookup<kvoSDK::Assembly>(*ownerUuid) : nullptr;
    if (body) {
        // The file holds the body's mass properties: nothing is generated from the geometry.
        body->add(geometry.get(), false);
    } else if (assembly) {
        assembly->add(geometry.get());
    } else {
        fields.fail("\"owner\" names no body or assembly " + owner);
    }
    record(*geometry);
}

// Joins geometries to their materials and shapes. It must run after those have been recorded too,
// because require fails on a reference it cannot find.
void ObjectReader::geometriesEnd()
{
    // The links already hold the references, so the fields stand on an empty entry and serve to
    // name the table and index in failures.
    Entry none;
    none.reset(true);
    for (const auto& link : m_geometryLinks) {
        const Fields fields(none, tables[4].name, link.index);
        if (link.material) {
            link.geometry->setMaterial(&require<kvo::Material>(fields, *link.material, "material"));
        }
        if (link.shape) {
            auto& shape = require<kvoCollide::Shape>(fields, *link.shape, "shape");
            // take succeeds once per shape, so this fails if a group or an earlier geometry
            // already has it.
            if (!m_objects.take(shape.getUuid())) {
                fields.fail("names a shape that belongs elsewhere");
            }
            link.geometry->add(&shape, shape.getLocalTransform());
        }
    }
    for (const auto& shape : m_shapeOrder) {
        if (!m_objects.taken(shape->getUuid())) {
            throw ReadError("shape " + shape->getUuid().str() + " belongs to no geometry or group");
        }
    }
}

void ObjectReader::observerFrames(const Fields& fields, std::size_t)
{
    auto& assembly = require<kvoSDK::Assembly>(fields, "assembly", "assembly");
    // find may give null, so an observer can go without a body, whereas the assembly is required.
    kvo::ObserverFrameRef observer =
        new kvo::ObserverFrame(find<kvo::RigidBody>(fields, "body", "body"));
    identify(*observer, fields);
    observer->setName(fields.name());
    fields.frame(*observer->getFrame());
    assembly.add(observer.get());
    record(*observer);
}

} // namespace kvoIO::scene
