#pragma once

// The objects a scene document names, by uuid, in one table: a uuid names one object of the
// document whatever its kind, and a reference finds it only as the kind it asks for. The table
// is one flat array probed linearly, so that a lookup in a large scene costs about one cache
// miss and the table grows by a few large allocations rather than a node per object among the
// objects being built. It holds no references: the objects' owners keep them alive.

#include "SceneUuids.h"

#include "kvo/Referenced.h"
#include "kvo/Uuid.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvoIO::scene {

enum class ObjectKind : std::uint8_t {
    NONE,
    ASSEMBLY,
    MATERIAL,
    SHAPE,
    BODY,
    GEOMETRY,
    CONSTRAINT,
    // An object no entry refers to by uuid (an observer frame, a contact material).
    UNNAMED,
};

class ObjectTable {
public:
    bool contains(const kvo::Uuid& uuid) const
    {
        return m_count && slot(uuid).kind != ObjectKind::NONE;
    }
    // False, and nothing changed, when the uuid names an object already.
    bool insert(const kvo::Uuid& uuid, ObjectKind kind, kvo::Referenced* object);
    // The object of the uuid when it is of the kind; null otherwise.
    kvo::Referenced* find(const kvo::Uuid& uuid, ObjectKind kind) const;
    // The kind of the uuid's object, NONE for no object.
    ObjectKind kindOf(const kvo::Uuid& uuid) const
    {
        return m_count ? slot(uuid).kind : ObjectKind::NONE;
    }
    // Marks the uuid's object as taken by an owner; false when it was taken before (or is no
    // object).
    bool take(const kvo::Uuid& uuid);
    bool taken(const kvo::Uuid& uuid) const { return m_count && slot(uuid).taken; }

private:
    struct Slot {
        kvo::Uuid uuid;
        ObjectKind kind = ObjectKind::NONE;
        bool taken = false;
        kvo::Referenced* object = nullptr;
    };
    // The slot of the uuid, or the empty one where it would go. The table is never full.
    const Slot& slot(const kvo::Uuid& uuid) const;
    Slot& slot(const kvo::Uuid& uuid)
    {
        return const_cast<Slot&>(static_cast<const ObjectTable&>(*this).slot(uuid));
    }
    // Doubles the slots, keeping at most half of them in use.
    void grow();

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
    UuidHash m_hash;
};

} // namespace kvoIO::scene
