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
// way the member is held. A caller that only reads the object, and keeps the holder while it
// does, borrows it instead: get() for a member, MemberRefs for an array member (the generated
// "<field>_ref" accessors). Neither touches the object's reference count, whose locked increment
// on an object not in the cache would stall every load after it until the object has arrived.

#include <cstddef>
#include <iterator>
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

// The object as a T: itself when its class is or derives from T, else (a cross-cast to a trait
// interface included) what dynamic_cast answers.
template <typename T, typename From>
T* narrowed(From* object) noexcept
{
    if constexpr (std::is_same_v<std::remove_const_t<From>, T> || std::is_base_of_v<T, From>) {
        return object;
    } else {
        return dynamic_cast<T*>(object);
    }
}

// The objects of an array member of MemberPtr<Stored>, borrowed: each element as a T*, null where
// it holds none, where a weakly held object has gone or where it is no T. The range reads the
// array in place, so it is valid while the holder lives and keeps the array unchanged.
template <typename T, typename Stored = T>
class MemberRefs {
public:
    using Members = std::vector<MemberPtr<Stored>>;

    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = T*;

        iterator() noexcept = default;
        explicit iterator(typename Members::const_iterator at) noexcept
            : m_at(at)
        {}
        T* operator*() const noexcept { return narrowed<T>(m_at->get()); }
        iterator& operator++() noexcept
        {
            ++m_at;
            return *this;
        }
        iterator operator++(int) noexcept
        {
            iterator before = *this;
            ++m_at;
            return before;
        }
        friend bool operator==(const iterator& a, const iterator& b) noexcept
        {
            return a.m_at == b.m_at;
        }

    private:
        typename Members::const_iterator m_at;
    };

    explicit MemberRefs(const Members& members) noexcept
        : m_members(&members)
    {}

    iterator begin() const noexcept { return iterator(m_members->begin()); }
    iterator end() const noexcept { return iterator(m_members->end()); }
    std::size_t size() const noexcept { return m_members->size(); }
    bool empty() const noexcept { return m_members->empty(); }
    T* operator[](std::size_t index) const noexcept
    {
        return narrowed<T>((*m_members)[index].get());
    }

private:
    const Members* m_members;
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
