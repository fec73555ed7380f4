#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <utility>

namespace velmora {

// A vector in 16 bytes instead of 24: the elements' address and two 32-bit counts. For the many
// small lists of objects that exist by the million (a path's own segments and its dependents),
// which never hold four billion elements. Elements are moved when the room grows; iterators are
// pointers, valid until the vector grows or shrinks. The room comes from a stateless allocator.
template <typename T, typename Allocator = std::allocator<T>>
class CompactVector {
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    CompactVector() = default;
    template <typename Iterator>
    CompactVector(Iterator first, Iterator last)
    {
        assign(first, last);
    }
    CompactVector(const CompactVector& other)
        : CompactVector(other.begin(), other.end())
    {}
    CompactVector(CompactVector&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr))
        , m_size(std::exchange(other.m_size, 0))
        , m_capacity(std::exchange(other.m_capacity, 0))
    {}
    CompactVector& operator=(const CompactVector& other)
    {
        if (this != &other) {
            assign(other.begin(), other.end());
        }
        return *this;
    }
    CompactVector& operator=(CompactVector&& other) noexcept
    {
        CompactVector taken(std::move(other));
        std::swap(m_data, taken.m_data);
        std::swap(m_size, taken.m_size);
        std::swap(m_capacity, taken.m_capacity);
        return *this;
    }
    ~CompactVector()
    {
        clear();
        free(m_data, m_capacity);
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }
    T& front() { return m_data[0]; }
    const T& front() const { return m_data[0]; }
    T& back() { return m_data[m_size - 1]; }
    const T& back() const { return m_data[m_size - 1]; }

    void reserve(std::size_t capacity)
    {
        if (capacity > m_capacity) {
            regrow(capacity);
        }
    }
    template <typename... Arguments>
    T& emplace_back(Arguments&&... arguments)
    {
        if (m_size == m_capacity) {
            // Made in the new room first: the arguments may be elements of the old.
            const std::size_t capacity = std::max<std::size_t>(1, 2 * std::size_t{m_capacity});
            T* room = allocate(capacity);
            try {
                new (room + m_size) T(std::forward<Arguments>(arguments)...);
            } catch (...) {
                free(room, capacity);
                throw;
            }
            moveInto(room, capacity);
        } else {
            new (m_data + m_size) T(std::forward<Arguments>(arguments)...);
        }
        return m_data[m_size++];
    }
    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }
    void pop_back() { m_data[--m_size].~T(); }
    void clear()
    {
        std::destroy(begin(), end());
        m_size = 0;
    }
    template <typename Iterator>
    void assign(Iterator first, Iterator last)
    {
        clear();
        reserve(static_cast<std::size_t>(std::distance(first, last)));
        for (; first != last; ++first) {
            new (m_data + m_size) T(*first);
            ++m_size;
        }
    }

private:
    static T* allocate(std::size_t capacity) { return Allocator().allocate(capacity); }
    static void free(T* room, std::size_t capacity)
    {
        if (room) {
            Allocator().deallocate(room, capacity);
        }
    }
    void regrow(std::size_t capacity) { moveInto(allocate(capacity), capacity); }
    // Moves the elements into `room` of `capacity` elements and lets go of the old room.
    void moveInto(T* room, std::size_t capacity)
    {
        std::uninitialized_move(begin(), end(), room);
        std::destroy(begin(), end());
        free(m_data, m_capacity);
        m_data = room;
        m_capacity = static_cast<std::uint32_t>(capacity);
    }

    T* m_data = nullptr;
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = 0;
};

} // namespace velmora
