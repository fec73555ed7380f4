// Reference and observer pointers, uuids and their generator, engine initialisation.

#include "kvo/AutoInit.h"
#include "kvo/Name.h"
#include "kvo/Referenced.h"
#include "kvo/UuidGenerator.h"
#include "kvo/observer_ptr.h"
#include "kvo/ref_ptr.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace kvo {
namespace {

// Covers object lifetime, serial numbers, uuids, names and engine initialisation. Counted adds one
// to an int owned by the test when it is destroyed, so a test can see the death of an object it
// can no longer ask; that int has to outlive the object and is declared before the references. The
// uuid generator and the initialisation count are reached without an object, so their state
// carries over from one test to the next.
class Counted : public Referenced {
public:
    explicit Counted(int* destroyed)
        : m_destroyed(destroyed)
    {}
    ~Counted() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

TEST(IdentityTest, ObjectDiesWithItsLastReferenceAndObserversEmpty)
{
    int destroyed = 0;
    ref_ptr<Counted> first(new Counted(&destroyed));
    observer_ptr<Counted> observer(first);
    {
        ref_ptr<Counted> second = first;
        EXPECT_EQ(first->referenceCount(), 2);
        first = nullptr;
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(observer.get(), second.get());
        EXPECT_EQ(observer.lock(), second);
    }
    // The end of the block released `second`, the last holder. The observer had not kept the
    // object alive.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(observer.get(), nullptr);
    EXPECT_FALSE(observer.lock());
}

TEST(IdentityTest, SerialsFollowCreationOrderAndCopiesAreNewObjects)
{
    int destroyed = 0;
    ref_ptr<Counted> a(new Counted(&destroyed));
    ref_ptr<Counted> b(new Counted(&destroyed));
    EXPECT_LT(a->getSerial(), b->getSerial());
    // The implicit copy shares the `destroyed` pointer but must not take over the count: with the
    // 1 of `a` copied along, it would read 2 below.
    ref_ptr<Counted> copy(new Counted(*a));
    EXPECT_GT(copy->getSerial(), b->getSerial());
    EXPECT_EQ(copy->referenceCount(), 1);
}

TEST(IdentityTest, UuidTextIsLowercaseVersionFour)
{
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        const auto text = UuidGenerator::generate().str();
        EXPECT_TRUE(std::regex_match(text, form)) << text;
        seen.insert(text);
    }
    // The set drops duplicates, so 64 entries mean 64 different uuids.
    EXPECT_EQ(seen.size(), 64u);
    EXPECT_EQ(Uuid().str(), "00000000-0000-0000-0000-000000000000");
    EXPECT_TRUE(Uuid().isNil());
}

TEST(IdentityTest, SeedMakesTheSequenceReproducible)
{
    UuidGenerator::seed(42);
    const auto first = UuidGenerator::generate();
    const auto second = UuidGenerator::generate();
    UuidGenerator::seed(42);
    EXPECT_EQ(UuidGenerator::generate(), first);
    EXPECT_EQ(UuidGenerator::generate(), second);
    EXPECT_NE(first, second);
    UuidGenerator::seed(43);
    EXPECT_NE(UuidGenerator::generate(), first);
}

TEST(IdentityTest, NamesCompareByText)
{
    EXPECT_EQ(Name("a.b"), Name(std::string("a.b")));
    EXPECT_TRUE(Name().empty());
    EXPECT_TRUE(Name(static_cast<const char*>(nullptr)).empty());
    EXPECT_LT(Name("a"), Name("b"));
}

TEST(IdentityTest, InitialisationCountsAndTheGuardUndoesItself)
{
    ASSERT_FALSE(isInitialized());
    {
        AutoInit guard;
        EXPECT_TRUE(isInitialized());
        init();
        shutdown();
        EXPECT_TRUE(isInitialized());
    }
    EXPECT_FALSE(isInitialized());
    // A shutdown too many must not count below zero: from -1, the next init() would reach only 0
    // and the engine would still read as uninitialised.
    shutdown();
    init();
    EXPECT_TRUE(isInitialized());
    shutdown();
    EXPECT_FALSE(isInitialized());
}

} // namespace
} // namespace kvo
