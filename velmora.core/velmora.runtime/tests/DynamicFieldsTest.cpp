// Dynamic members list the named ones in member order, the others in the order first stored.

#include "velmora/Object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velmora::Core {
namespace {

// Returns just the names, in the order in which extractEntriesTo lists the entries; the tests
// compare that order as a whole.
std::vector<std::string> names(const Object& object)
{
    std::vector<std::pair<std::string, Any>> entries;
    object.extractEntriesTo(entries);
    std::vector<std::string> result;
    for (const auto& entry : entries) {
        result.push_back(entry.first);
    }
    return result;
}

// Numbers the members by their place in the list: the size before the insertion is the next free
// number, so {"c", "a", "b"} gives c 0, a 1 and b 2.
std::shared_ptr<const MemberOrder> order(const std::vector<std::string>& members)
{
    auto result = std::make_shared<MemberOrder>();
    for (const auto& member : members) {
        result->emplace(member, result->size());
    }
    return result;
}

// The value stored is the length of the name, so a one-letter member holds Int 1, which the
// look-ups below expect.
void store(Object& object, const std::vector<std::string>& members)
{
    for (const auto& member : members) {
        object.setDynamic(member, Any(static_cast<std::int64_t>(member.size())));
    }
}

TEST(DynamicFields, NamedMembersInMemberOrderThenOthersAsFirstStored)
{
    Object object;
    object.setMemberOrder(order({"c", "a", "b"}));
    store(object, {"x", "b", "w", "a", "c", "v"});
    // The order puts c, a and b first although they were stored as b, a, c; x, w and v have no
    // place in it and follow as they were stored.
    EXPECT_EQ(names(object), (std::vector<std::string>{"c", "a", "b", "x", "w", "v"}));
}

TEST(DynamicFields, StoringAgainKeepsThePlaceAndTakesTheNewValue)
{
    Object object;
    object.setMemberOrder(order({"a", "b"}));
    store(object, {"z", "b", "a"});
    // One member outside the order and one inside it are stored again, so both groups must replace
    // the value without moving or doubling the entry.
    object.setDynamic("z", Any(true));
    object.setDynamic("a", Any(2.5));
    EXPECT_EQ(names(object), (std::vector<std::string>{"a", "b", "z"}));
    EXPECT_TRUE(object.getDynamic("z") == Any(true));
    EXPECT_TRUE(object.getDynamic("a") == Any(2.5));
    EXPECT_TRUE(object.getDynamic("b") == Any(std::int64_t{1}));
}

TEST(DynamicFields, AnOrderGivenLaterSortsTheMembersStoredBefore)
{
    Object object;
    store(object, {"q", "b", "p", "a"});
    object.setMemberOrder(order({"a", "b"}));
    // The order applies to what is already there: a and b move to the front, and q stays ahead of
    // p because it was stored earlier.
    EXPECT_EQ(names(object), (std::vector<std::string>{"a", "b", "q", "p"}));
    // This name is not in the order, so it goes behind p even though it was stored after the
    // others were sorted.
    object.setDynamic("c", Any(1.0));
    EXPECT_EQ(names(object), (std::vector<std::string>{"a", "b", "q", "p", "c"}));
    EXPECT_TRUE(object.getDynamic("p") == Any(std::int64_t{1}));
}

// A member stored after a new order is placed by that order, not by the one its predecessors
// were stored under.
TEST(DynamicFields, AnOrderGivenAgainPlacesTheMembersStoredAfterIt)
{
    Object object;
    object.setMemberOrder(order({"a", "b"}));
    store(object, {"a"});
    object.setMemberOrder(order({"b", "a"}));
    // Under the first order b would come after a; the second one gives b place 0 and a place 1.
    store(object, {"b"});
    EXPECT_EQ(names(object), (std::vector<std::string>{"b", "a"}));
}

TEST(DynamicFields, ListingBetweenStoresKeepsMemberOrderAndLookUps)
{
    Object object;
    object.setMemberOrder(order({"a", "b", "c", "d"}));
    store(object, {"y", "c"});
    // Listing here may put the entries in order before more are stored, so the stores that follow
    // have to fit into a list already arranged: a goes before c, and x goes after y.
    EXPECT_EQ(names(object), (std::vector<std::string>{"c", "y"}));
    store(object, {"d", "x", "a"});
    EXPECT_TRUE(object.getDynamic("x") == Any(std::int64_t{1}));
    EXPECT_EQ(names(object), (std::vector<std::string>{"a", "c", "d", "y", "x"}));
    // Replaces a value between two listings; the check at the end shows that it is still found
    // under its name after b was sorted in ahead of it.
    object.setDynamic("c", Any(true));
    store(object, {"b"});
    EXPECT_EQ(names(object), (std::vector<std::string>{"a", "b", "c", "d", "y", "x"}));
    EXPECT_TRUE(object.getDynamic("c") == Any(true));
    EXPECT_TRUE(object.getDynamic("y") == Any(std::int64_t{1}));
}

TEST(DynamicFields, ManyMembersStoredLastToFirstKeepTheirLookUps)
{
    std::vector<std::string> declared;
    for (int i = 0; i < 200; ++i) {
        declared.push_back("member" + std::to_string(i));
    }
    Object object;
    object.setMemberOrder(order(declared));
    // Storing in reverse puts each new member ahead of all earlier ones, the arrangement that
    // shifts entries most. Each value is its own name, so a look-up that lands on the wrong entry
    // is caught.
    for (auto member = declared.rbegin(); member != declared.rend(); ++member) {
        object.setDynamic(*member, Any(*member));
    }
    EXPECT_EQ(names(object), declared);
    for (const auto& member : declared) {
        EXPECT_TRUE(object.getDynamic(member) == Any(member)) << member;
    }
}

// Few members are found by a scan, more through an index: around that change every member is
// found, before and after a listing sorts them, and a name stored again keeps one entry.
TEST(DynamicFields, LookUpsAroundTheSizeWhereTheIndexStarts)
{
    // The counts 8, 9 and 10 step over the change one at a time; 1 and 17 lie well to either side.
    for (const std::size_t count : {1, 8, 9, 10, 17}) {
        std::vector<std::string> declared;
        for (std::size_t i = 0; i < count; ++i) {
            declared.push_back("m" + std::to_string(i));
        }
        DynamicFields fields;
        fields.setOrder(order(declared));
        for (auto member = declared.rbegin(); member != declared.rend(); ++member) {
            fields.store(*member, Any(*member));
            ASSERT_NE(fields.find(*member), nullptr) << count << " " << *member;
        }
        // Overwrites the member stored last, which has the first place in the order; the size must
        // not grow.
        fields.store(declared.front(), Any(true));
        EXPECT_EQ(fields.size(), count);
        EXPECT_EQ(fields.find("absent"), nullptr);
        std::vector<std::string> listed;
        // Going through the fields yields them in member order, so entries stored in reverse have
        // to change places here. The look-ups after the loop prove that they follow.
        for (const auto& entry : fields) {
            listed.push_back(entry.first);
        }
        EXPECT_EQ(listed, declared) << count;
        // A store after the sort, with a name outside the order. At count 8 it is also the ninth
        // entry.
        fields.store("extra", Any(false));
        EXPECT_TRUE(*fields.find(declared.front()) == Any(true)) << count;
        // Starts at 1 because member 0 now holds true and not its own name.
        for (std::size_t i = 1; i < count; ++i) {
            ASSERT_NE(fields.find(declared[i]), nullptr) << count << " " << declared[i];
            EXPECT_TRUE(*fields.find(declared[i]) == Any(declared[i])) << count;
        }
        EXPECT_TRUE(*fields.find("extra") == Any(false)) << count;
    }
}

} // namespace
} // namespace velmora::Core
