// The take-over cast: the reference moves on success and stays on failure.

#include "velmora/TakeOver.h"
#include "TestModels.h"

#include <gtest/gtest.h>

namespace velmora::Core::test {
namespace {

TEST(TakeOver, MovesTheReferenceOnlyWhenTheObjectIsOfTheClass)
{
    const auto body = std::make_shared<Body>();
    std::shared_ptr<Object> held = body;

    std::shared_ptr<Vec> wrong = takeOver<Vec>(held);
    EXPECT_EQ(wrong, nullptr);
    EXPECT_EQ(held, body);
    EXPECT_EQ(body.use_count(), 2);

    std::shared_ptr<Body> taken = takeOver<Body>(held);
    EXPECT_EQ(taken, body);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(body.use_count(), 2);

    std::shared_ptr<Object> empty;
    EXPECT_EQ(takeOver<Body>(empty), nullptr);
    EXPECT_EQ(empty, nullptr);

    // Back to the general class: always taken over.
    std::shared_ptr<Object> general = takeOver<Object>(taken);
    EXPECT_EQ(general, body);
    EXPECT_EQ(taken, nullptr);
}

} // namespace
} // namespace velmora::Core::test
