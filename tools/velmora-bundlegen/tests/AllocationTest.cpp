// Counts every allocation of the test program to show that setting and reading a declared
// number or flag field allocates nothing.

#include "velmora/Fixture/Body.h"
#include "velmora/Fixture/RigidBody.h"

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

namespace velmora::Fixture {
namespace {

TEST(FieldAllocation, SetAndGetOfNumbersAndFlagsAllocateNothing)
{
    RigidBody body;
    const std::string mass = "mass";
    const std::string count = "count";
    const std::string active = "active";
    const std::string gain = "gain";
    const long before = allocationCount.load();
    for (int i = 0; i < 3; ++i) {
        body.setDynamic(mass, Core::Any(2.5));
        body.setDynamic(count, Core::Any(std::int64_t(i)));
        body.setDynamic(active, Core::Any(true));
        body.setDynamic(gain, Core::Any(std::int64_t(4)));
        EXPECT_EQ(body.getDynamic(mass).asReal(), 2.5);
        EXPECT_EQ(body.getDynamic(count).asInt(), i);
        EXPECT_TRUE(body.getDynamic(active).asBool());
        EXPECT_EQ(body.getDynamic(gain).asReal(), 4.0);
    }
    EXPECT_EQ(allocationCount.load(), before);
}

} // namespace
} // namespace velmora::Fixture
