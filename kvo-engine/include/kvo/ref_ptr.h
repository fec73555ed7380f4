/*
 * Keeps the count through the object's own ref() and unref(): construction from a pointer or by
 * copy takes a reference, a move hands it over, and the destructor gives it back. Because the
 * count lives in the object, separate ref_ptrs may be built from the same raw pointer.
 */
#pragma once

#include <cstddef>
#include <utility>

namespace kvo {

// Owning pointer to a kvo::Referenced object; the object dies with its last reference.
template <typename T>
class ref_ptr {
public:
    ref_ptr() = default;
    ref_ptr(std::nullptr_t) {}
    ref_ptr(T* object)
        : m_ptr(object)
    {
        acquire();
    }
    ref_ptr(const ref_ptr& other)
        : m_ptr(other.m_ptr)
    {
        acquire();
    }
    template <typename U>
    ref_ptr(const ref_ptr<U>& other)
        : m_ptr(other.get())
    {
        acquire();
    }
    ref_ptr(ref_ptr&& other) noexcept
        : m_ptr(std::exchange(other.m_ptr, nullptr))
    {}
    ~ref_ptr() { release(); }

    // Taken by value, so the new object is already referenced before the swap and the old one is
    // released only when the parameter dies; self-assignment therefore never drops the last
    // reference.
    ref_ptr& operator=(ref_ptr other) noexcept
    {
        std::swap(m_ptr, other.m_ptr);
        return *this;
    }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    bool valid() const { return m_ptr != nullptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

    template <typename U>
    bool operator==(const ref_ptr<U>& other) const
    {
        return m_ptr == other.get();
    }
    bool operator==(const T* other) const { return m_ptr == other; }
    bool operator==(std::nullptr_t) const { return m_ptr == nullptr; }

private:
    void acquire()
    {
        if (m_ptr) {
            m_ptr->ref();
        }
    }
    void release()
    {
        if (m_ptr) {
            m_ptr->unref();
        }
    }

    T* m_ptr = nullptr;
};

// The result holds its own reference beside the source's; it is null when the source is empty or
// its object is not a T.
template <typename T, typename U>
ref_ptr<T> dynamic_ref_cast(const ref_ptr<U>& object)
{
    return ref_ptr<T>(dynamic_cast<T*>(object.get()));
}

} // namespace kvo
