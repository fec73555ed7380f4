/*
 * Resolves uuids by linear probing: insert, find and take share slot(), which stops at the uuid's
 * own slot or the first empty one. Nothing is removed singly, so probe runs stay unbroken. Callers
 * ensure the table has slots first.
 */
#include "SceneObjects.h"

namespace kvoIO::scene {

const ObjectTable::Slot& ObjectTable::slot(const kvo::Uuid& uuid) const
{
    // Sizes are 64 doubled, so the mask acts as a modulo.
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = m_hash(uuid) & mask;; i = (i + 1) & mask) {
        const Slot& each = m_slots[i];
        if (each.kind == ObjectKind::NONE || each.uuid == uuid) {
            return each;
        }
    }
}

void ObjectTable::grow()
{
    std::vector<Slot> previous(m_slots.empty() ? 64 : 2 * m_slots.size());
    m_slots.swap(previous);
    // Each object is probed afresh, since its place depends on the new mask.
    for (const Slot& each : previous) {
        if (each.kind != ObjectKind::NONE) {
            slot(each.uuid) = each;
        }
    }
}

bool ObjectTable::insert(const kvo::Uuid& uuid, ObjectKind kind, kvo::Referenced* object)
{
    // With 64 slots the 33rd object gives 66 > 64 and doubles them; growing later would invalidate
    // `found`.
    if (2 * (m_count + 1) > m_slots.size()) {
        grow();
    }
    Slot& found = slot(uuid);
    if (found.kind != ObjectKind::NONE) {
        return false;
    }
    found = Slot{uuid, kind, false, object};
    ++m_count;
    return true;
}

kvo::Referenced* ObjectTable::find(const kvo::Uuid& uuid, ObjectKind kind) const
{
    if (!m_count) {
        return nullptr;
    }
    const Slot& found = slot(uuid);
    return found.kind == kind ? found.object : nullptr;
}

bool ObjectTable::take(const kvo::Uuid& uuid)
{
    if (!m_count) {
        return false;
    }
    Slot& found = slot(uuid);
    if (found.kind == ObjectKind::NONE || found.taken) {
        return false;
    }
    found.taken = true;
    return true;
}

} // namespace kvoIO::scene
