// The round trip's generated systems load without an error for every seed, and a seed gives
// the same text each time.

#include "kvovelmora/testing/RoundTripModels.h"

#include "velmora/BuiltinBundles.h"
#include "velmora/LoadingContext.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kvovelmora::testing {
namespace {

TEST(RoundTripModelsTest, EverySeedLoadsWithoutErrors)
{
    for (std::uint64_t seed = 0; seed < 12; ++seed) {
        SCOPED_TRACE(seed);
        velmora::Testing::LoadingContext context({});
        velmora::registerBuiltinBundles(context.context());
        const auto root = context.load(roundTripSystem(seed, 4));
        context.expectNoErrors();
        ASSERT_TRUE(root);
        EXPECT_EQ(root->getName(), roundTripSystemName);
    }
}

TEST(RoundTripModelsTest, ASeedGivesOneText)
{
    EXPECT_EQ(roundTripSystem(7, 5), roundTripSystem(7, 5));
    EXPECT_NE(roundTripSystem(7, 5), roundTripSystem(8, 5));
}

} // namespace
} // namespace kvovelmora::testing
