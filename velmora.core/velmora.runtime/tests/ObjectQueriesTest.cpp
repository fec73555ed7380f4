#include "TestModels.h"

#include "velmora/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace velmora::Core {
namespace {

using test::Body;
using test::Vec;

template <typename T>
std::shared_ptr<T> named(const std::string& name)
{
    auto object = std::make_shared<T>();
    object->setName(name);
    return object;
}

std::vector<std::string> namesOf(const ObjectSet& objects)
{
    std::vector<std::string> names;
    for (const auto& object : objects) {
        names.push_back(object->getName());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CollectReachableObjectsTest, FollowsFieldsDynamicObjectsAndArraysButNotReferences)
{
    auto root = named<Body>("root");
    auto position = named<Vec>("position");
    auto part = named<Body>("part");
    auto partPosition = named<Vec>("partPosition");
    auto dynamic = named<Object>("dynamic");
    auto inDynamicArray = named<Object>("inDynamicArray");
    auto inNestedArray = named<Object>("inNestedArray");
    auto onlyReferenced = named<Object>("onlyReferenced");

    root->setDynamic("position", Any(position));
    root->setDynamic("parts", Any(std::vector<Any>{Any(part)}));
    part->setDynamic("position", Any(partPosition));
    root->setDynamic("dynamic", Any(dynamic));
    dynamic->setDynamic("list", Any(std::vector<Any>{Any(inDynamicArray),
                                                     Any(std::vector<Any>{Any(inNestedArray)})}));
    root->setDynamic("link", Any(std::weak_ptr<Object>(onlyReferenced)));
    root->setDynamic("links", Any(std::vector<Any>{Any(std::weak_ptr<Object>(onlyReferenced))}));

    ObjectSet objects;
    root->collectReachableObjects(objects);
    EXPECT_EQ(namesOf(objects),
              (std::vector<std::string>{"dynamic", "inDynamicArray", "inNestedArray", "part",
                                        "partPosition", "position"}));
}

TEST(CollectReachableObjectsTest, CyclesEndAndTheStartIsAddedOnlyWhenReachedAgain)
{
    auto a = named<Object>("a");
    auto b = named<Object>("b");
    a->setDynamic("b", Any(b));
    ObjectSet objects;
    a->collectReachableObjects(objects);
    EXPECT_EQ(namesOf(objects), std::vector<std::string>{"b"});

    b->setDynamic("a", Any(a));
    objects.clear();
    a->collectReachableObjects(objects);
    EXPECT_EQ(namesOf(objects), (std::vector<std::string>{"a", "b"}));
    b->setDynamic("a", Any()); // break the cycle so both are freed
}

TEST(CollectReachableObjectsTest, EmptyObjectFieldsAreSkipped)
{
    Body body;
    ObjectSet objects;
    body.collectReachableObjects(objects);
    EXPECT_TRUE(objects.empty());
}

TEST(CollectReachableObjectsTest, LongChainsDoNotExhaustTheStack)
{
    auto root = named<Object>("root");
    auto current = root;
    for (int i = 0; i < 200000; ++i) {
        auto next = std::make_shared<Object>();
        current->setDynamic("next", Any(next));
        current = next;
    }
    ObjectSet objects;
    root->collectReachableObjects(objects);
    EXPECT_EQ(objects.size(), 200000u);
    // Take the chain apart from the front so that its destruction does not recurse.
    current = root;
    while (current) {
        const Any link = current->getDynamic("next");
        auto next = link.isObject() ? link.asObject() : nullptr;
        current->setDynamic("next", Any());
        current = next;
    }
}

TEST(TypedQueriesTest, SameObjectUnderTwoMembers)
{
    auto holder = named<Object>("holder");
    auto vec = named<Vec>("vec");
    auto other = named<Body>("other");
    holder->setDynamic("first", Any(vec));
    holder->setDynamic("second", Any(vec));
    holder->setDynamic("other", Any(other));

    auto entries = holder->findEntriesOfType<Vec>();
    ASSERT_EQ(entries.size(), 2u);
    std::vector<std::string> names{entries[0].first, entries[1].first};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(entries[0].second, vec);
    EXPECT_EQ(entries[1].second, vec);

    EXPECT_EQ(holder->findObjectFieldsOfType<Vec>(), std::vector<std::shared_ptr<Vec>>{vec});
    EXPECT_EQ(holder->findObjectFieldsOfType<Object>().size(), 2u);
}

TEST(TypedQueriesTest, EntriesIncludeLiveReferencesOnly)
{
    auto holder = named<Object>("holder");
    auto vec = named<Vec>("vec");
    auto gone = named<Vec>("gone");
    holder->setDynamic("link", Any(std::weak_ptr<Object>(vec)));
    holder->setDynamic("goneLink", Any(std::weak_ptr<Object>(gone)));
    gone.reset();
    auto entries = holder->findEntriesOfType<Vec>();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, "link");
    EXPECT_TRUE(holder->findObjectFieldsOfType<Vec>().empty());
}

TEST(TypedQueriesTest, TypedFieldsOfGeneratedClassesAreFound)
{
    auto body = named<Body>("body");
    auto position = named<Vec>("position");
    body->setDynamic("position", Any(position));
    auto entries = body->findEntriesOfType<Vec>();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, "position");
    EXPECT_EQ(body->findObjectFieldsOfType<Vec>(), std::vector<std::shared_ptr<Vec>>{position});
}

TEST(TypedQueriesTest, NestedObjectsOfAType)
{
    auto root = named<Body>("root");
    auto part = named<Body>("part");
    auto deepVec = named<Vec>("deepVec");
    auto vec = named<Vec>("vec");
    part->setDynamic("position", Any(deepVec));
    root->setDynamic("parts", Any(std::vector<Any>{Any(part)}));
    root->setDynamic("position", Any(vec));

    std::vector<std::string> names;
    for (const auto& found : root->findNestedObjectsOfType<Vec>()) {
        names.push_back(found->getName());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"deepVec", "vec"}));
    auto bodies = root->findNestedObjectsOfType<Body>();
    EXPECT_EQ(bodies, std::vector<std::shared_ptr<Body>>{part});
}

// A set keyed by address would hand these out in an order that changes from run to run.
TEST(TypedQueriesTest, NestedObjectsComeInTheOrderFirstReached)
{
    auto root = named<Body>("root");
    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "v" + std::to_string(i);
        root->setDynamic(name, Any(named<Vec>(name)));
        expected.push_back(name);
    }
    auto part = named<Body>("part");
    part->setDynamic("deep", Any(named<Vec>("deep")));
    root->setDynamic("parts", Any(std::vector<Any>{Any(part)}));
    expected.push_back("deep");

    std::vector<std::string> names;
    for (const auto& found : root->findNestedObjectsOfType<Vec>()) {
        names.push_back(found->getName());
    }
    EXPECT_EQ(names, expected);
}

TEST(TypedQueriesTest, NestedObjectsLeaveOutTheObjectReachedAgainThroughACycle)
{
    auto root = named<Body>("root");
    auto part = named<Body>("part");
    root->setDynamic("part", Any(part));
    part->setDynamic("back", Any(root));
    EXPECT_EQ(root->findNestedObjectsOfType<Body>(), std::vector<std::shared_ptr<Body>>{part});
    part->setDynamic("back", Any()); // break the cycle so both are freed
}

} // namespace
} // namespace velmora::Core
