// Replaces the global allocation functions to keep the bytes held and the most they came to:
// each block is counted by the size the allocator gives it. The nothrow and aligned forms are
// replaced too, so that nothing allocated here is freed by another allocator's delete.

#include "HeapPeak.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

std::atomic<std::size_t> heldBytes{0};
std::atomic<std::size_t> mostHeldBytes{0};

void* counted(void* memory)
{
    if (memory) {
        const std::size_t now = heldBytes += malloc_usable_size(memory);
        std::size_t before = mostHeldBytes.load();
        while (now > before && !mostHeldBytes.compare_exchange_weak(before, now)) {
        }
    }
    return memory;
}

void release(void* memory)
{
    if (memory) {
        heldBytes -= malloc_usable_size(memory);
        std::free(memory);
    }
}

} // namespace

std::size_t velmora::Testing::heapInUse()
{
    return heldBytes.load();
}

std::size_t velmora::Testing::heapPeak()
{
    return mostHeldBytes.load();
}

void velmora::Testing::resetHeapPeak()
{
    mostHeldBytes = heldBytes.load();
}

void* operator new(std::size_t size)
{
    if (void* memory = counted(std::malloc(size == 0 ? 1 : size))) {
        return memory;
    }
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return counted(std::malloc(size == 0 ? 1 : size));
}

void operator delete(void* memory) noexcept
{
    release(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    release(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    release(memory);
}

// aligned_alloc takes a size that is a multiple of the alignment (the sanitizers refuse others).
void* operator new(std::size_t size, std::align_val_t alignment)
{
    const auto align = static_cast<std::size_t>(alignment);
    if (size <= std::numeric_limits<std::size_t>::max() - align) {
        if (void* memory = counted(std::aligned_alloc(
                align, (std::max<std::size_t>(size, 1) + align - 1) / align * align))) {
            return memory;
        }
    }
    throw std::bad_alloc();
}

void operator delete(void* memory, std::align_val_t) noexcept
{
    release(memory);
}

void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    release(memory);
}
