// Counts the allocations of the test program to show that moving an Any never allocates.

#include "velmora/Any.h"
#include "velmora/Object.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace velmora::Core {
namespace {

TEST(AnyMoveAllocationTest, MovingAnyKindAllocatesNothing)
{
    auto object = std::make_shared<Object>();
    std::vector<Any> values;
    values.reserve(6);
    // Too long for a string's small buffer, so a copy in place of a move would show up in the
    // count.
    values.emplace_back(std::string(200, 'x'));
    values.emplace_back(std::vector<Any>{Any(1.0), Any("long enough to leave the small buffer")});
    values.emplace_back(object);
    values.emplace_back(std::weak_ptr<Object>(object));
    values.emplace_back(std::int64_t(7));
    values.emplace_back();
    // Built before the count is read, so that the vector's own storage is not charged to the
    // moves.
    std::vector<Any> targets(values.size());

    const long before = Testing::allocationCount();
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Takes each value through move construction and then move assignment, so that both are
        // covered by the one count.
        Any moved(std::move(values[i]));
        targets[i] = std::move(moved);
    }
    EXPECT_EQ(Testing::allocationCount(), before);
    EXPECT_EQ(targets[0].asString(), std::string(200, 'x'));
    EXPECT_EQ(targets[2].asObject(), object);
}

} // namespace
} // namespace velmora::Core
