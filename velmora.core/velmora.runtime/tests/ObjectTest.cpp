/*
 * Tests the behaviour of a single Object and of classes derived from it: class names, fields,
 * owners, initialization, equality, paths and annotations. Fields are written by name with
 * setDynamic and read back with getDynamic or the extract methods, which differ in how they show a
 * held object. Ownership decides whether a stored object is held strongly or weakly, so the order
 * of setOwner and setDynamic matters. Initialization goes through a RuntimeContext, which supplies
 * the UUID settings. Problems that do not throw are checked through captured log texts.
 */
#include "TestModels.h"

#include "velmora/Annotation.h"
#include "velmora/Constant.h"
#include "velmora/ErrorReporter.h"
#include "velmora/LogCapture.h"
#include "velmora/Object.h"
#include "velmora/RuntimeContext.h"

#include <gtest/gtest.h>

namespace velmora::Core {
namespace {

using test::Body;
using test::Vec;

std::shared_ptr<Object> plainObject(const std::string& name = "")
{
    auto object = std::make_shared<Object>();
    object->setName(name);
    return object;
}

AnnotationPtr annotation(const std::string& key, const std::string& number)
{
    return Annotation::create(Token{TokenType::Identifier, key, 1, 1},
                              Constant::create(Token{TokenType::Number, number, 1, 1}));
}

// GoogleTest builds a new fixture for each test, so a UUID mode or namespace set on the context in
// one test does not carry over to the next.
class ObjectTest : public ::testing::Test {
protected:
    RuntimeContext context{std::make_shared<ErrorReporter>()};
};

// The UUID stays empty until triggerOnInit has run, and reading an unknown member gives an
// undefined value instead of throwing.
TEST_F(ObjectTest, NewPlainObjectIsEmpty)
{
    Object object;
    EXPECT_EQ(object.getTypeNames(), std::vector<std::string>{"velmora::Core::Object"});
    EXPECT_EQ(object.getUuid(), "");
    EXPECT_EQ(object.getName(), "");
    EXPECT_FALSE(object.isInitialized());
    EXPECT_EQ(object.getOwner(), nullptr);
    EXPECT_EQ(object.getDeclaration(), nullptr);
    EXPECT_TRUE(object.getDynamic("anything").isUndefined());
    EXPECT_FALSE(object.hasDeclaredMember("anything"));
}

// Base constructors run first in C++, so the names run from Object down to the most derived class.
TEST_F(ObjectTest, GeneratedConstructorsAppendTheirNames)
{
    Body body;
    EXPECT_EQ(body.getTypeNames(),
              (std::vector<std::string>{"velmora::Core::Object", "velmora::Test::Body"}));
}

// A third level of the class chain.
class UnitVec : public Vec {
public:
    // Runs after the constructor of Vec, so the new name is added behind those of its bases.
    UnitVec() { appendTypeName<UnitVec>("velmora::Test::UnitVec"); }
};

// Comparing addresses, and not just contents, shows that objects of one class use the same list of
// names. Equality also depends on the chain: two UnitVec objects are equal, but a UnitVec and a
// Vec are not, whichever side is asked.
TEST_F(ObjectTest, ClassChainIsSharedPerClassAndExtendsItsBase)
{
    // The most derived class made first, so that its base's chain is built on the way.
    const UnitVec unit;
    const UnitVec otherUnit;
    const Vec vec;
    const Vec otherVec;
    const Object plain;
    EXPECT_EQ(unit.getTypeNames(),
              (std::vector<std::string>{"velmora::Core::Object", "velmora::Test::Vec",
                                        "velmora::Test::UnitVec"}));
    EXPECT_EQ(vec.getTypeNames(),
              (std::vector<std::string>{"velmora::Core::Object", "velmora::Test::Vec"}));
    EXPECT_EQ(&unit.getTypeNames(), &otherUnit.getTypeNames());
    EXPECT_EQ(&vec.getTypeNames(), &otherVec.getTypeNames());
    EXPECT_EQ(&plain.getTypeNames(), &Object().getTypeNames());
    EXPECT_NE(&unit.getTypeNames(), &vec.getTypeNames());
    EXPECT_TRUE(unit.equals(otherUnit));
    EXPECT_FALSE(unit.equals(vec));
    EXPECT_FALSE(vec.equals(unit));
}

// A dynamic field takes on the kind of the new value, here from an integer to text. A typed field
// is stricter and rejects a value of the wrong kind.
TEST_F(ObjectTest, DynamicFieldIsReplacedBySettingItAgain)
{
    Object object;
    object.setDynamic("x", Any(std::int64_t(3)));
    EXPECT_EQ(object.getDynamic("x"), Any(std::int64_t(3)));
    object.setDynamic("x", Any("text"));
    EXPECT_EQ(object.getDynamic("x"), Any("text"));
}

TEST_F(ObjectTest, DynamicObjectReadsBackAsReferenceAndIsListed)
{
    auto object = plainObject();
    auto held = plainObject("held");
    auto referenced = plainObject("referenced");
    object->setDynamic("held", Any(held));
    object->setDynamic("link", Any(std::weak_ptr<Object>(referenced)));

    // Reading gives a Reference even though the field holds the object strongly, so the kind seen
    // through getDynamic does not tell how an object is held.
    const Any read = object->getDynamic("held");
    EXPECT_EQ(read.getKind(), Any::Kind::Reference);
    EXPECT_EQ(read.asObject(), held);
    EXPECT_EQ(object->getDynamic("link").getKind(), Any::Kind::Reference);

    std::vector<std::shared_ptr<Object>> fields;
    object->extractObjectFieldsTo(fields);
    // Only the strongly held object is listed, the linked one is left out.
    EXPECT_EQ(fields, std::vector<std::shared_ptr<Object>>{held});
}

TEST_F(ObjectTest, DynamicObjectIsHeldStrongly)
{
    auto object = plainObject();
    auto held = plainObject();
    std::weak_ptr<Object> watch = held;
    object->setDynamic("held", Any(held));
    // From here the field is the only holder, so the object must outlive this pointer and go away
    // together with its holder.
    held.reset();
    EXPECT_FALSE(watch.expired());
    object.reset();
    EXPECT_TRUE(watch.expired());
}

// The search starts at the argument and climbs through its owners until it meets the object that
// was asked. An object counts as its own owner here, a child does not own its parent, and two
// siblings do not own each other although they share a root.
TEST_F(ObjectTest, OwnsOrIsFollowsTheOwnerChainUpwards)
{
    const auto root = plainObject("root");
    const auto child = plainObject("child");
    const auto grandChild = plainObject("grandChild");
    const auto sibling = plainObject("sibling");
    child->setOwner(root);
    grandChild->setOwner(child);
    sibling->setOwner(root);
    struct Case {
        std::shared_ptr<Object> candidate;
        std::shared_ptr<Object> object;
        bool owns;
    };
    const std::vector<Case> cases = {
        {grandChild, grandChild, true}, {child, grandChild, true},    {root, grandChild, true},
        {grandChild, child, false},     {sibling, grandChild, false}, {child, sibling, false},
    };
    for (const auto& [candidate, object, owns] : cases) {
        EXPECT_EQ(candidate->ownsOrIs(*object), owns)
            << candidate->getName() << " of " << object->getName();
    }
}

TEST_F(ObjectTest, DynamicObjectsThatOwnTheHolderAreStoredAsReferences)
{
    auto root = plainObject("root");
    const auto child = plainObject("child");
    const auto sibling = plainObject("sibling");
    // The owners are set before the fields because setDynamic looks at the owner chain when it
    // stores a value. An owner set later changes nothing by itself, which is what holdOwnersWeakly
    // is for.
    child->setOwner(root);
    sibling->setOwner(root);
    root->setDynamic("child", Any(child));
    root->setDynamic("sibling", Any(sibling));
    child->setDynamic("up", Any(root));
    child->setDynamic("self", Any(child));
    child->setDynamic("over", Any(sibling));
    // Owners are turned into references inside arrays as well, also in a nested one, while the
    // sibling next to them stays strongly held.
    child->setDynamic(
        "all", Any(std::vector<Any>{Any(root), Any(std::vector<Any>{Any(child)}), Any(sibling)}));

    // The stored values are read with extractEntriesTo because getDynamic would show the sibling
    // as a Reference too and hide the difference.
    std::vector<std::pair<std::string, Any>> entries;
    child->extractEntriesTo(entries);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].second.getKind(), Any::Kind::Reference);
    EXPECT_EQ(entries[1].second.getKind(), Any::Kind::Reference);
    EXPECT_EQ(entries[2].second, Any(sibling));
    const auto& all = entries[3].second.asArray();
    EXPECT_EQ(all[0].getKind(), Any::Kind::Reference);
    EXPECT_EQ(all[0].asObject(), root);
    EXPECT_EQ(all[1].asArray()[0].getKind(), Any::Kind::Reference);
    EXPECT_EQ(all[2], Any(sibling));

    // Nothing below the root holds it: it goes when its last holder lets go.
    const std::weak_ptr<Object> watch = root;
    root.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(child->getDynamic("up").asObject() == nullptr);
}

TEST_F(ObjectTest, AnObjectGivenAnOwnerLaterHoldsItWeakly)
{
    auto root = plainObject("root");
    const auto made = plainObject("made");
    made->setDynamic("target", Any(root));
    made->setDynamic("targets", Any(std::vector<Any>{Any(root)}));
    made->setDynamic("count", Any(std::int64_t(2)));
    // The three holders are the local pointer, the "target" field and the element in "targets". No
    // owner is set yet, so both fields hold root strongly.
    EXPECT_EQ(root.use_count(), 3);
    made->setOwner(root);
    root->setDynamic("made", Any(made));
    // Without this call root and made would hold each other and neither would be freed. Afterwards
    // the count is 1, the local pointer alone, yet "target" still leads to root, and the plain
    // number is left as it was.
    made->holdOwnersWeakly();
    EXPECT_EQ(root.use_count(), 1);
    EXPECT_EQ(made->getDynamic("target").asObject(), root);
    EXPECT_EQ(made->getDynamic("count"), Any(std::int64_t(2)));
}

TEST_F(ObjectTest, EmptyDynamicObjectIsSkippedWithALog)
{
    // The capture has to exist before the call whose message it should record.
    log::LogCapture capture;
    Object object;
    Any value(plainObject());
    Any taken(std::move(value)); // leaves an Object value without a pointer behind
    // The moved-from value still says it is an object but has no pointer. Storing it is accepted;
    // the extraction skips the field and logs one error.
    object.setDynamic("broken", std::move(value));
    std::vector<std::shared_ptr<Object>> fields;
    object.extractObjectFieldsTo(fields);
    EXPECT_TRUE(fields.empty());
    EXPECT_EQ(capture.texts(spdlog::level::err),
              std::vector<std::string>{"Invalid object in __dynamicFields"});
}

// The integer 2 written to the typed field x comes back as the real 2.0. As Int and Real values do
// not compare equal, this shows that the value was converted when stored.
TEST_F(ObjectTest, ExtractEntriesListsTypedFieldsThenDynamicOnes)
{
    Vec vec;
    vec.setDynamic("x", Any(std::int64_t(2)));
    vec.setDynamic("extra", Any(true));
    std::vector<std::pair<std::string, Any>> entries;
    vec.extractEntriesTo(entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, "x");
    EXPECT_EQ(entries[0].second, Any(2.0));
    EXPECT_EQ(entries[1].first, "extra");
}

// The kind is checked before the field is changed, so a failed assignment leaves 1.5 in place.
TEST_F(ObjectTest, TypedFieldOfWrongKindThrowsAndKeepsItsValue)
{
    Vec vec;
    vec.setDynamic("x", Any(1.5));
    EXPECT_THROW(vec.setDynamic("x", Any("no")), std::runtime_error);
    EXPECT_EQ(vec.x, 1.5);
}

TEST_F(ObjectTest, TriggerOnInitRunsOnce)
{
    auto object = plainObject("thing");
    context.setUuidv5Namespace("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
    object->triggerOnInit(context);
    EXPECT_TRUE(object->isInitialized());
    const std::string uuid = object->getUuid();
    EXPECT_EQ(uuid.size(), 36u);
    // A second run with the same name and namespace would give the same UUID and go unnoticed.
    // Changing the mode in between means that a repeated initialization would show up as a
    // different value.
    context.setUuidMode(7);
    object->triggerOnInit(context);
    EXPECT_EQ(object->getUuid(), uuid);
}

// The counter stays at 1 after two calls, so a hook may do work that must not be repeated. The
// test sets neither a name nor a namespace, and a UUID is still assigned.
TEST_F(ObjectTest, GeneratedHookRunsOnceBeforeTheUuid)
{
    Body body;
    body.triggerOnInit(context);
    body.triggerOnInit(context);
    EXPECT_EQ(body.hookCalls, 1);
    EXPECT_FALSE(body.getUuid().empty());
}

// Version 5 UUIDs are computed from the namespace and the name alone, so the expected text can be
// fixed and two objects with the same name get the same UUID. The comparison is exact and expects
// capital letters.
TEST_F(ObjectTest, NameBasedUuidsFollowTheName)
{
    context.setUuidv5Namespace("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
    auto first = plainObject("www.example.com");
    auto second = plainObject("www.example.com");
    first->triggerOnInit(context);
    second->triggerOnInit(context);
    EXPECT_EQ(first->getUuid(), "2ED6657D-E927-568B-95E1-2665A8AEA6A2");
    EXPECT_EQ(second->getUuid(), first->getUuid());
}

// A call to an unknown method does not throw, so a caller sees the failure only as an undefined
// result and a logged error.
TEST_F(ObjectTest, UnknownMethodLogsAndGivesUndefined)
{
    log::LogCapture capture;
    Object object;
    EXPECT_TRUE(object.callDynamic("frobnicate", {Any(1.0)}).isUndefined());
    EXPECT_EQ(capture.texts(spdlog::level::err),
              std::vector<std::string>{"frobnicate was not found and will return Any::Undefined"});
}

TEST_F(ObjectTest, EqualsComparesPlainMembersBothWays)
{
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, Any>> left;
        std::vector<std::pair<std::string, Any>> right;
        bool equal;
    };
    // The first case swaps the order of the members, which must not matter. The number 1 as Int
    // differs from 1.0 as Real, and an array member makes two objects unequal even when both
    // arrays are empty.
    const std::vector<Case> cases = {
        {"same plain members",
         {{"a", Any(1.0)}, {"b", Any("q")}},
         {{"b", Any("q")}, {"a", Any(1.0)}},
         true},
        {"extra member on the left",
         {{"a", Any(1.0)}, {"b", Any("q")}, {"c", Any(std::int64_t(1))}},
         {{"a", Any(1.0)}, {"b", Any("q")}},
         false},
        {"extra member on the right",
         {{"a", Any(1.0)}, {"b", Any("q")}},
         {{"a", Any(1.0)}, {"b", Any("q")}, {"c", Any(std::int64_t(1))}},
         false},
        {"different value", {{"a", Any(1.0)}}, {{"a", Any(2.0)}}, false},
        {"Int against Real", {{"a", Any(std::int64_t(1))}}, {{"a", Any(1.0)}}, false},
        {"array members",
         {{"a", Any(std::vector<Any>{})}},
         {{"a", Any(std::vector<Any>{})}},
         false},
        {"no members", {}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Object left;
        Object right;
        for (const auto& [name, value] : c.left) {
            left.setDynamic(name, Any(value));
        }
        for (const auto& [name, value] : c.right) {
            right.setDynamic(name, Any(value));
        }
        // Both directions are asked because a comparison that walked only the left members would
        // miss an extra one on the right.
        EXPECT_EQ(left.equals(right), c.equal);
        EXPECT_EQ(right.equals(left), c.equal);
    }
}

// Equality is therefore not reflexive: an object that holds another is unequal even to itself, and
// code that searches by equals cannot find it.
TEST_F(ObjectTest, ObjectWithObjectMemberNeverEqualsEvenItself)
{
    auto object = plainObject();
    object->setDynamic("child", Any(plainObject()));
    EXPECT_FALSE(object->equals(*object));
}

// Having a field named x does not make a plain object equal to a Vec, in either direction. Two new
// Vec objects are equal, so the class chain is what sets them apart.
TEST_F(ObjectTest, EqualsNeedsTheSameClassChain)
{
    Vec vec;
    Object plain;
    plain.setDynamic("x", Any(0.0));
    EXPECT_FALSE(vec.equals(plain));
    EXPECT_FALSE(plain.equals(vec));
    Vec other;
    EXPECT_TRUE(vec.equals(other));
}

TEST_F(ObjectTest, ResolveObjectPath)
{
    auto root = plainObject("root");
    auto a = plainObject("a");
    auto b = plainObject("b");
    root->setDynamic("a", Any(a));
    a->setDynamic("b", Any(b));
    a->setDynamic("c", Any(1.0));
    auto gone = plainObject();
    root->setDynamic("gone", Any(std::weak_ptr<Object>(gone)));
    // Leaves "gone" as a member whose target has expired, to be tried both as the end of a path
    // and as a step within one.
    gone.reset();

    struct Case {
        const char* path;
        std::shared_ptr<Object> expected;
    };
    // The path "a.b" goes from root to a and then to b. The result is null when a step is missing
    // or empty, as in "a.", when the last value is not an object, as the number in "a.c", and for
    // an empty path, which does not mean the root.
    const std::vector<Case> cases = {
        {"a.b", b},        {"a", a},
        {"a.c", nullptr},  {"", nullptr},
        {"a.", nullptr},   {"missing", nullptr},
        {"gone", nullptr}, {"gone.x", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(root->resolveObjectPath(c.path), c.expected);
    }
}

// A key may be used more than once, and both annotations for it come back in the order added. Keys
// are case sensitive, and the full list keeps all three.
TEST_F(ObjectTest, FindAnnotationsKeepsTheOrderAdded)
{
    Object object;
    auto first = annotation("kvo_a", "1");
    auto other = annotation("kvo_b", "2");
    auto second = annotation("kvo_a", "3");
    object.addAnnotation(first);
    object.addAnnotation(other);
    object.addAnnotation(second);
    EXPECT_EQ(object.findAnnotations("kvo_a"), (std::vector<AnnotationPtr>{first, second}));
    EXPECT_TRUE(object.findAnnotations("KVO_A").empty());
    EXPECT_EQ(object.getAnnotations().size(), 3u);
}

// Setting an owner does not keep it alive, so getOwner can become null later and callers have to
// check it.
TEST_F(ObjectTest, OwnerIsHeldWeakly)
{
    auto owner = plainObject();
    Object child;
    child.setOwner(owner);
    EXPECT_EQ(child.getOwner(), owner);
    owner.reset();
    EXPECT_EQ(child.getOwner(), nullptr);
}

// Declared names are matched with regard to case, so "Density" is not found after "density" was
// added.
TEST_F(ObjectTest, DeclaredMembers)
{
    Object object;
    object.addDeclaredMember("density");
    EXPECT_TRUE(object.hasDeclaredMember("density"));
    EXPECT_FALSE(object.hasDeclaredMember("Density"));
}

} // namespace
} // namespace velmora::Core
