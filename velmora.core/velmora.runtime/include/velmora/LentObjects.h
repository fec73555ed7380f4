#pragma once

// velmora::Core::LentObjects: the objects that objects hold, listed without touching their
// reference counts (Object::lendObjectFieldsTo, Object::lendArrayObjectsTo).
//
// Copying a shared pointer increments the object's reference count with a locked instruction;
// on an object that is not in the cache it waits out the whole miss before any later load can
// start, so a walk over a large tree that copies each pointer it lists takes its misses one
// after another. A lent object is a plain pointer instead, valid while its holder lives and keeps
// it; a caller that keeps the object shares it, which copies the holder's pointer then.

#include <cstddef>
#include <forward_list>
#include <memory>
#include <vector>

namespace velmora::Core {

class Object;

// An object lent by its holder.
class LentObject {
public:
    // A new owner of the object kept at `place`.
    using Share = std::shared_ptr<Object> (*)(const void* place);

    LentObject(const Object& lent, const void* place, Share sharer) noexcept
        : m_object(&lent)
        , m_place(place)
        , m_share(sharer)
    {}

    const Object& object() const noexcept { return *m_object; }
    // A new owner of the object, for a caller that keeps it beyond its holder's keeping.
    std::shared_ptr<Object> share() const { return m_share(m_place); }

private:
    const Object* m_object;
    // Where the holder keeps it: the member, value or kept pointer that `m_share` reads.
    const void* m_place;
    Share m_share;
};

class LentObjects {
public:
    using const_iterator = std::vector<LentObject>::const_iterator;

    // Lends the object kept at `place`; nothing for a null object.
    void lend(const Object* object, const void* place, LentObject::Share sharer)
    {
        if (object != nullptr) {
            m_objects.emplace_back(*object, place, sharer);
        }
    }
    // Lends an object answered by value, kept alive by this list until the list is destroyed;
    // nothing for an empty pointer.
    void keep(std::shared_ptr<Object> object);

    const_iterator begin() const noexcept { return m_objects.begin(); }
    const_iterator end() const noexcept { return m_objects.end(); }
    std::size_t size() const noexcept { return m_objects.size(); }
    bool empty() const noexcept { return m_objects.empty(); }
    const LentObject& operator[](std::size_t index) const noexcept { return m_objects[index]; }

    // Forgets the objects listed so far, for the listing of another holder; the objects kept by
    // the list stay alive with it, as a walk may still read them.
    void clear() noexcept { m_objects.clear(); }

private:
    std::vector<LentObject> m_objects;
    // Nodes, so that a kept pointer stays in its place while more are kept.
    std::forward_list<std::shared_ptr<Object>> m_kept;
};

} // namespace velmora::Core
