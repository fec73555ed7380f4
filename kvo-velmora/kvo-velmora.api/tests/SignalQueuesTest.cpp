// The two signal queues, alike but for their element type: send order with duplicates and empty
// pointers kept, popping hands everything over once, reading and clearing.

#include "kvovelmora/SignalQueues.h"

#include "velmora/Physics/Signals/RealInputSignal.h"
#include "velmora/Physics/Signals/ValueOutputSignal.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <vector>

namespace kvovelmora {
namespace {

template <typename Queue>
struct SignalOf;
template <>
struct SignalOf<InputSignalQueue> {
    static InputSignalPtr make()
    {
        return velmora::Physics::Signals::RealInputSignal::create(1.0, nullptr);
    }
};
template <>
struct SignalOf<OutputSignalQueue> {
    static OutputSignalPtr make()
    {
        return velmora::Physics::Signals::ValueOutputSignal::from_angle(1.0, nullptr);
    }
};

template <typename Queue>
class SignalQueuesTest : public ::testing::Test {};

using Queues = ::testing::Types<InputSignalQueue, OutputSignalQueue>;
TYPED_TEST_SUITE(SignalQueuesTest, Queues);

TYPED_TEST(SignalQueuesTest, PoppingHandsEverySignalOverOnceInSendOrder)
{
    const auto queue = TypeParam::create();
    EXPECT_TRUE(queue->popSignals().empty());
    EXPECT_EQ(queue->size(), 0u);
    EXPECT_TRUE(queue->empty());

    const auto a = SignalOf<TypeParam>::make();
    const auto b = SignalOf<TypeParam>::make();
    queue->send(a);
    queue->send(b);
    queue->send(a);
    queue->send(nullptr);
    EXPECT_EQ(queue->size(), 4u);
    EXPECT_FALSE(queue->empty());
    const std::vector<std::decay_t<decltype(a)>> expected{a, b, a, nullptr};
    EXPECT_EQ(queue->getSignals(), expected);
    EXPECT_EQ(queue->getSignals(), expected) << "reading changes nothing";
    EXPECT_EQ(queue->size(), 4u);

    const auto popped = queue->popSignals();
    EXPECT_EQ(popped, expected);
    EXPECT_TRUE(queue->empty());
    EXPECT_TRUE(queue->popSignals().empty());
    // The sender's, twice in `expected` and twice in the popped list: none is left in the queue.
    EXPECT_EQ(a.use_count(), 5);
}

TYPED_TEST(SignalQueuesTest, ClearingDropsTheQueuesShareOnly)
{
    const auto queue = TypeParam::create();
    const auto kept = SignalOf<TypeParam>::make();
    queue->send(kept);
    queue->send(SignalOf<TypeParam>::make());
    std::weak_ptr dropped = queue->getSignals().back();
    queue->clear();
    EXPECT_EQ(queue->size(), 0u);
    EXPECT_EQ(kept.use_count(), 1);
    EXPECT_TRUE(dropped.expired());
}

} // namespace
} // namespace kvovelmora
