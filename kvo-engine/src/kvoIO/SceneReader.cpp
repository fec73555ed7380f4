#include "SceneReader.h"
#include "SceneJoints.h"
#include "SceneObjects.h"
#include "SceneParsing.h"
#include "kvoIO/SceneFile.h"

#include "kvo/BoxFrictionModel.h"
#include "kvo/ConstantNormalForceOrientedBoxFrictionModel.h"
#include "kvo/Defaults.h"
#include "kvo/FrictionController.h"
#include "kvo/IterativeProjectedConeFriction.h"
#include "kvo/LockController.h"
#include "kvo/OrientedBoxFrictionModel.h"
#include "kvo/OrientedIterativeProjectedConeFrictionModel.h"
#include "kvo/OrientedScaleBoxFrictionModel.h"
#include "kvo/RangeController.h"
#include "kvo/ScaleBoxFrictionModel.h"
#include "kvo/TargetSpeedController.h"
#include "kvoCollide/Box.h"
#include "kvoCollide/Capsule.h"
#include "kvoCollide/Convex.h"
#include "kvoCollide/Cylinder.h"
#include "kvoCollide/HeightField.h"
#include "kvoCollide/ShapeGroup.h"
#include "kvoCollide/Sphere.h"
#include "kvoCollide/Trimesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace kvoIO {

using scene::Entry;
using scene::Fields;
using scene::parse;
using scene::parseUuid;
using scene::ReadError;

namespace {

using scene::ObjectKind;

// The kind under which the object table holds an object of the type.
template <typename T>
constexpr ObjectKind objectKind = ObjectKind::UNNAMED;
template <>
constexpr ObjectKind objectKind<kvoSDK::Assembly> = ObjectKind::ASSEMBLY;
template <>
constexpr ObjectKind objectKind<kvo::Material> = ObjectKind::MATERIAL;
template <>
constexpr ObjectKind objectKind<kvoCollide::Shape> = ObjectKind::SHAPE;
template <>
constexpr ObjectKind objectKind<kvo::RigidBody> = ObjectKind::BODY;
template <>
constexpr ObjectKind objectKind<kvoCollide::Geometry> = ObjectKind::GEOMETRY;
template <>
constexpr ObjectKind objectKind<kvo::Constraint> = ObjectKind::CONSTRAINT;

// The objects of one document, made fresh, and what it asks of the simulation. Entries are
// read as they are parsed; an entry that refers to a table not read to its end yet waits until
// it is (only the order of the members decides which wait).
class Reader : public scene::DocumentReader {
public:
    scene::MemberKind kindOf(const std::string& key) const override;
    scene::ArrayForm arrayForm(const std::string& table, const std::string& key) const override;
    void entry(const std::string& table, const Entry& entry) override;
    void tableEnd(const std::string& table) override;
    void value(const std::string& key, const scene::Scalar& value) override
    {
        m_values.insert_or_assign(key, value);
    }

    // The checks that need the whole document, after parsing; `failure` is the first refusal
    // of an entry.
    void finish(const std::optional<ReadError>& failure);
    void commit(kvoSDK::Simulation& simulation, kvoSDK::Assembly& target);

private:
    // A table of the document: how each entry is read, the tables (bits of their indices in
    // `tables`) whose objects its entries refer to, and the check once all of it is read with
    // the further tables that check needs.
    struct TableRead {
        const char* name;
        void (*entry)(Reader& reader, const Fields& fields, std::size_t index);
        unsigned after;
        void (*end)(Reader& reader);
        unsigned endAfter;
        // Entries that are arrays (pairs), not objects.
        bool arrays = false;
    };
    static constexpr std::size_t tableCount = 12;
    // In the order they are read when nothing waits.
    static const TableRead tables[tableCount];

    struct TableState {
        bool ended = false;
        bool done = false;
        std::size_t read = 0;
        std::vector<Entry> waiting;
    };

    std::size_t tableIndex(const std::string& name) const;
    // Whether the tables of `after` are done.
    bool ready(unsigned after) const;
    void readEntry(std::size_t table, const Entry& entry);
    // Reads the waiting entries of every table whose tables before are done, and ends those
    // that have ended, until nothing changes.
    void settle();

    // Gives the object its uuid; refuses a uuid used before.
    void identify(kvoStream::Serializable& object, const Fields& fields) const
    {
        const auto uuid = parseUuid(fields.text("uuid"));
        if (!uuid) {
            fields.fail("has a malformed uuid");
        }
        if (m_objects.contains(*uuid)) {
            fields.fail("uses the uuid " + uuid->str() + " of another object");
        }
        object.setUuid(*uuid);
    }
    // Lets references find the identified object, once an owner holds it: last in reading its
    // entry, so that an entry cannot refer to its own object.
    template <typename T>
    void record(T& object)
    {
        m_objects.insert(object.getUuid(), objectKind<T>, &object);
    }
    template <typename T>
    T* lookup(const kvo::Uuid& uuid) const
    {
        return static_cast<T*>(m_objects.find(uuid, objectKind<T>));
    }
    // The object of the type that the reference names; none for null.
    template <typename T>
    T* find(const Fields& fields, const char* key, const char* kind) const
    {
        const auto* reference = fields.reference(key);
        if (!reference) {
            return nullptr;
        }
        const auto uuid = parseUuid(*reference);
        T* found = uuid ? lookup<T>(*uuid) : nullptr;
        if (!found) {
            fields.fail("\"" + std::string(key) + "\" names no " + kind + " " + *reference);
        }
        return found;
    }
    // A reference of an entry followed once the table it refers to is read.
    struct Reference {
        const char* key;
        kvo::Uuid uuid;
    };
    // The reference of the key; none for null. Text that is no uuid names nothing: refused.
    std::optional<Reference> referenced(const Fields& fields, const char* key,
                                        const char* kind) const
    {
        const auto* reference = fields.reference(key);
        if (!reference) {
            return std::nullopt;
        }
        const auto uuid = parseUuid(*reference);
        if (!uuid) {
            fields.fail("\"" + std::string(key) + "\" names no " + kind + " " + *reference);
        }
        return Reference{key, *uuid};
    }
    template <typename T>
    T& require(const Fields& fields, const Reference& reference, const char* kind) const
    {
        T* found = lookup<T>(reference.uuid);
        if (!found) {
            fields.fail("\"" + std::string(reference.key) + "\" names no " + kind + " " +
                        reference.uuid.str());
        }
        return *found;
    }
    template <typename T>
    T& require(const Fields& fields, const char* key, const char* kind) const
    {
        if (auto* object = find<T>(fields, key, kind)) {
            return *object;
        }
        fields.fail("\"" + std::string(key) + "\" is null");
    }

    void assemblies(const Fields& fields, std::size_t index);
    void assembliesEnd();
    void materials(const Fields& fields, std::size_t index);
    void shapes(const Fields& fields, std::size_t index);
    kvoCollide::ShapeRef makeShape(const Fields& fields);
    void bodies(const Fields& fields, std::size_t index);
    void geometries(const Fields& fields, std::size_t index);
    void geometriesEnd();
    void observerFrames(const Fields& fields, std::size_t index);
    void frictionModels(const Fields& fields, std::size_t index);
    void contactMaterials(const Fields& fields, std::size_t index);
    void disabledIdPair(const Fields& fields);
    void disabledNamePair(const Fields& fields);
    // The nesting level of an assembly or shape under its parent (the parent's level and one;
    // 1 without a parent), refused beyond maxSceneNesting.
    std::uint32_t nest(const Fields& fields, const void* object, const void* parent,
                       const char* what);
    void constraints(const Fields& fields, std::size_t index);
    void controllers(const Fields& fields, std::size_t index);

    // The document's members that are no tables: its format and version.
    std::unordered_map<std::string, scene::Scalar> m_values;
    std::array<TableState, tableCount> m_tables;
    // Every object with a uuid; the owners below (the root assembly's tree, the lists) keep
    // them. A shape is taken once a group or a geometry holds it.
    scene::ObjectTable m_objects;
    kvoSDK::AssemblyRef m_root;
    std::vector<kvo::MaterialRef> m_materialOrder;
    std::vector<kvoCollide::ShapeRef> m_shapeOrder;
    std::vector<kvo::FrictionModelRef> m_frictionModels;
    std::vector<kvo::ContactMaterialRef> m_contactMaterials;
    std::set<std::pair<const kvo::Material*, const kvo::Material*>> m_contactPairs;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_disabledIds;
    std::vector<std::pair<kvo::Name, kvo::Name>> m_disabledNames;
    // The nesting level of each assembly and shape read.
    std::unordered_map<const void*, std::uint32_t> m_levels;
    // The material and shape each geometry names, linked once their tables are read.
    struct GeometryLinks {
        kvoCollide::GeometryRef geometry;
        std::size_t index;
        std::optional<Reference> material;
        std::optional<Reference> shape;
    };
    std::vector<GeometryLinks> m_geometryLinks;
};

void Reader::assemblies(const Fields& fields, std::size_t i)
{
    kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly(fields.name());
    identify(*assembly, fields);
    fields.frame(*assembly->getFrame());
    // A parent comes before its children, so parents cannot form a cycle.
    auto* parent = find<kvoSDK::Assembly>(fields, "parent", "earlier assembly");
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

std::uint32_t Reader::nest(const Fields& fields, const void* object, const void* parent,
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

void Reader::assembliesEnd()
{
    if (!m_root) {
        throw ReadError("the document has no root assembly");
    }
}

void Reader::materials(const Fields& fields, std::size_t)
{
    kvo::MaterialRef material = new kvo::Material(fields.name());
    identify(*material, fields);
    material->getBulkMaterial()->setDensity(fields.real("density"));
    material->getBulkMaterial()->setYoungsModulus(fields.real("youngsModulus"));
    m_materialOrder.push_back(material);
    record(*material);
}

std::vector<kvo::Vec3> points(const Fields& fields)
{
    const auto& flat = fields.numbers("vertices");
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

kvoCollide::ShapeRef Reader::makeShape(const Fields& fields)
{
    using kvoCollide::Shape;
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
        try {
            field = new kvoCollide::HeightField(x, y, size[0], size[1]);
        } catch (const std::invalid_argument& e) {
            fields.fail(std::string("is no valid height field: ") + e.what());
        }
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

void Reader::shapes(const Fields& fields, std::size_t)
{
    auto shape = makeShape(fields);
    identify(*shape, fields);
    kvo::AffineMatrix4x4 transform;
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
    if (parent) {
        m_objects.take(shape->getUuid());
    }
}

void Reader::bodies(const Fields& fields, std::size_t)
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
    mass->setAutoGenerateMask(mask);
    assembly.add(body.get());
    record(*body);
}

void Reader::geometries(const Fields& fields, std::size_t index)
{
    kvoCollide::GeometryRef geometry = new kvoCollide::Geometry();
    identify(*geometry, fields);
    geometry->setName(fields.name());
    fields.frame(*geometry->getFrame());
    geometry->setEnableCollisions(fields.flag("enableCollisions"));
    geometry->setEnableMassProperties(fields.flag("enableMassProperties"));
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

void Reader::geometriesEnd()
{
    Entry none;
    none.reset(true);
    for (const auto& link : m_geometryLinks) {
        const Fields fields(none, tables[4].name, link.index);
        if (link.material) {
            link.geometry->setMaterial(&require<kvo::Material>(fields, *link.material, "material"));
        }
        if (link.shape) {
            auto& shape = require<kvoCollide::Shape>(fields, *link.shape, "shape");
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

void Reader::observerFrames(const Fields& fields, std::size_t)
{
    auto& assembly = require<kvoSDK::Assembly>(fields, "assembly", "assembly");
    kvo::ObserverFrameRef observer =
        new kvo::ObserverFrame(find<kvo::RigidBody>(fields, "body", "body"));
    identify(*observer, fields);
    observer->setName(fields.name());
    fields.frame(*observer->getFrame());
    assembly.add(observer.get());
    record(*observer);
}

void Reader::frictionModels(const Fields& fields, std::size_t)
{
    const auto& kind = fields.text("kind");
    const auto solveType = static_cast<int>(fields.count("solveType", 4));
    const auto oriented = [&]() {
        kvo::Frame* frame = nullptr;
        if (const auto* reference = fields.reference("referenceFrame")) {
            const auto uuid = parseUuid(*reference);
            if (auto* body = uuid ? lookup<kvo::RigidBody>(*uuid) : nullptr) {
                frame = body->getFrame();
            } else if (auto* geometry = uuid ? lookup<kvoCollide::Geometry>(*uuid) : nullptr) {
                frame = geometry->getFrame();
            } else {
                fields.fail("\"referenceFrame\" names no body or geometry " + *reference);
            }
        }
        return std::pair{frame, fields.vec("primaryDirection")};
    };
    kvo::FrictionModelRef model;
    if (kind == "box") {
        model = new kvo::BoxFrictionModel();
    } else if (kind == "scaleBox") {
        model = new kvo::ScaleBoxFrictionModel();
    } else if (kind == "orientedBox") {
        const auto [frame, direction] = oriented();
        model = new kvo::OrientedBoxFrictionModel(frame, direction);
    } else if (kind == "orientedScaleBox") {
        const auto [frame, direction] = oriented();
        model = new kvo::OrientedScaleBoxFrictionModel(frame, direction);
    } else if (kind == "constantNormalForceOrientedBox") {
        const auto [frame, direction] = oriented();
        model = new kvo::ConstantNormalForceOrientedBoxFrictionModel(
            fields.real("normalForce"), frame, direction, fields.flag("scaleWithDepth"));
    } else if (kind == "iterativeProjectedCone" || kind == "orientedIterativeProjectedCone") {
        kvo::IterativeProjectedConeFriction* cone = nullptr;
        if (kind == "iterativeProjectedCone") {
            cone = new kvo::IterativeProjectedConeFriction();
        } else {
            const auto [frame, direction] = oriented();
            cone = new kvo::OrientedIterativeProjectedConeFrictionModel(frame, direction);
        }
        model = cone;
        cone->setEnableDirectExactConeProjection(fields.flag("exactCone"));
    } else {
        fields.fail("has an unknown kind \"" + kind + "\"");
    }
    if (!model->setSolveType(solveType)) {
        fields.fail("has an unknown solve type");
    }
    m_frictionModels.push_back(model);
}

void Reader::contactMaterials(const Fields& fields, std::size_t)
{
    auto& material1 = require<kvo::Material>(fields, "material1", "material");
    auto& material2 = require<kvo::Material>(fields, "material2", "material");
    if (!m_contactPairs.emplace(std::min(&material1, &material2), std::max(&material1, &material2))
             .second) {
        fields.fail("serves a pair of materials that another contact material serves");
    }
    kvo::ContactMaterialRef contact = new kvo::ContactMaterial(&material1, &material2);
    identify(*contact, fields);
    contact->setYoungsModulus(fields.real("youngsModulus"));
    contact->setDamping(fields.real("damping"));
    contact->setRestitution(fields.real("restitution"));
    contact->setUseContactAreaApproach(fields.flag("useContactArea"));
    contact->setAdhesion(fields.real("adhesion"), fields.real("adhesiveOverlap"));
    const auto friction = fields.reals<2>("friction");
    const auto tangential = fields.reals<2>("tangentialRestitution");
    for (int direction = 0; direction < 2; ++direction) {
        contact->setFrictionCoefficient(friction[direction], direction);
        contact->setTangentialRestitution(tangential[direction], direction);
    }
    const auto& model = fields.at("frictionModel");
    if (model.type != scene::Scalar::Type::NONE) {
        const auto index = fields.count(model, "frictionModel",
                                        m_frictionModels.empty() ? 0 : m_frictionModels.size() - 1);
        if (m_frictionModels.empty()) {
            fields.fail("names a friction model where there is none");
        }
        contact->setFrictionModel(m_frictionModels[index].get());
    }
    m_contactMaterials.push_back(contact);
    record(*contact);
}

void refuseMorePairs(std::size_t held)
{
    if (held == maxSceneDisabledPairs) {
        throw ReadError("the document disables more than " + std::to_string(maxSceneDisabledPairs) +
                        " pairs of groups of one kind");
    }
}

void Reader::disabledIdPair(const Fields& fields)
{
    refuseMorePairs(m_disabledIds.size());
    const auto pair = fields.pair();
    m_disabledIds.emplace_back(static_cast<std::uint32_t>(fields.count(pair[0], "group")),
                               static_cast<std::uint32_t>(fields.count(pair[1], "group")));
}

void Reader::disabledNamePair(const Fields& fields)
{
    refuseMorePairs(m_disabledNames.size());
    const auto pair = fields.pair();
    m_disabledNames.emplace_back(kvo::Name(fields.text(pair[0], "group")),
                                 kvo::Name(fields.text(pair[1], "group")));
}

// Sets the rows from a flat list of compliance, damping, lower and upper force per row,
// starting at `first`.
void setRows(kvo::ElementaryConstraint& elementary, const std::deque<double>& values,
             std::size_t first)
{
    for (std::size_t row = 0; row < elementary.getNumRows(); ++row) {
        const auto v = values.begin() + static_cast<std::ptrdiff_t>(first + 4 * row);
        const int at = static_cast<int>(row);
        elementary.setCompliance(v[0], at);
        elementary.setDamping(v[1], at);
        elementary.setForceRange(v[2], v[3], at);
    }
}

void Reader::constraints(const Fields& fields, std::size_t)
{
    const auto kinds = scene::jointKinds();
    const auto& name = fields.text("kind");
    const auto kind =
        std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.name == name; });
    if (kind == kinds.end()) {
        fields.fail("has an unknown kind \"" + name + "\"");
    }
    auto& assembly = require<kvoSDK::Assembly>(fields, "assembly", "assembly");
    kvo::FrameRef frame1 = new kvo::Frame();
    kvo::FrameRef frame2 = new kvo::Frame();
    fields.frame(*frame1, "rotate1", "translate1");
    fields.frame(*frame2, "rotate2", "translate2");
    auto constraint = kind->make(find<kvo::RigidBody>(fields, "body1", "body"), frame1.get(),
                                 find<kvo::RigidBody>(fields, "body2", "body"), frame2.get());
    identify(*constraint, fields);
    constraint->setName(fields.name());
    constraint->setEnable(fields.flag("enable"));
    if (!constraint->setSolveType(static_cast<int>(fields.count("solveType", 5)))) {
        fields.fail("has an unknown solve type");
    }
    const auto& names = fields.array("elementaryNames", constraint->getNumElementaryConstraints());
    const auto& enables =
        fields.array("elementaryEnables", constraint->getNumElementaryConstraints());
    const auto& values = fields.numbers("rows", 4 * constraint->getNumRows());
    std::size_t first = 0;
    for (std::size_t e = 0; e < constraint->getNumElementaryConstraints(); ++e) {
        auto& elementary = *constraint->getElementaryConstraint(e);
        elementary.setName(kvo::Name(fields.text(names[e], "elementaryNames")));
        if (enables[e].type != scene::Scalar::Type::BOOLEAN) {
            fields.fail("\"elementaryEnables\" is not a list of true or false");
        }
        elementary.setEnable(enables[e].flag);
        setRows(elementary, values, first);
        first += 4 * elementary.getNumRows();
    }
    std::vector<double> slack;
    if (fields.has("slack")) {
        const auto& play = fields.numbers("slack");
        slack.assign(play.begin(), play.end());
    }
    if (!scene::setSlack(*constraint, slack)) {
        fields.fail("has play that does not fit its kind");
    }
    assembly.add(constraint.get());
    record(*constraint);
}

void Reader::controllers(const Fields& fields, std::size_t)
{
    auto& constraint = require<kvo::Constraint>(fields, "constraint", "constraint");
    const auto& slot = fields.text("slot");
    const auto& kind = fields.text("kind");
    const auto dof = fields.count("dof");
    kvo::ElementaryConstraintRef controller;
    if (slot == "secondary") {
        const auto& angles = constraint.getAttachmentPair()->getAngles();
        const auto data = [&]() {
            if (dof >= angles.size()) {
                fields.fail("names an angle the constraint does not have");
            }
            return kvo::ConstraintAngleBasedData(constraint.getAttachmentPair(), angles[dof].get());
        };
        if (kind == "targetSpeed") {
            controller = new kvo::TargetSpeedController(data());
        } else if (kind == "range") {
            controller = new kvo::RangeController(data());
        } else if (kind == "lock") {
            controller = new kvo::LockController(data());
        } else if (kind == "friction") {
            controller = new kvo::FrictionController(data());
        } else if (kind == "elementary") {
            const auto& flat = fields.counts("dofs", 2);
            if (flat.size() % 2 != 0) {
                fields.fail("\"dofs\" is not a list of pairs");
            }
            std::vector<kvo::Dof> dofs;
            for (std::size_t d = 0; d < flat.size(); d += 2) {
                if (flat[d] > 1) {
                    fields.fail("\"dofs\" is not a whole number up to 1");
                }
                dofs.push_back({static_cast<kvo::Dof::Kind>(flat[d]),
                                static_cast<kvo::Dof::Axis>(flat[d + 1])});
            }
            controller = new kvo::ElementaryConstraint(dofs);
        } else {
            fields.fail("has an unknown kind \"" + kind + "\"");
        }
        constraint.addSecondaryConstraint(fields.name(), controller.get());
    } else {
        const auto builtIns = scene::builtInControllers(constraint);
        const auto found = std::find_if(builtIns.begin(), builtIns.end(), [&](const auto& b) {
            return b.slot == slot && b.dof == dof;
        });
        if (found == builtIns.end()) {
            fields.fail("names a controller the constraint does not have");
        }
        controller = found->controller;
        controller->setName(fields.name());
    }
    controller->setEnable(fields.flag("enable"));
    setRows(*controller, fields.numbers("rows", 4 * controller->getNumRows()), 0);
    auto* target = controller.get();
    if (auto* motor = dynamic_cast<kvo::TargetSpeedController*>(target);
        motor && kind == "targetSpeed") {
        motor->setSpeed(fields.real("speed"));
        motor->setLockedAtZeroSpeed(fields.flag("lockedAtZeroSpeed"));
    } else if (auto* range = dynamic_cast<kvo::RangeController*>(target);
               range && kind == "range") {
        const auto r = fields.reals<2>("range");
        range->setRange(r[0], r[1]);
    } else if (auto* lock = dynamic_cast<kvo::LockController*>(target); lock && kind == "lock") {
        lock->setPosition(fields.real("position"));
    } else if (auto* friction = dynamic_cast<kvo::FrictionController*>(target);
               friction && kind == "friction") {
        friction->setFrictionCoefficient(fields.real("coefficient"));
        const auto r = fields.reals<2>("minimumRange");
        friction->setMinimumStaticFrictionForceRange(r[0], r[1]);
    } else if (kind != "elementary" || slot != "secondary") {
        fields.fail("has a kind that does not fit its slot");
    }
}

const Reader::TableRead Reader::tables[Reader::tableCount] = {
    {"assemblies", [](Reader& r, const Fields& f, std::size_t i) { r.assemblies(f, i); }, 0,
     [](Reader& r) { r.assembliesEnd(); }, 0},
    {"materials", [](Reader& r, const Fields& f, std::size_t i) { r.materials(f, i); }, 0, nullptr,
     0},
    {"shapes", [](Reader& r, const Fields& f, std::size_t i) { r.shapes(f, i); }, 0, nullptr, 0},
    {"bodies", [](Reader& r, const Fields& f, std::size_t i) { r.bodies(f, i); }, 1u << 0, nullptr,
     0},
    // A geometry's material and shape come after it in the key order of a document: they are
    // linked once their tables are read, so that the geometries need not wait for them.
    {"geometries", [](Reader& r, const Fields& f, std::size_t i) { r.geometries(f, i); },
     1u << 0 | 1u << 3, [](Reader& r) { r.geometriesEnd(); }, 1u << 1 | 1u << 2},
    {"observerFrames", [](Reader& r, const Fields& f, std::size_t i) { r.observerFrames(f, i); },
     1u << 0 | 1u << 3, nullptr, 0},
    {"constraints", [](Reader& r, const Fields& f, std::size_t i) { r.constraints(f, i); },
     1u << 0 | 1u << 3, nullptr, 0},
    {"controllers", [](Reader& r, const Fields& f, std::size_t i) { r.controllers(f, i); }, 1u << 6,
     nullptr, 0},
    {"frictionModels", [](Reader& r, const Fields& f, std::size_t i) { r.frictionModels(f, i); },
     1u << 3 | 1u << 4, nullptr, 0},
    {"contactMaterials",
     [](Reader& r, const Fields& f, std::size_t i) { r.contactMaterials(f, i); }, 1u << 1 | 1u << 8,
     nullptr, 0},
    {"disabledIdPairs", [](Reader& r, const Fields& f, std::size_t) { r.disabledIdPair(f); }, 0,
     nullptr, 0, true},
    {"disabledNamePairs", [](Reader& r, const Fields& f, std::size_t) { r.disabledNamePair(f); }, 0,
     nullptr, 0, true},
};

// How the arrays of an entry are held while it is parsed, by key: those of a known length at
// most that many items as they are, the long ones as what they are read into.
scene::ArrayForm Reader::arrayForm(const std::string& table, const std::string& key) const
{
    using Kind = scene::ArrayForm::Kind;
    static const std::size_t elementaries = [] {
        std::size_t most = 0;
        for (const auto& kind : scene::jointKinds()) {
            const auto joint = kind.make(nullptr, nullptr, nullptr, nullptr);
            most = std::max(most, joint->getNumElementaryConstraints());
        }
        return most;
    }();
    static const std::unordered_map<std::string_view, scene::ArrayForm> forms{
        {"rotate", {Kind::SCALARS, 4}},
        {"translate", {Kind::SCALARS, 3}},
        {"cmRotate", {Kind::SCALARS, 4}},
        {"cmTranslate", {Kind::SCALARS, 3}},
        {"velocity", {Kind::SCALARS, 3}},
        {"angularVelocity", {Kind::SCALARS, 3}},
        {"inertia", {Kind::SCALARS, 9}},
        {"transform", {Kind::SCALARS, 16}},
        {"color", {Kind::SCALARS, 4}},
        {"halfExtents", {Kind::SCALARS, 3}},
        {"resolution", {Kind::SCALARS, 2}},
        {"size", {Kind::SCALARS, 2}},
        {"friction", {Kind::SCALARS, 2}},
        {"tangentialRestitution", {Kind::SCALARS, 2}},
        {"range", {Kind::SCALARS, 2}},
        {"minimumRange", {Kind::SCALARS, 2}},
        {"primaryDirection", {Kind::SCALARS, 3}},
        {"rotate1", {Kind::SCALARS, 4}},
        {"rotate2", {Kind::SCALARS, 4}},
        {"translate1", {Kind::SCALARS, 3}},
        {"translate2", {Kind::SCALARS, 3}},
        {"elementaryNames", {Kind::SCALARS, elementaries}},
        {"elementaryEnables", {Kind::SCALARS, elementaries}},
        {"vertices", {Kind::REALS, 0}},
        {"heights", {Kind::REALS, 0}},
        {"rows", {Kind::REALS, 0}},
        {"slack", {Kind::REALS, 0}},
        {"indices", {Kind::COUNTS, 0}},
        {"groupIds", {Kind::SCALARS, maxSceneCollisionGroups}},
        {"groupNames", {Kind::SCALARS, maxSceneCollisionGroups}},
        {"dofs", {Kind::COUNTS, 0}},
    };
    if (key.empty()) {
        // The items of an entry that is an array: a pair of a pair table.
        const auto index = tableIndex(table);
        return {Kind::SCALARS, index < tableCount && tables[index].arrays ? 2u : 0u};
    }
    const auto found = forms.find(key);
    // An array the reader does not read holds none of its items.
    return found != forms.end() ? found->second : scene::ArrayForm{};
}

scene::MemberKind Reader::kindOf(const std::string& key) const
{
    if (tableIndex(key) < tableCount) {
        return scene::MemberKind::TABLE;
    }
    for (const char* value : {"format", "version"}) {
        if (key == value) {
            return scene::MemberKind::VALUE;
        }
    }
    return scene::MemberKind::SKIPPED;
}

std::size_t Reader::tableIndex(const std::string& name) const
{
    std::size_t index = 0;
    while (index < tableCount && name != tables[index].name) {
        ++index;
    }
    return index;
}

bool Reader::ready(unsigned after) const
{
    for (std::size_t before = 0; before < tableCount; ++before) {
        if ((after >> before & 1u) && !m_tables[before].done) {
            return false;
        }
    }
    return true;
}

void Reader::readEntry(std::size_t table, const Entry& entry)
{
    auto& state = m_tables[table];
    const Fields fields(entry, tables[table].name, state.read, tables[table].arrays);
    tables[table].entry(*this, fields, state.read);
    ++state.read;
}

void Reader::entry(const std::string& table, const Entry& entry)
{
    const auto index = tableIndex(table);
    if (ready(tables[index].after)) {
        readEntry(index, entry);
    } else {
        m_tables[index].waiting.push_back(entry);
    }
}

void Reader::tableEnd(const std::string& table)
{
    m_tables[tableIndex(table)].ended = true;
    settle();
}

void Reader::settle()
{
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t table = 0; table < tableCount; ++table) {
            auto& state = m_tables[table];
            if (state.done || !ready(tables[table].after)) {
                continue;
            }
            for (const auto& entry : state.waiting) {
                readEntry(table, entry);
            }
            state.waiting.clear();
            if (state.ended && ready(tables[table].after | tables[table].endAfter)) {
                if (tables[table].end) {
                    tables[table].end(*this);
                }
                state.done = true;
                changed = true;
            }
        }
    }
}

void Reader::finish(const std::optional<ReadError>& failure)
{
    const auto header = [&](const char* key) -> const scene::Scalar& {
        const auto found = m_values.find(key);
        if (found == m_values.end()) {
            throw ReadError(std::string("the document has no \"") + key + "\"");
        }
        return found->second;
    };
    using Type = scene::Scalar::Type;
    const auto& format = header("format");
    if (format.type != Type::TEXT) {
        throw ReadError("the document \"format\" is not a string");
    }
    if (format.text != scene::formatName) {
        throw ReadError("the document is not a scene");
    }
    const auto& version = header("version");
    const bool whole = version.type == Type::UNSIGNED || version.type == Type::INTEGER;
    const auto number =
        version.type == Type::UNSIGNED ? static_cast<std::int64_t>(version.whole) : version.integer;
    if (!whole || number != scene::version) {
        throw ReadError("unknown scene version " +
                        (whole ? std::to_string(number) : std::string("of another type")));
    }
    if (failure) {
        throw *failure;
    }
    for (std::size_t table = 0; table < tableCount; ++table) {
        if (!m_tables[table].ended) {
            throw ReadError(std::string("the document has no table \"") + tables[table].name +
                            "\"");
        }
    }
}

// Taken out from the last on (each removal then shifts nothing), put in from the first on.
template <typename T>
void moveAll(kvoSDK::Assembly& from, kvoSDK::Assembly& to, const std::vector<kvo::ref_ptr<T>>& list)
{
    const std::vector<kvo::ref_ptr<T>> items(list);
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        from.remove(item->get());
    }
    for (const auto& item : items) {
        to.add(item.get());
    }
}

void Reader::commit(kvoSDK::Simulation& simulation, kvoSDK::Assembly& target)
{
    target.setName(m_root->getName());
    target.setUuid(m_root->getUuid());
    target.getFrame()->setLocalRotate(m_root->getFrame()->getLocalRotate());
    target.getFrame()->setLocalTranslate(m_root->getFrame()->getLocalTranslate());
    moveAll(*m_root, target, m_root->getRigidBodies());
    moveAll(*m_root, target, m_root->getGeometries());
    moveAll(*m_root, target, m_root->getAssemblies());
    for (const auto& observer : m_root->getObserverFrames()) {
        target.add(observer.get());
    }
    for (const auto& constraint : m_root->getConstraints()) {
        target.add(constraint.get());
    }
    auto* manager = simulation.getMaterialManager();
    for (const auto& material : m_materialOrder) {
        manager->add(material.get());
    }
    for (const auto& contact : m_contactMaterials) {
        manager->add(contact.get());
    }
    simulation.getSpace()->disablePairs(m_disabledIds);
    simulation.getSpace()->disablePairs(m_disabledNames);
}

} // namespace

bool scene::readScene(DocumentBytes& bytes, SceneFormat format, kvoSDK::Simulation& simulation,
                      kvoSDK::Assembly& assembly, std::string* error)
{
    try {
        Reader reader;
        reader.finish(parse(bytes, format, reader));
        reader.commit(simulation, assembly);
        return true;
    } catch (const ReadError& e) {
        if (error) {
            *error = e.what();
        }
    } catch (const std::bad_alloc&) {
        if (error) {
            *error = "the document does not fit in memory";
        }
    }
    return false;
}

bool readScene(std::string_view bytes, SceneFormat format, kvoSDK::Simulation& simulation,
               kvoSDK::Assembly& assembly, std::string* error)
{
    scene::DocumentBytes document(bytes);
    return scene::readScene(document, format, simulation, assembly, error);
}

} // namespace kvoIO
