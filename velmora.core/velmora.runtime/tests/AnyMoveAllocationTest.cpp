// Counts every allocation of the test program to show that moving an Any never allocates.

#include "velmora/Any.h"
#include "velmora/Object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocationCount{0};
}

void* operator new(std::size_t size)
{
    ++allocationCount;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace velmora::Core {
namespace {

TEST(AnyMoveAllocationTest, MovingAnyKindAllocatesNothing)
{
    auto object = std::make_shared<Object>();
    std::vector<Any> values;
    values.reserve(6);
    values.emplace_back(std::string(200, 'x'));
    values.emplace_back(std::vector<Any>{Any(1.0), Any("long enough to leave the small buffer")});
    values.emplace_back(object);
    values.emplace_back(std::weak_ptr<Object>(object));
    values.emplace_back(std::int64_t(7));
    values.emplace_back();
    std::vector<Any> targets(values.size());

    const long before = allocationCount.load();
    for (std::size_t i = 0; i < values.size(); ++i) {
        Any moved(std::move(values[i]));
        targets[i] = std::move(moved);
    }
    EXPECT_EQ(allocationCount.load(), before);
    EXPECT_EQ(targets[0].asString(), std::string(200, 'x'));
    EXPECT_EQ(targets[2].asObject(), object);
}

} // namespace
} // namespace velmora::Core
