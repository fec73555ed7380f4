// Replaces the global allocation functions to count every allocation of the program. The
// nothrow and aligned forms are replaced too (the paths of a model take their slabs from the
// aligned ones), so that nothing allocated here is freed by another allocator's delete; the
// aligned ones find no room while they are told to refuse.

#include "AllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {
std::atomic<long> count{0};
std::atomic<bool> alignedRefused{false};
} // namespace

long velmora::Testing::allocationCount()
{
    return count.load();
}

void velmora::Testing::refuseAlignedAllocations(bool refuse)
{
    alignedRefused = refuse;
}

void* operator new(std::size_t size)
{
    ++count;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    ++count;
    return std::malloc(size == 0 ? 1 : size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

// aligned_alloc takes a size that is a multiple of the alignment (the sanitizers refuse others).
void* operator new(std::size_t size, std::align_val_t alignment)
{
    ++count;
    const auto align = static_cast<std::size_t>(alignment);
    if (!alignedRefused && size <= std::numeric_limits<std::size_t>::max() - align) {
        if (void* memory = std::aligned_alloc(align, (std::max<std::size_t>(size, 1) + align - 1) /
                                                         align * align)) {
            return memory;
        }
    }
    throw std::bad_alloc();
}

void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
