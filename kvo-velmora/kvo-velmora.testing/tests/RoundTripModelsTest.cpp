// The round trip's generated systems load without an error for every seed, and a seed gives
// the same text each time.

#include "kvovelmora/testing/RoundTripModels.h"

#include "velmora/BuiltinBundles.h"
#include "velmora/LoadingContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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

// The draws come in a fixed order whatever order a compiler evaluates function arguments in, so
// a build with another compiler (the fuzz targets') gets the same systems: three draws of one
// vector come out in the order of its components.
TEST(RoundTripModelsTest, ASeedGivesTheSameTextWithEveryCompiler)
{
    const std::string text = roundTripSystem(9, 1);
    for (const char* line :
         {"initial_local_linear_velocity: Math.Vec3.from_xyz(-0.579, -0.72, 0.401)\n",
          "initial_local_angular_velocity: Math.Vec3.from_xyz(1.625, -0.123, -0.226)\n",
          "vertices: [Math.Vec3.from_xyz(0, 0, 0), Math.Vec3.from_xyz(0.752, 0.521, 0.581), "
          "Math.Vec3.from_xyz(0, 0.677, 0), Math.Vec3.from_xyz(0, 0, 0.793)]\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

} // namespace
} // namespace kvovelmora::testing
