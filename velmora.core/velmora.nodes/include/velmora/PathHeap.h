#pragma once

// The memory of paths, their segments and their dependents: slabs of their own, apart from the
// heap the evaluated objects come from. A load makes paths by the hundred thousand while it
// analyses a model and lets go of them while the evaluation makes the objects; taken from the
// common heap, the objects would fill the room each path left and leave the rest of it in as
// many holes, which the allocations of the program after the load then search. A slab goes back
// to the heap as a whole once nothing in it is held, so that what the evaluation makes next is
// laid out in one piece.

#include <cstddef>
#include <limits>
#include <new>

namespace velmora::PathHeap {

// Room for `bytes`, aligned to 8 bytes, from the calling thread's slab (a piece too large for a
// slab's page gets a slab of its own); std::bad_alloc where there is no room for it.
void* allocate(std::size_t bytes);
// Gives back a piece of allocate(), from any thread.
void deallocate(void* piece) noexcept;

// The allocator of what a path holds.
template <typename T>
struct Allocator {
    static_assert(alignof(T) <= 8, "the path heap aligns its pieces to 8 bytes");
    using value_type = T;

    Allocator() = default;
    template <typename U>
    Allocator(const Allocator<U>&) noexcept
    {}

    T* allocate(std::size_t count)
    {
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) {
            throw std::bad_array_new_length();
        }
        return static_cast<T*>(PathHeap::allocate(count * sizeof(T)));
    }
    void deallocate(T* piece, std::size_t) noexcept { PathHeap::deallocate(piece); }

    template <typename U>
    friend bool operator==(const Allocator&, const Allocator<U>&) noexcept
    {
        return true;
    }
};

} // namespace velmora::PathHeap
