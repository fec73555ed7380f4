#pragma once

// velmora::Core::MemberPtr: how a generated model class holds an object-valued field.
//
// Members hold their objects strongly, and an object holds the objects it owns as members, so a
// member that refers back to its own holder or to an object up the holder's owner chain (a box
// whose material is the model that holds the box) would close a cycle of strong pointers, and
// the whole tree would never be freed. Such a member holds its object weakly instead: the object
// owns the member's holder (through the owner chain), so it stays alive for as long as the holder
// is reachable from it. Every other member, references to siblings included, holds its object
// strongly, as before. Whether a member is held weakly is decided when it is stored
// (holdMember, GeneratedClass.h) and when its holder gets an owner (Object::setOwner).
//
// A weakly held member reads as its object while that object lives. A caller that keeps only a
// sub-object after dropping the model's root and every other holder of the root reads such a
// member as empty, as if it were unset; every member that the sub-object holds strongly stays.
//
// Reading converts to std::shared_ptr, so a generated accessor answers a shared pointer whichever
// way the member is held.

#include <memory>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace velmora::Core {

template <typename T>
class MemberPtr {
public:
    MemberPtr() noexcept = default;
    MemberPtr(std::nullptr_t) noexcept {}
    // Holds the object strongly.
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    MemberPtr(std::shared_ptr<U> object) noexcept
        : m_pointer(std::shared_ptr<T>(std::move(object)))
    {}

    // Holds the object weakly.
    static MemberPtr weak(const std::shared_ptr<T>& object)
    {
        MemberPtr member;
        member.m_pointer = std::weak_ptr<T>(object);
        return member;
    }

    bool isWeak() const noexcept { return m_pointer.index() == 1; }

    // The object; empty when there is none or a weakly held one has gone.
    std::shared_ptr<T> lock() const noexcept
    {
        if (const auto* strong = std::get_if<0>(&m_pointer)) {
            return *strong;
        }
        return std::get<1>(m_pointer).lock();
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<T*, U*>>>
    operator std::shared_ptr<U>() const noexcept
    {
        return lock();
    }

    // A weakly held object lives as long as its owner does; the raw pointer is valid as long as
    // the object is.
    T* get() const noexcept
    {
        if (const auto* strong = std::get_if<0>(&m_pointer)) {
            return strong->get();
        }
        return std::get<1>(m_pointer).lock().get();
    }
    T* operator->() const noexcept { return get(); }
    T& operator*() const noexcept { return *get(); }
    explicit operator bool() const noexcept { return get() != nullptr; }

    friend bool operator==(const MemberPtr& member, std::nullptr_t) noexcept { return !member; }

private:
    std::variant<std::shared_ptr<T>, std::weak_ptr<T>> m_pointer;
};

// Members holding each of the objects strongly, for native code that fills an array member.
template <typename T>
std::vector<MemberPtr<T>> holdAll(std::vector<std::shared_ptr<T>> objects)
{
    std::vector<MemberPtr<T>> members;
    members.reserve(objects.size());
    for (auto& object : objects) {
        members.emplace_back(std::move(object));
    }
    return members;
}

// The objects of an array member, each as lock() answers it.
template <typename T>
std::vector<std::shared_ptr<T>> lockAll(const std::vector<MemberPtr<T>>& members)
{
    std::vector<std::shared_ptr<T>> objects;
    objects.reserve(members.size());
    for (const auto& member : members) {
        objects.push_back(member.lock());
    }
    return objects;
}

} // namespace velmora::Core
