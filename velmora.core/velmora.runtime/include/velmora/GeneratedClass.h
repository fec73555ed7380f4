#pragma once

// The one implementation of the field operations of generated model classes. A generated class
// holds only constant tables built from the templates below and forwards its overrides of
// setDynamic, getDynamic, extractEntriesTo, extractObjectFieldsTo, extractArrayObjectsTo,
// lendObjectFieldsTo and lendArrayObjectsTo to the functions at the end of this file:
// - its own fields (declared, narrowed and those of the traits it adds), in declared order: name
//   and the two conversions between the member and an Any;
// - every field name of its class chain and traits, sorted byte-wise;
// - every single-object field of the chain, sorted byte-wise, read as narrowed by the class;
// - every object-array field of the chain, sorted byte-wise, read as narrowed by the class.

#include "velmora/Any.h"
#include "velmora/LentObjects.h"
#include "velmora/MemberPtr.h"
#include "velmora/Object.h"
#include "velmora/TakeOver.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace velmora::Core {

struct FieldDescriptor {
    std::string_view name;
    // Converts the value to the field's kind and stores it; the value accessor's runtime error
    // passes to the caller.
    void (*set)(Object& self, Any&& value);
    Any (*get)(const Object& self);
};

struct ObjectFieldDescriptor {
    std::string_view name;
    std::shared_ptr<Object> (*get)(const Object& self);
    // Lends the object, when there is one.
    void (*lend)(const Object& self, LentObjects& objects);
};

struct ObjectArrayFieldDescriptor {
    std::string_view name;
    // Appends the elements that hold an object.
    void (*appendObjects)(const Object& self, std::vector<std::shared_ptr<Object>>& objects);
    // Lends the elements that hold an object.
    void (*lendObjects)(const Object& self, LentObjects& objects);
};

struct ClassFields {
    std::span<const FieldDescriptor> own;
    std::span<const std::string_view> sortedNames;
    std::span<const ObjectFieldDescriptor> sortedObjectFields;
    std::span<const ObjectArrayFieldDescriptor> sortedObjectArrays;
};

namespace Fields {

template <typename T>
struct IsSharedPtr : std::false_type {};
template <typename T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
    using Element = T;
};

template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {
    using Element = T;
};

template <typename T>
struct IsMemberPtr : std::false_type {};
template <typename T>
struct IsMemberPtr<MemberPtr<T>> : std::true_type {
    using Element = T;
};

template <typename T>
struct IsMemberPtrArray : std::false_type {};
template <typename T>
struct IsMemberPtrArray<std::vector<MemberPtr<T>>> : std::true_type {
    using Element = T;
};

template <auto Member>
struct MemberType;
template <typename Owner, typename T, T Owner::*Member>
struct MemberType<Member> {
    using Type = T;
};

// The object viewed as a T: itself when its class is or derives from T (a cross-cast to a trait
// interface included), else empty.
template <typename T, typename From>
std::shared_ptr<T> narrow(const std::shared_ptr<From>& object)
{
    if constexpr (std::is_base_of_v<T, From>) {
        return object;
    } else {
        return std::dynamic_pointer_cast<T>(object);
    }
}

// A model object or trait interface as the object behind it.
template <typename T>
std::shared_ptr<Object> asObject(const std::shared_ptr<T>& pointer)
{
    return narrow<Object>(pointer);
}

template <typename Element>
void assignArray(std::vector<Element>& target, const Any& value);

template <typename T>
T fromAny(const Any& value)
{
    if constexpr (std::is_same_v<T, double>) {
        return value.asReal();
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return value.asInt();
    } else if constexpr (std::is_same_v<T, bool>) {
        return value.asBool();
    } else if constexpr (std::is_same_v<T, std::string>) {
        return value.asString();
    } else if constexpr (IsVector<T>::value) {
        T elements;
        assignArray(elements, value);
        return elements;
    } else {
        static_assert(IsSharedPtr<T>::value, "no conversion from Any to this type");
        return narrow<typename IsSharedPtr<T>::Element>(value.asObject());
    }
}

template <typename T>
Any toAny(const T& value)
{
    if constexpr (IsSharedPtr<T>::value) {
        return Any(asObject(value));
    } else if constexpr (IsVector<T>::value) {
        std::vector<Any> elements;
        elements.reserve(value.size());
        for (const auto& element : value) {
            elements.push_back(toAny<typename IsVector<T>::Element>(element));
        }
        return Any(std::move(elements));
    } else {
        return Any(value);
    }
}

// Empties the vector, then appends every element of the Array converted to Element: a value of
// the wrong kind stops there, leaving the elements before it.
template <typename Element>
void assignArray(std::vector<Element>& target, const Any& value)
{
    target.clear();
    for (const auto& element : value.asArray()) {
        target.push_back(fromAny<Element>(element));
    }
}

// The object as a member of `holder` holds it: weakly when the object is the holder or owns it
// (MemberPtr.h), strongly otherwise.
template <typename T>
MemberPtr<T> holdMember(const Object& holder, std::shared_ptr<T> object)
{
    const auto held = asObject(object);
    if (held && held->ownsOrIs(holder)) {
        return MemberPtr<T>::weak(object);
    }
    return MemberPtr<T>(std::move(object));
}

// The stored class of an object member: the class it is declared with, or the one the class
// narrows it to.
template <typename Declared, typename Narrow>
using StoredClass = std::conditional_t<std::is_void_v<Narrow>, Declared, Narrow>;

// Assigns a member of class Class (its own, a base's or a trait's) from an Any; Narrow is the
// class or trait the class narrows an inherited object field to (void: no narrowing).
template <typename Class, auto Member, typename Narrow = void>
void setField(Object& self, Any&& value)
{
    using T = typename MemberType<Member>::Type;
    auto& target = static_cast<Class&>(self).*Member;
    if constexpr (IsMemberPtr<T>::value) {
        using Element = typename IsMemberPtr<T>::Element;
        std::shared_ptr<Element> object =
            fromAny<std::shared_ptr<StoredClass<Element, Narrow>>>(value);
        target = holdMember(self, std::move(object));
    } else if constexpr (IsMemberPtrArray<T>::value) {
        using Element = typename IsMemberPtrArray<T>::Element;
        target.clear();
        for (const auto& element : value.asArray()) {
            std::shared_ptr<Element> object =
                fromAny<std::shared_ptr<StoredClass<Element, Narrow>>>(element);
            target.push_back(holdMember(self, std::move(object)));
        }
    } else if constexpr (IsVector<T>::value) {
        assignArray(target, value);
    } else {
        target = fromAny<T>(value);
    }
}

// The member as its class narrowed it (for an array: every element), objects as shared pointers.
template <typename Class, auto Member, typename Narrow = void>
auto readField(const Object& self)
{
    using T = typename MemberType<Member>::Type;
    const auto& member = static_cast<const Class&>(self).*Member;
    if constexpr (IsMemberPtr<T>::value) {
        return narrow<StoredClass<typename IsMemberPtr<T>::Element, Narrow>>(member.lock());
    } else if constexpr (IsMemberPtrArray<T>::value) {
        using Stored = StoredClass<typename IsMemberPtrArray<T>::Element, Narrow>;
        std::vector<std::shared_ptr<Stored>> objects;
        objects.reserve(member.size());
        for (const auto& element : member) {
            objects.push_back(narrow<Stored>(element.lock()));
        }
        return objects;
    } else {
        return member;
    }
}

template <typename Class, auto Member, typename Narrow = void>
Any getField(const Object& self)
{
    return toAny(readField<Class, Member, Narrow>(self));
}

template <typename Class, auto Member, typename Narrow = void>
std::shared_ptr<Object> getObjectField(const Object& self)
{
    return asObject(readField<Class, Member, Narrow>(self));
}

// The object an array element holds: a member pointer's locked, a shared pointer's as it is.
template <typename Element>
std::shared_ptr<Object> heldObject(const Element& element)
{
    if constexpr (IsMemberPtr<Element>::value) {
        return asObject(element.lock());
    } else {
        return asObject(element);
    }
}

template <typename Elements>
void appendNonEmpty(const Elements& elements, std::vector<std::shared_ptr<Object>>& objects)
{
    for (const auto& element : elements) {
        if (auto object = heldObject(element)) {
            objects.push_back(std::move(object));
        }
    }
}

// The objects of an array member as its class narrowed them; an array kept as it is stored is
// read in place, without a copy.
template <typename Class, auto Member, typename Narrow = void>
void appendArrayObjects(const Object& self, std::vector<std::shared_ptr<Object>>& objects)
{
    if constexpr (std::is_void_v<Narrow>) {
        appendNonEmpty(static_cast<const Class&>(self).*Member, objects);
    } else {
        appendNonEmpty(readField<Class, Member, Narrow>(self), objects);
    }
}

// A new owner of the object of the member at `place`, as lock() answers it.
template <typename T>
std::shared_ptr<Object> shareMember(const void* place)
{
    return asObject(static_cast<const MemberPtr<T>*>(place)->lock());
}

// Lends the object of a member as its class narrows it (Narrow void: not narrowed).
template <typename Narrow, typename T>
void lendMember(const MemberPtr<T>& member, LentObjects& objects)
{
    objects.lend(narrowed<Object>(narrowed<StoredClass<T, Narrow>>(member.get())), &member,
                 &shareMember<T>);
}

template <typename Class, auto Member, typename Narrow = void>
void lendField(const Object& self, LentObjects& objects)
{
    lendMember<Narrow>(static_cast<const Class&>(self).*Member, objects);
}

template <typename Class, auto Member, typename Narrow = void>
void lendArrayField(const Object& self, LentObjects& objects)
{
    for (const auto& element : static_cast<const Class&>(self).*Member) {
        lendMember<Narrow>(element, objects);
    }
}

// A field of a trait as the trait's virtual accessor answers it.
template <typename Class, auto Accessor>
Any getThroughAccessor(const Object& self)
{
    return toAny((static_cast<const Class&>(self).*Accessor)());
}

template <typename Class, auto Accessor>
std::shared_ptr<Object> getObjectThroughAccessor(const Object& self)
{
    return asObject((static_cast<const Class&>(self).*Accessor)());
}

template <typename Class, auto Accessor>
void appendArrayObjectsThroughAccessor(const Object& self,
                                       std::vector<std::shared_ptr<Object>>& objects)
{
    appendNonEmpty((static_cast<const Class&>(self).*Accessor)(), objects);
}

// The accessor answers by value: the list keeps what it answers.
template <typename Class, auto Accessor>
void lendThroughAccessor(const Object& self, LentObjects& objects)
{
    objects.keep(getObjectThroughAccessor<Class, Accessor>(self));
}

template <typename Class, auto Accessor>
void lendArrayThroughAccessor(const Object& self, LentObjects& objects)
{
    for (const auto& element : (static_cast<const Class&>(self).*Accessor)()) {
        objects.keep(asObject(element));
    }
}

} // namespace Fields

template <typename Class, auto Member, typename Narrow = void>
constexpr FieldDescriptor field(std::string_view name)
{
    return {name, &Fields::setField<Class, Member, Narrow>,
            &Fields::getField<Class, Member, Narrow>};
}

template <typename Class, auto Member, typename Narrow = void>
constexpr ObjectFieldDescriptor objectField(std::string_view name)
{
    return {name, &Fields::getObjectField<Class, Member, Narrow>,
            &Fields::lendField<Class, Member, Narrow>};
}

template <typename Class, auto Member, typename Narrow = void>
constexpr ObjectArrayFieldDescriptor objectArrayField(std::string_view name)
{
    return {name, &Fields::appendArrayObjects<Class, Member, Narrow>,
            &Fields::lendArrayField<Class, Member, Narrow>};
}

// A field of a trait the class carries: stored in the trait part, read through the trait's
// virtual accessor, so that a class implementing the trait answers for it everywhere.
template <typename Class, auto Member, auto Accessor>
constexpr FieldDescriptor traitField(std::string_view name)
{
    return {name, &Fields::setField<Class, Member>, &Fields::getThroughAccessor<Class, Accessor>};
}

template <typename Class, auto Accessor>
constexpr ObjectFieldDescriptor traitObjectField(std::string_view name)
{
    return {name, &Fields::getObjectThroughAccessor<Class, Accessor>,
            &Fields::lendThroughAccessor<Class, Accessor>};
}

template <typename Class, auto Accessor>
constexpr ObjectArrayFieldDescriptor traitObjectArrayField(std::string_view name)
{
    return {name, &Fields::appendArrayObjectsThroughAccessor<Class, Accessor>,
            &Fields::lendArrayThroughAccessor<Class, Accessor>};
}

// True when the name is one of the class's own fields, which then took the value.
bool setOwnField(const ClassFields& fields, Object& self, const std::string& name, Any&& value);
// True when the name is one of the class's own fields; `value` is then its value.
bool getOwnField(const ClassFields& fields, const Object& self, const std::string& name,
                 Any& value);
// Every field of the chain through the object's own getDynamic, then the dynamic fields.
void extractFieldEntries(const ClassFields& fields, const Object& self,
                         std::vector<std::pair<std::string, Any>>& entries);
// Every single-object field of the chain (empty ones too), then the dynamic objects.
void extractObjectFields(const ClassFields& fields, const Object& self,
                         std::vector<std::shared_ptr<Object>>& objects);
// The objects of every object-array field of the chain, then those of the dynamic arrays.
void extractArrayObjects(const ClassFields& fields, const Object& self,
                         std::vector<std::shared_ptr<Object>>& objects);
// The objects extractObjectFields lists, empty ones skipped, and those extractArrayObjects lists,
// lent.
void lendObjectFields(const ClassFields& fields, const Object& self, LentObjects& objects);
void lendArrayObjects(const ClassFields& fields, const Object& self, LentObjects& objects);

} // namespace velmora::Core
