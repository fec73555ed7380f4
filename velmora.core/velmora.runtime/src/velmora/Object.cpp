#include "velmora/Object.h"

#include "velmora/Annotation.h"
#include "velmora/Log.h"
#include "velmora/StringUtils.h"
#include "velmora/Uuid.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace velmora::Core {

namespace {

const std::vector<std::string>& objectTypeNames()
{
    static const std::vector<std::string> names{"velmora::Core::Object"};
    return names;
}

} // namespace

Object::Object()
    : m_typeNames(&objectTypeNames())
{}

Object::~Object() = default;

std::vector<std::string> Object::extendedTypeNames(const char* name) const
{
    std::vector<std::string> names = *m_typeNames;
    names.emplace_back(name);
    return names;
}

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

namespace {

// Calls `visit` with each dynamic member holding an Object, in member order. The Objects are
// read in place: a copy of each pointer would touch each object's reference count.
template <typename Visit>
void forEachDynamicObject(const DynamicFields& fields, Visit visit)
{
    // Most objects have no dynamic members: the listing, which reads the order flag in another
    // cache line of the object, is not needed for them.
    if (fields.empty()) {
        return;
    }
    for (const auto& [name, value] : fields) {
        if (value.getKind() != Any::Kind::Object) {
            continue;
        }
        if (value.heldObject() == nullptr) {
            VELMORA_LOG_ERROR("Invalid object in __dynamicFields");
            continue;
        }
        visit(value);
    }
}

// Calls `visit` with each element holding an Object of an array and of the arrays inside it.
template <typename Visit>
void forEachArrayObject(const std::vector<Any>& elements, Visit& visit)
{
    for (const auto& element : elements) {
        if (element.heldObject() != nullptr) {
            visit(element);
        } else if (element.isArray()) {
            forEachArrayObject(element.asArray(), visit);
        }
    }
}

// The same for every array of the dynamic members, in member order.
template <typename Visit>
void forEachDynamicArrayObject(const DynamicFields& fields, Visit visit)
{
    if (fields.empty()) {
        return;
    }
    for (const auto& [name, value] : fields) {
        if (value.isArray()) {
            forEachArrayObject(value.asArray(), visit);
        }
    }
}

std::shared_ptr<Object> shareHeldValue(const void* place)
{
    return static_cast<const Any*>(place)->asObject();
}

} // namespace

void Object::extractObjectFieldsTo(std::vector<std::shared_ptr<Object>>& objects) const
{
    forEachDynamicObject(m_dynamicFields,
                         [&](const Any& value) { objects.push_back(value.asObject()); });
}

void Object::extractEntriesTo(std::vector<std::pair<std::string, Any>>& entries) const
{
    entries.insert(entries.end(), m_dynamicFields.begin(), m_dynamicFields.end());
}

void Object::extractArrayObjectsTo(std::vector<std::shared_ptr<Object>>& objects) const
{
    forEachDynamicArrayObject(m_dynamicFields,
                              [&](const Any& element) { objects.push_back(element.asObject()); });
}

void Object::lendObjectFieldsTo(LentObjects& objects) const
{
    std::vector<std::shared_ptr<Object>> listed;
    extractObjectFieldsTo(listed);
    for (auto& object : listed) {
        objects.keep(std::move(object));
    }
}

void Object::lendArrayObjectsTo(LentObjects& objects) const
{
    std::vector<std::shared_ptr<Object>> listed;
    extractArrayObjectsTo(listed);
    for (auto& object : listed) {
        objects.keep(std::move(object));
    }
}

void Object::lendDynamicObjectsTo(LentObjects& objects) const
{
    forEachDynamicObject(m_dynamicFields, [&](const Any& value) {
        objects.lend(value.heldObject(), &value, shareHeldValue);
    });
}

void Object::lendDynamicArrayObjectsTo(LentObjects& objects) const
{
    forEachDynamicArrayObject(m_dynamicFields, [&](const Any& element) {
        objects.lend(element.heldObject(), &element, shareHeldValue);
    });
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
    if (m_typeNames != other.m_typeNames && *m_typeNames != *other.m_typeNames) {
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
// decide. Each new object is handed to `visit` as it is reached, lent by its holder. What an
// object holds is listed in place, without a copy of a shared pointer (LentObjects.h).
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
        m_held.clear();
        object.lendObjectFieldsTo(m_held);
        object.lendArrayObjectsTo(m_held);
        for (const LentObject& held : m_held) {
            reach(held);
        }
    }

    // The object reached last whose held objects are still to be reached; null when none is.
    const Object* nextPending()
    {
        if (m_pending.empty()) {
            return nullptr;
        }
        const Object* next = m_pending.back();
        m_pending.pop_back();
        return next;
    }

private:
    void reach(const LentObject& held)
    {
        const Object& object = held.object();
        const bool added = m_objects != nullptr ? addToSet(held) : m_seen.insert(&object);
        if (!added) {
            return;
        }
        if (m_visit != nullptr) {
            (*m_visit)(held);
        }
        m_pending.push_back(&object);
    }

    bool addToSet(const LentObject& held)
    {
        // A pointer that owns nothing finds the object without touching its reference count.
        const std::shared_ptr<Object> probe(std::shared_ptr<Object>(),
                                            const_cast<Object*>(&held.object()));
        if (m_objects->count(probe) > 0) {
            return false;
        }
        m_objects->insert(held.share());
        return true;
    }

    ObjectSet* m_objects;
    const Object::ReachedVisitor* m_visit;
    AddressSet m_seen;
    // Lent by their holders, or kept by m_held.
    std::vector<const Object*> m_pending;
    // What one object holds, listed anew for each; it keeps what it was answered by value for
    // the whole walk.
    LentObjects m_held;
};

// An explicit stack instead of recursion: deep object chains cannot exhaust the call stack.
void walkReachable(const Object& start, Reached& reached)
{
    reached.reachHeldBy(start);
    while (const Object* next = reached.nextPending()) {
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
    const ReachedVisitor append = [&added](const LentObject& object) {
        added.push_back(object.share());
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
        [&inOrder](const LentObject& object) { inOrder.push_back(object.share()); });
    return inOrder;
}

} // namespace velmora::Core
