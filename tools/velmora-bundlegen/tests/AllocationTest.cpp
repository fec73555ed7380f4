// Counts the allocations of the test program to show that setting and reading a declared
// number or flag field allocates nothing.

#include "velmora/Fixture/Body.h"
#include "velmora/Fixture/RigidBody.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace velmora::Fixture {
namespace {

TEST(FieldAllocation, SetAndGetOfNumbersAndFlagsAllocateNothing)
{
    RigidBody body;
    const std::string mass = "mass";
    const std::string count = "count";
    const std::string active = "active";
    const std::string gain = "gain";
    const long before = Testing::allocationCount();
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
    EXPECT_EQ(Testing::allocationCount(), before);
}

} // namespace
} // namespace velmora::Fixture
