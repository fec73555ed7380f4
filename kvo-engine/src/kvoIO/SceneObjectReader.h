#pragma once

// Reading one scene document into fresh engine objects: the tables in the order their references
// allow, each entry into its objects, and the whole handed to a simulation once every check
// passed.

#include "SceneObjects.h"
#include "SceneParsing.h"
#include "kvoIO/SceneFile.h"

#include "kvo/ContactMaterial.h"
#include "kvo/FrictionModel.h"
#include "kvo/Material.h"
#include "kvoCollide/Geometry.h"
#include "kvoCollide/Shape.h"
#include "kvoSDK/Assembly.h"
#include "kvoSDK/Simulation.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kvoIO::scene {

// The kind under which the object table holds an object of the type.
template <typename T>
inline constexpr ObjectKind objectKind = ObjectKind::UNNAMED;
template <>
inline constexpr ObjectKind objectKind<kvoSDK::Assembly> = ObjectKind::ASSEMBLY;
template <>
inline constexpr ObjectKind objectKind<kvo::Material> = ObjectKind::MATERIAL;
template <>
inline constexpr ObjectKind objectKind<kvoCollide::Shape> = ObjectKind::SHAPE;
template <>
inline constexpr ObjectKind objectKind<kvo::RigidBody> = ObjectKind::BODY;
template <>
inline constexpr ObjectKind objectKind<kvoCollide::Geometry> = ObjectKind::GEOMETRY;
template <>
inline constexpr ObjectKind objectKind<kvo::Constraint> = ObjectKind::CONSTRAINT;

// The objects of one document, made fresh, and what it asks of the simulation. Entries are
// read as they are parsed; an entry that refers to a table not read to its end yet waits until
// it is (only the order of the members decides which wait).
class ObjectReader : public DocumentReader {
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
        void (*entry)(ObjectReader& reader, const Fields& fields, std::size_t index);
        unsigned after;
        void (*end)(ObjectReader& reader);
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

} // namespace kvoIO::scene
