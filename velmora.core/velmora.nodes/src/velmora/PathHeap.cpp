#include "velmora/PathHeap.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <utility>

namespace velmora::PathHeap {

namespace {

// Pieces are laid out in slabs of 16 pages of 64 KB, a slab aligned to a page. A piece never
// crosses a page's start, where the page names its slab: a piece finds its slab by its address
// alone. A slab is large enough that what the evaluation lays into a freed one stays together,
// and small enough that one held by a few late paths keeps little room from the objects.
constexpr std::size_t pageBytes = std::size_t{64} << 10;
constexpr std::size_t slabBytes = 16 * pageBytes;
// Larger pieces get a slab of their own.
constexpr std::size_t largestPiece = pageBytes / 8;

struct Slab;

// The start of every page of a slab.
struct Page {
    Slab* slab;
};

struct Slab {
    Page first{this};
    // The pieces held, and one more while the slab is a thread's slab to allocate from.
    std::atomic<std::uint32_t> held;
    // Where the next piece goes, from the slab's start.
    std::uint32_t used = sizeof(Slab);

    explicit Slab(std::uint32_t pieces)
        : held(pieces)
    {}
    unsigned char* at(std::size_t offset)
    {
        return reinterpret_cast<unsigned char*>(this) + offset;
    }
};
static_assert(sizeof(Slab) == 16);

Slab* makeSlab(std::size_t bytes, std::uint32_t pieces)
{
    return new (::operator new (bytes, std::align_val_t{pageBytes})) Slab(pieces);
}

void release(Slab* slab) noexcept
{
    if (slab->held.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        slab->~Slab();
        ::operator delete (slab, std::align_val_t{pageBytes});
    }
}

// The slab the thread allocates from, released when the thread ends.
struct Current {
    Slab* slab = nullptr;
    ~Current()
    {
        if (slab) {
            release(std::exchange(slab, nullptr));
        }
    }
};

thread_local Current current;

} // namespace

void* allocate(std::size_t bytes)
{
    if (bytes > largestPiece) {
        if (bytes > std::numeric_limits<std::size_t>::max() - sizeof(Slab)) {
            throw std::bad_alloc();
        }
        return makeSlab(sizeof(Slab) + bytes, 1)->at(sizeof(Slab));
    }
    const std::size_t size = (bytes + 7) / 8 * 8;
    Slab* slab = current.slab;
    // A slab whose pieces are all given back is filled again from its start.
    if (slab && slab->held.load(std::memory_order_acquire) == 1) {
        slab->used = sizeof(Slab);
    }
    std::size_t offset = slab ? slab->used : 0;
    if (slab && (offset % pageBytes == 0 || offset % pageBytes + size > pageBytes)) {
        // The piece starts the next page, after the page's record of its slab.
        offset = (offset + pageBytes - 1) / pageBytes * pageBytes;
        if (offset + sizeof(Page) + size <= slabBytes) {
            new (slab->at(offset)) Page{slab};
        }
        offset += sizeof(Page);
    }
    if (!slab || offset + size > slabBytes) {
        // The full slab is let go of only once its successor is made: a thread whose next slab
        // cannot be had keeps allocating from, and at its end releases, a slab it still holds.
        Slab* const next = makeSlab(slabBytes, 1);
        if (slab) {
            release(slab);
        }
        slab = next;
        current.slab = slab;
        offset = slab->used;
    }
    slab->used = static_cast<std::uint32_t>(offset + size);
    slab->held.fetch_add(1, std::memory_order_relaxed);
    return slab->at(offset);
}

void deallocate(void* piece) noexcept
{
    if (piece) {
        const auto page = reinterpret_cast<std::uintptr_t>(piece) & ~std::uintptr_t{pageBytes - 1};
        release(reinterpret_cast<Page*>(page)->slab);
    }
}

} // namespace velmora::PathHeap
