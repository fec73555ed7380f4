// A member path's walk from the root may take over the steps it shares with the path evaluated
// before it. A native call between the two may have put other objects on the way: the walk must
// reach those the model holds now, even while the replaced ones live on elsewhere.

#include "LoadFixture.h"

#include "velmora/Registry.h"
#include "velmora/VelmoraContextInternal.h"

#include <gmock/gmock.h>

namespace velmora::test {
namespace {

using Core::Any;

// The objects a native took out of the model, kept alive as a caller's own data would be.
std::vector<std::shared_ptr<Core::Object>> keptAside;

// Puts a fresh object in place of the member "a" of the root, two owners above its argument's
// owner, and keeps the old one.
Any swapA(std::vector<Any> arguments)
{
    const auto a = arguments.at(0).asObject()->getOwner()->getOwner();
    keptAside.push_back(a);
    a->getOwner()->setDynamic("a", Any(std::make_shared<Core::Object>()));
    return Any(std::int64_t{7});
}

Loaded loadWithSwap(const std::string& text)
{
    keptAside.clear();
    Loaded loaded{std::make_unique<Core::Api::VelmoraContext>(std::vector<std::string>{}), nullptr};
    registerStaticFunction(*loaded.context->getInternal().getRegistry(), "C::swap", swapA);
    loaded.root = Core::Api::loadModelFromString(text, std::nullopt, *loaded.context);
    return loaded;
}

// The members of C are ordered before those of B; the walk to b shares its step to a with the
// walk to c, whose native call put another object in the root's member a.
TEST(WalkReuse, AWalkAfterANativeCallReachesTheObjectsTheModelHoldsNow)
{
    const auto loaded = loadWithSwap("S:\n    u is Int: 0\n"
                                     "C:\n    static fn swap(s: S) -> Int\n    s is S\n"
                                     "    t is Int: swap(s)\n"
                                     "B:\n    v is Int: 1\n"
                                     "A:\n    b is B\n    c is C\nM:\n    a is A\n");
    ASSERT_TRUE(loaded.root);
    EXPECT_TRUE(loaded.errorLines().empty()) << ::testing::PrintToString(loaded.errorLines());
    ASSERT_EQ(keptAside.size(), 1u);
    EXPECT_NE(loaded.valueAt("a").asObject(), keptAside.front());
    EXPECT_TRUE(loaded.valueAt("a.b.v") == Any(std::int64_t{1}));
    EXPECT_TRUE(keptAside.front()->getDynamic("b").isUndefined());
}

} // namespace
} // namespace velmora::test
