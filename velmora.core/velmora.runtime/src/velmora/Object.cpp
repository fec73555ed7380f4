#include "velmora/Object.h"

#include "velmora/Annotation.h"
#include "velmora/Log.h"
#include "velmora/StringUtils.h"
#include "velmora/Uuid.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace velmora::Core {

Object::Object()
    : m_typeNames{"velmora::Core::Object"}
{}

Object::~Object() = default;

void Object::on_init(RuntimeContext& context)
{
    m_uuid = generateUuid(context, m_name);
}

namespace {

// Whether the value holds, alone or in an array, an Object that is `holder` or one of its owners.
bool refersToOwner(const Object& holder, const Any& value)
{
    if (value.getKind() == Any::Kind::Object) {
        const auto object = value.asObject();
        return object && object->ownsOrIs(holder);
    }
    if (!value.isArray()) {
        return false;
    }
    const auto& elements = value.asArray();
    return std::any_of(elements.begin(), elements.end(),
                       [&](const Any& element) { return refersToOwner(holder, element); });
}

// Turns every Object of the value (an array's elements too) that is `holder` or one of its
// owners into a Reference.
void referToOwners(const Object& holder, Any& value)
{
    if (value.getKind() == Any::Kind::Object) {
        auto object = value.asObject();
        if (object && object->ownsOrIs(holder)) {
            value = Any(std::weak_ptr<Object>(object));
        }
    } else if (value.isArray()) {
        for (auto& element : value.asArray()) {
            referToOwners(holder, element);
        }
    }
}

} // namespace

void Object::setDynamic(const std::string& name, Any&& value)
{
    referToOwners(*this, value);
    m_dynamicFields.store(name, std::move(value));
}

bool Object::ownsOrIs(const Object& object) const
{
    if (this == &object) {
        return true;
    }
    // A member of `object` (the usual case: a value just made for it) is below it. Owner chains
    // never loop: an object is given an owner only when it does not own that owner.
    const auto own = getOwner();
    if (own.get() == &object) {
        return false;
    }
    for (auto owner = object.getOwner(); owner; owner = owner->getOwner()) {
        if (owner.get() == this) {
            return true;
        }
    }
    return false;
}

void Object::holdOwnersWeakly()
{
    std::vector<std::pair<std::string, Any>> entries;
    extractEntriesTo(entries);
    for (auto& [name, value] : entries) {
        if (refersToOwner(*this, value)) {
            setDynamic(name, std::move(value));
        }
    }
}

void Object::extractObjectFieldsTo(std::vector<std::shared_ptr<Object>>& objects) const
{
    // Most objects have no dynamic members: the listing, which reads the order flag in another
    // cache line of the object, is not needed for them.
    if (m_dynamicFields.empty()) {
        return;
    }
    for (const auto& [name, value] : m_dynamicFields) {
        if (value.getKind() != Any::Kind::Object) {
            continue;
        }
        auto object = value.asObject();
        if (!object) {
            VELMORA_LOG_ERROR("Invalid object in m_dynamicFields");
            continue;
        }
        objects.push_back(std::move(object));
    }
}

void Object::extractEntriesTo(std::vector<std::pair<std::string, Any>>& entries) const
{
    entries.insert(entries.end(), m_dynamicFields.begin(), m_dynamicFields.end());
}

namespace {

// Appends the Objects of an array and of the arrays inside it.
void appendArrayObjects(const std::vector<Any>& elements,
                        std::vector<std::shared_ptr<Object>>& objects)
{
    for (const auto& element : elements) {
        if (element.getKind() == Any::Kind::Object) {
            if (auto object = element.asObject()) {
                objects.push_back(std::move(object));
            }
        } else if (element.isArray()) {
            appendArrayObjects(element.asArray(), objects);
        }
    }
}

} // namespace

void Object::extractArrayObjectsTo(std::vector<std::shared_ptr<Object>>& objects) const
{
    if (m_dynamicFields.empty()) {
        return;
    }
    for (const auto& [name, value] : m_dynamicFields) {
        if (value.isArray()) {
            appendArrayObjects(value.asArray(), objects);
        }
    }
}

Any Object::getDynamic(const std::string& name) const
{
    const Any* found = m_dynamicFields.find(name);
    if (!found) {
        return Any::Undefined;
    }
    if (found->getKind() == Any::Kind::Object) {
        return Any(found->asReference());
    }
    return *found;
}

Any Object::callDynamic(const std::string& name, const std::vector<Any>&)
{
    VELMORA_LOG_ERROR("{} was not found and will return Any::Undefined", name);
    return Any::Undefined;
}

void Object::triggerOnInit(RuntimeContext& context)
{
    if (m_initialized) {
        return;
    }
    m_initialized = true;
    Object::on_init(context);
}

std::vector<AnnotationPtr> Object::findAnnotations(const std::string& key) const
{
    std::vector<AnnotationPtr> found;
    for (const auto& annotation : m_annotations) {
        if (annotation->getKey().text == key) {
            found.push_back(annotation);
        }
    }
    return found;
}

namespace {

// True when every plain entry of `object` reads back equal from `other`; false as soon as
// an entry holds an object, a reference or an array.
bool plainEntriesMatch(const Object& object, const Object& other)
{
    std::vector<std::pair<std::string, Any>> entries;
    object.extractEntriesTo(entries);
    for (const auto& [name, value] : entries) {
        if (value.isObject() || value.isArray()) {
            return false;
        }
        if (other.getDynamic(name) != value) {
            return false;
        }
    }
    return true;
}

} // namespace

bool Object::equals(const Object& other) const
{
    if (m_typeNames.empty() || m_typeNames != other.m_typeNames) {
        return false;
    }
    return plainEntriesMatch(*this, other) && plainEntriesMatch(other, *this);
}

std::shared_ptr<Object> Object::resolveObjectPath(const std::string& path) const
{
    const std::vector<std::string> parts = splitString(path, ".");
    if (parts.empty()) {
        return {};
    }
    std::shared_ptr<Object> current;
    const Object* reader = this;
    for (const auto& part : parts) {
        const Any value = reader->getDynamic(part);
        if (!value.isObject()) {
            return {};
        }
        current = value.asObject();
        if (!current) {
            return {};
        }
        reader = current.get();
    }
    return current;
}

namespace {

// The addresses of the objects reached: open addressing with linear probing in a table whose
// size is a power of two, kept at most half full. Cheaper than a node per object when a walk
// reaches hundreds of thousands of them.
class AddressSet {
public:
    // True when the address was not there yet.
    bool insert(const Object* object)
    {
        if (2 * (m_size + 1) > m_slots.size()) {
            grow();
        }
        return place(object);
    }

private:
    bool place(const Object* object)
    {
        const std::size_t mask = m_slots.size() - 1;
        // Fibonacci hashing: the top bits of the product mix every bit of the address.
        std::size_t slot =
            static_cast<std::size_t>(
                (reinterpret_cast<std::uintptr_t>(object) * 0x9E3779B97F4A7C15ULL) >> m_shift) &
            mask;
        for (;; slot = (slot + 1) & mask) {
            if (m_slots[slot] == object) {
                return false;
            }
            if (m_slots[slot] == nullptr) {
                m_slots[slot] = object;
                ++m_size;
                return true;
            }
        }
    }

    void grow()
    {
        std::vector<const Object*> old(m_slots.empty() ? 64 : 2 * m_slots.size(), nullptr);
        old.swap(m_slots);
        m_shift = 64 - static_cast<unsigned>(std::countr_zero(m_slots.size()));
        m_size = 0;
        for (const Object* object : old) {
            if (object != nullptr) {
                place(object);
            }
        }
    }

    std::vector<const Object*> m_slots;
    std::size_t m_size = 0;
    unsigned m_shift = 64;
};

// The objects reached so far, each once, and those whose held objects are still to be reached.
// With a set given, the set decides what is new and keeps the objects; else the addresses
// decide. Each new object is handed to `visit` as it is reached, while it is still in the cache
// from the reading of its holder, and the walk keeps it alive until its held objects are reached.
class Reached {
public:
    Reached(ObjectSet* objects, const Object::ReachedVisitor* visit)
        : m_objects(objects)
        , m_visit(visit)
    {}

    // Reaches the objects that `object` holds directly: its object fields, then the objects in
    // its arrays, each in listing order.
    void reachHeldBy(const Object& object)
    {
        object.extractObjectFieldsTo(m_held);
        object.extractArrayObjectsTo(m_held);
        for (auto& held : m_held) {
            reach(std::move(held));
        }
        m_held.clear();
    }

    // The object reached last whose held objects are still to be reached; null when none is.
    std::shared_ptr<Object> nextPending()
    {
        if (m_pending.empty()) {
            return nullptr;
        }
        std::shared_ptr<Object> next = std::move(m_pending.back());
        m_pending.pop_back();
        // The object after it is read next unless this one holds new objects: its first lines
        // are fetched while this one is read, so that the misses of a large graph overlap.
        if (!m_pending.empty()) {
            const char* following = reinterpret_cast<const char*>(m_pending.back().get());
            __builtin_prefetch(following);
            __builtin_prefetch(following + 64);
            __builtin_prefetch(following + 128);
        }
        return next;
    }

private:
    void reach(std::shared_ptr<Object>&& object)
    {
        if (!object) {
            return;
        }
        const bool added =
            m_objects != nullptr ? m_objects->insert(object).second : m_seen.insert(object.get());
        if (!added) {
            return;
        }
        if (m_visit != nullptr) {
            (*m_visit)(object);
        }
        m_pending.push_back(std::move(object));
    }

    ObjectSet* m_objects;
    const Object::ReachedVisitor* m_visit;
    AddressSet m_seen;
    std::vector<std::shared_ptr<Object>> m_pending;
    // The objects one object holds, listed anew for each.
    std::vector<std::shared_ptr<Object>> m_held;
};

// An explicit stack instead of recursion: deep object chains cannot exhaust the call stack.
void walkReachable(const Object& start, Reached& reached)
{
    reached.reachHeldBy(start);
    while (const std::shared_ptr<Object> next = reached.nextPending()) {
        reached.reachHeldBy(*next);
    }
}

} // namespace

void Object::collectReachableObjects(ObjectSet& objects) const
{
    Reached reached(&objects, nullptr);
    walkReachable(*this, reached);
}

void Object::collectReachableObjects(ObjectSet& objects,
                                     std::vector<std::shared_ptr<Object>>& added) const
{
    const ReachedVisitor append = [&added](const std::shared_ptr<Object>& object) {
        added.push_back(object);
    };
    Reached reached(&objects, &append);
    walkReachable(*this, reached);
}

void Object::forEachReachableObject(const ReachedVisitor& visit) const
{
    Reached reached(nullptr, &visit);
    walkReachable(*this, reached);
}

std::vector<std::shared_ptr<Object>> Object::reachableObjectsInOrder() const
{
    std::vector<std::shared_ptr<Object>> inOrder;
    forEachReachableObject(
        [&inOrder](const std::shared_ptr<Object>& object) { inOrder.push_back(object); });
    return inOrder;
}

} // namespace velmora::Core
