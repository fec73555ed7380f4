#include "velmora/Object.h"

#include "velmora/Annotation.h"
#include "velmora/Log.h"
#include "velmora/StringUtils.h"
#include "velmora/Uuid.h"

#include <algorithm>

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

// The objects reached so far: each once in the set, and in the order first reached.
struct Reached {
    ObjectSet& objects;
    std::vector<std::shared_ptr<Object>>* inOrder;
    std::vector<std::shared_ptr<Object>> pending;

    void reach(std::shared_ptr<Object> object)
    {
        if (object && objects.insert(object).second) {
            if (inOrder != nullptr) {
                inOrder->push_back(object);
            }
            pending.push_back(std::move(object));
        }
    }
};

// Reaches the Object elements of an array and of arrays inside it.
void addArrayElements(const std::vector<Any>& elements, Reached& reached)
{
    for (const auto& element : elements) {
        if (element.getKind() == Any::Kind::Object) {
            reached.reach(element.asObject());
        } else if (element.isArray()) {
            addArrayElements(element.asArray(), reached);
        }
    }
}

// Reaches the objects that `object` holds directly, in its object fields and in its arrays.
void addHeldObjects(const Object& object, Reached& reached)
{
    std::vector<std::shared_ptr<Object>> fields;
    object.extractObjectFieldsTo(fields);
    for (auto& field : fields) {
        reached.reach(std::move(field));
    }
    std::vector<std::pair<std::string, Any>> entries;
    object.extractEntriesTo(entries);
    for (const auto& [name, value] : entries) {
        if (value.isArray()) {
            addArrayElements(value.asArray(), reached);
        }
    }
}

// An explicit stack instead of recursion: deep object chains cannot exhaust the call stack.
void walkReachable(const Object& start, Reached& reached)
{
    addHeldObjects(start, reached);
    while (!reached.pending.empty()) {
        const std::shared_ptr<Object> next = std::move(reached.pending.back());
        reached.pending.pop_back();
        addHeldObjects(*next, reached);
    }
}

} // namespace

void Object::collectReachableObjects(ObjectSet& objects) const
{
    Reached reached{objects, nullptr, {}};
    walkReachable(*this, reached);
}

void Object::collectReachableObjects(ObjectSet& objects,
                                     std::vector<std::shared_ptr<Object>>& added) const
{
    Reached reached{objects, &added, {}};
    walkReachable(*this, reached);
}

std::vector<std::shared_ptr<Object>> Object::reachableObjectsInOrder() const
{
    ObjectSet objects;
    std::vector<std::shared_ptr<Object>> inOrder;
    Reached reached{objects, &inOrder, {}};
    walkReachable(*this, reached);
    return inOrder;
}

} // namespace velmora::Core
