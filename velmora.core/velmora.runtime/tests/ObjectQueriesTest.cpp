/*
 * Tests how an object finds the other objects it holds, both through the reachability walks and
 * through the typed queries built on members. The tests link small trees by setDynamic, give the
 * objects names, and compare the names that come back. A held shared_ptr is followed, also inside
 * nested arrays, while a weak_ptr is not walked through. Where the order is part of the promise
 * the names are compared as returned, otherwise they are sorted first. Trees that form a strong
 * cycle are cut by hand at the end of their test.
 */
#include "TestModels.h"

#include "velmora/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace velmora::Core {
namespace {

using test::Body;
using test::Vec;

// Returns the concrete pointer type, so the result can be compared directly with what a typed
// query such as findObjectFieldsOfType<Vec> gives back.
template <typename T>
std::shared_ptr<T> named(const std::string& name)
{
    auto object = std::make_shared<T>();
    object->setName(name);
    return object;
}

// Sorting makes the result comparable with a fixed list, because the order in which an ObjectSet
// is iterated is not something a test can rely on.
std::vector<std::string> namesOf(const ObjectSet& objects)
{
    std::vector<std::string> names;
    for (const auto& object : objects) {
        names.push_back(object->getName());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The array case goes two levels deep: "list" holds inDynamicArray directly and inNestedArray in
// an inner array. The root itself is missing from the expected names because nothing in this tree
// leads back to it.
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
    // The weak reference is given once as a plain field and once inside an array, since each place
    // could wrongly be followed on its own.
    root->setDynamic("link", Any(std::weak_ptr<Object>(onlyReferenced)));
    root->setDynamic("links", Any(std::vector<Any>{Any(std::weak_ptr<Object>(onlyReferenced))}));

    ObjectSet objects;
    root->collectReachableObjects(objects);
    EXPECT_EQ(namesOf(objects),
              (std::vector<std::string>{"dynamic", "inDynamicArray", "inNestedArray", "part",
                                        "partPosition", "position"}));
}

// Unlike namesOf, this keeps the given order, because the order is what its callers check.
std::vector<std::string> namesInOrder(const std::vector<std::shared_ptr<Object>>& objects)
{
    std::vector<std::string> names;
    for (const auto& object : objects) {
        names.push_back(object->getName());
    }
    return names;
}

// A tree whose objects are reached through typed and dynamic object fields, typed and dynamic
// arrays, an array inside an array, and objects held twice.
class ReachOrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root->setDynamic("position", Any(m_position));
        // m_a is held here and again in the inner array of "list", and m_position and m_f also
        // have two holders, so a walk that did not remember what it had reached would list them
        // twice.
        m_root->setDynamic("parts", Any(std::vector<Any>{Any(m_a), Any(m_b)}));
        m_root->setDynamic("extra", Any(m_e));
        m_root->setDynamic("list",
                           Any(std::vector<Any>{Any(m_c), Any(std::vector<Any>{Any(m_d), Any(m_a)}),
                                                Any(std::weak_ptr<Object>(m_onlyReferenced))}));
        m_a->setDynamic("position", Any(m_position));
        m_a->setDynamic("parts", Any(std::vector<Any>{Any(m_f)}));
        m_b->setDynamic("child", Any(m_f));
        m_b->setDynamic("deep", Any(std::vector<Any>{Any(std::vector<Any>{Any(m_g)})}));
    }

    std::shared_ptr<Body> m_root = named<Body>("root");
    std::shared_ptr<Vec> m_position = named<Vec>("position");
    std::shared_ptr<Body> m_a = named<Body>("a");
    std::shared_ptr<Body> m_b = named<Body>("b");
    std::shared_ptr<Object> m_c = named<Object>("c");
    std::shared_ptr<Object> m_d = named<Object>("d");
    std::shared_ptr<Object> m_e = named<Object>("e");
    std::shared_ptr<Body> m_f = named<Body>("f");
    std::shared_ptr<Object> m_g = named<Object>("g");
    std::shared_ptr<Object> m_onlyReferenced = named<Object>("onlyReferenced");
};

// An object's fields come before its arrays; the objects an object holds are listed when it is
// reached; the object reached last is the next whose held objects are reached.
TEST_F(ReachOrderTest, ObjectsComeInTheOrderFirstReached)
{
    // Root lists its fields position and e, then a and b from "parts" and c and d from "list"; the
    // second a is dropped. The walk then continues from the end: d and c hold nothing, b gives f
    // and g, and a comes last with only position and f, both already listed. Walking a before b
    // would give the same names here, but b is what brings in g.
    const std::vector<std::string> expected = {"position", "e", "a", "b", "c", "d", "f", "g"};
    EXPECT_EQ(namesInOrder(m_root->reachableObjectsInOrder()), expected);

    std::vector<std::shared_ptr<Object>> visited;
    // The callback gets a LentObject, so it calls share() to obtain a shared_ptr that can be kept
    // after the callback returns.
    m_root->forEachReachableObject(
        [&visited](const LentObject& object) { visited.push_back(object.share()); });
    EXPECT_EQ(namesInOrder(visited), expected);

    ObjectSet objects;
    std::vector<std::shared_ptr<Object>> added;
    m_root->collectReachableObjects(objects, added);
    EXPECT_EQ(namesInOrder(added), expected);
    // Equal sizes show that the set and the ordered list agree, with no object listed twice.
    EXPECT_EQ(objects.size(), expected.size());

    std::vector<std::string> bodies;
    for (const auto& body : m_root->findNestedObjectsOfType<Body>()) {
        bodies.push_back(body->getName());
    }
    // The typed query keeps the walk's order and filters it. Root is a Body too, but it is the
    // start and so is not in the result.
    EXPECT_EQ(bodies, (std::vector<std::string>{"a", "b", "f"}));
}

// Objects already in the set are neither added again nor walked through.
TEST_F(ReachOrderTest, ObjectsAlreadyInTheSetAreNotWalked)
{
    // With b already present, g is lost because only b leads to it, while f is still found through
    // a.
    ObjectSet objects{m_b};
    std::vector<std::shared_ptr<Object>> added;
    m_root->collectReachableObjects(objects, added);
    EXPECT_EQ(namesInOrder(added), (std::vector<std::string>{"position", "e", "a", "c", "d", "f"}));
}

// First a holds b and nothing leads back, so only b is collected. Once b holds a, the walk reaches
// its start again and adds it, giving both names, and still ends because known objects are not
// walked twice.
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

// A walk that called itself for each link would need 200000 nested calls here. The root is not
// counted, so the set holds exactly the objects made in the loop.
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
    // The next object must be taken into a local pointer before the link is cleared. Clearing
    // first could free the next object, and with it the rest of the chain, one destructor inside
    // the other. The last object has no "next", so the pointer becomes null and the loop ends.
    while (current) {
        const Any link = current->getDynamic("next");
        auto next = link.isObject() ? link.asObject() : nullptr;
        current->setDynamic("next", Any());
        current = next;
    }
}

// Entries are per member, so vec appears under both names, while object fields are listed once per
// object. That is why asking for Object gives 2 and not 3 for the three members.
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
    // Dropping the last strong pointer makes "goneLink" expire while the member itself stays in
    // place, so the query has to leave it out.
    gone.reset();
    auto entries = holder->findEntriesOfType<Vec>();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, "link");
    EXPECT_TRUE(holder->findObjectFieldsOfType<Vec>().empty());
}

// The value is set by name through setDynamic, and both queries must report it exactly once, under
// that same name.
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

// deepVec lies two steps away, through the "parts" array and then a field of part, while vec is a
// direct field. Asking for Body gives part alone, without the root.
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
    // Twenty names make a match by luck unlikely. They also tell insertion order from name order,
    // since sorted by name "v10" would come before "v2".
    for (int i = 0; i < 20; ++i) {
        const std::string name = "v" + std::to_string(i);
        root->setDynamic(name, Any(named<Vec>(name)));
        expected.push_back(name);
    }
    auto part = named<Body>("part");
    part->setDynamic("deep", Any(named<Vec>("deep")));
    root->setDynamic("parts", Any(std::vector<Any>{Any(part)}));
    // "deep" comes last because it is found only when part is walked, after the root's own fields
    // have been listed.
    expected.push_back("deep");

    std::vector<std::string> names;
    for (const auto& found : root->findNestedObjectsOfType<Vec>()) {
        names.push_back(found->getName());
    }
    EXPECT_EQ(names, expected);
}

// This differs from collectReachableObjects, which does add the start when a cycle leads back to
// it.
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
