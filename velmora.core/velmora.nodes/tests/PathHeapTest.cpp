#include "velmora/PathHeap.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <thread>
#include <vector>

namespace velmora {
namespace {

struct Piece {
    unsigned char* bytes;
    std::size_t size;
    unsigned char mark;
};

// Pieces of `size` bytes after pieces of `lead` bytes, enough of them to fill several pages and
// slabs, each filled with a mark of its own.
std::vector<Piece> fill(std::size_t lead, std::size_t size, std::size_t count)
{
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t bytes = i % 2 ? size : lead;
        auto* memory = static_cast<unsigned char*>(PathHeap::allocate(bytes));
        const auto mark = static_cast<unsigned char>(i * 37 + 1);
        std::fill_n(memory, bytes, mark);
        pieces.push_back({memory, bytes, mark});
    }
    return pieces;
}

bool intact(const Piece& piece)
{
    return std::all_of(piece.bytes, piece.bytes + piece.size,
                       [&piece](unsigned char byte) { return byte == piece.mark; });
}

TEST(PathHeapTest, PiecesNeitherOverlapNorMoveTheirSlabsRecordAndGoBackFromAnyThread)
{
    struct Case {
        const char* what;
        std::size_t lead;
        std::size_t size;
        std::size_t count;
        bool freedElsewhere;
    };
    const Case cases[] = {
        {"small pieces across pages and slabs", 8, 104, 40'000, false},
        {"pieces that fill pages to their last byte", 8, 8, 40'000, false},
        {"pieces of unaligned sizes", 3, 45, 40'000, false},
        {"pieces of a slab of their own", 48, 100'000, 12, false},
        {"pieces given back by another thread", 16, 200, 20'000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto pieces = fill(c.lead, c.size, c.count);
        for (const auto& piece : pieces) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(piece.bytes) % 8, 0u);
            ASSERT_TRUE(intact(piece));
        }
        const auto giveBack = [&pieces] {
            for (const auto& piece : pieces) {
                PathHeap::deallocate(piece.bytes);
            }
        };
        if (c.freedElsewhere) {
            std::thread(giveBack).join();
        } else {
            giveBack();
        }
    }
    // A slab given back whole is filled again.
    const auto again = fill(8, 104, 1'000);
    for (const auto& piece : again) {
        ASSERT_TRUE(intact(piece));
        PathHeap::deallocate(piece.bytes);
    }
}

TEST(PathHeapTest, ARequestBeyondMemoryIsRefused)
{
    constexpr std::size_t most = std::numeric_limits<std::size_t>::max();
    EXPECT_THROW(PathHeap::allocate(most), std::bad_alloc);
    EXPECT_THROW(PathHeap::allocate(most - 4), std::bad_alloc);
    EXPECT_THROW(PathHeap::Allocator<double>().allocate(most / 4), std::bad_alloc);
}

TEST(PathHeapTest, AThreadWhoseNextSlabIsRefusedKeepsItsSlab)
{
    // A thread fills its slab and is refused the next: its pieces, given back, and what it
    // allocates once there is room again stay intact, and its end lets go of each slab once.
    std::thread([] {
        auto pieces = fill(8'000, 8'000, 1);
        Testing::refuseAlignedAllocations(true);
        try {
            for (int i = 0; i < 1'000; ++i) {
                pieces.push_back(fill(8'000, 8'000, 1).front());
            }
        } catch (const std::bad_alloc&) {
        }
        Testing::refuseAlignedAllocations(false);
        for (const auto& piece : pieces) {
            ASSERT_TRUE(intact(piece));
            PathHeap::deallocate(piece.bytes);
        }
        for (const auto& piece : fill(8, 8'000, 400)) {
            ASSERT_TRUE(intact(piece));
            PathHeap::deallocate(piece.bytes);
        }
    }).join();
}

} // namespace
} // namespace velmora
