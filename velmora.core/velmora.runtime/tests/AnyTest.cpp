/*
 * Pins down the behaviour of Any: which kind a constructor gives, which accessors a kind answers,
 * and what copying, moving and comparing do to the payload. Tables of labelled cases cover kinds,
 * accessors and equality, with SCOPED_TRACE naming the case that failed. The remaining tests
 * follow ownership through shared and weak pointers, and assignments in which source and
 * destination overlap. The distinction that runs through them is between an Object value, which
 * keeps its target alive, and a Reference value, which does not.
 */
#include "velmora/Any.h"
#include "velmora/Object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

namespace velmora::Core {
namespace {

using Kind = Any::Kind;

std::shared_ptr<Object> makeObject()
{
    return std::make_shared<Object>();
}

// The numbers are spelled out so that inserting or reordering a kind fails here, even where the
// rest of the code would still compile.
TEST(AnyTest, KindNumbersAreFixed)
{
    EXPECT_EQ(static_cast<int>(Kind::Int), 0);
    EXPECT_EQ(static_cast<int>(Kind::Real), 1);
    EXPECT_EQ(static_cast<int>(Kind::Bool), 2);
    EXPECT_EQ(static_cast<int>(Kind::String), 3);
    EXPECT_EQ(static_cast<int>(Kind::Object), 4);
    EXPECT_EQ(static_cast<int>(Kind::Array), 5);
    EXPECT_EQ(static_cast<int>(Kind::Reference), 6);
    EXPECT_EQ(static_cast<int>(Kind::Undefined), 7);
}

// One value with the kind and the answers of the is-tests expected of it. The flags are not simply
// one per kind: isObject is true for an Object and for a Reference, and a Reference has no flag of
// its own.
struct KindCase {
    const char* label;
    Any value;
    Kind kind;
    bool isInt, isReal, isBool, isString, isArray, isObject, isUndefined;
};

TEST(AnyTest, ConstructorsGiveTheirKindAndTestsMatch)
{
    auto object = makeObject();
    // The only owner is a temporary that dies at the end of this statement, so the pointer is
    // already expired when an Any is made from it. Such an Any is Undefined, unlike one whose
    // target goes away later.
    std::weak_ptr<Object> expired = makeObject();
    // Empty pointers of each sort, nullptr, a null shared_ptr and an expired weak_ptr, all
    // collapse to Undefined at construction, so Object and Reference start out with a target.
    const std::vector<KindCase> cases = {
        {"default", Any(), Kind::Undefined, false, false, false, false, false, false, true},
        {"double", Any(2.5), Kind::Real, false, true, false, false, false, false, false},
        {"int64", Any(std::int64_t(3)), Kind::Int, true, false, false, false, false, false, false},
        {"bool", Any(true), Kind::Bool, false, false, true, false, false, false, false},
        {"string", Any(std::string("s")), Kind::String, false, false, false, true, false, false,
         false},
        {"literal", Any("s"), Kind::String, false, false, false, true, false, false, false},
        {"vector", Any(std::vector<Any>{Any(1.0)}), Kind::Array, false, false, false, false, true,
         false, false},
        {"object", Any(object), Kind::Object, false, false, false, false, false, true, false},
        {"empty object", Any(std::shared_ptr<Object>()), Kind::Undefined, false, false, false,
         false, false, false, true},
        {"null", Any(nullptr), Kind::Undefined, false, false, false, false, false, false, true},
        {"reference", Any(std::weak_ptr<Object>(object)), Kind::Reference, false, false, false,
         false, false, true, false},
        {"expired reference", Any(expired), Kind::Undefined, false, false, false, false, false,
         false, true},
        {"Any::Undefined", Any::Undefined, Kind::Undefined, false, false, false, false, false,
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.value.getKind(), c.kind);
        EXPECT_EQ(c.value.isInt(), c.isInt);
        EXPECT_EQ(c.value.isReal(), c.isReal);
        EXPECT_EQ(c.value.isBool(), c.isBool);
        EXPECT_EQ(c.value.isString(), c.isString);
        EXPECT_EQ(c.value.isArray(), c.isArray);
        EXPECT_EQ(c.value.isObject(), c.isObject);
        EXPECT_EQ(c.value.isUndefined(), c.isUndefined);
    }
}

TEST(AnyTest, DerivedObjectPointerMakesAnObject)
{
    // A local subclass shows that a shared_ptr to a derived type is taken as an object and not
    // turned into a Bool or another kind by conversion.
    struct Derived : Object {};
    auto derived = std::make_shared<Derived>();
    Any value(derived);
    EXPECT_EQ(value.getKind(), Kind::Object);
    // Compares raw addresses, so the test also fails if the object were copied or sliced on its
    // way in.
    EXPECT_EQ(value.asObject().get(), derived.get());
}

// Every accessor against every kind: either the value it returns is checked or the exact text.
TEST(AnyTest, AccessorsAcceptOnlyTheirKinds)
{
    auto object = makeObject();
    // Int and Real both hold 3, because asReal also accepts an Int and its single check against
    // 3.0 has to fit both.
    const std::vector<std::pair<const char*, Any>> values = {
        {"Int", Any(std::int64_t(3))},
        {"Real", Any(3.0)},
        {"Bool", Any(true)},
        {"String", Any("x")},
        {"Object", Any(object)},
        {"Array", Any(std::vector<Any>{})},
        {"Reference", Any(std::weak_ptr<Object>(object))},
        {"Undefined", Any()},
    };
    // Lists the kinds an accessor accepts and the exact text it throws for the others. The call
    // carries its own check of the returned value, so the same function serves accepted and
    // refused kinds.
    struct Accessor {
        const char* name;
        std::vector<std::string> accepts;
        const char* text;
        std::function<void(const Any&)> call;
    };
    const std::vector<Accessor> accessors = {
        {"asInt",
         {"Int"},
         "Any does not represent an Int",
         [](const Any& a) { EXPECT_EQ(a.asInt(), 3); }},
        {"asReal",
         {"Real", "Int"},
         "Any does not represent a Real",
         [](const Any& a) { EXPECT_EQ(a.asReal(), 3.0); }},
        {"asBool",
         {"Bool"},
         "Any does not represent a Bool",
         [](const Any& a) { EXPECT_TRUE(a.asBool()); }},
        {"asString",
         {"String"},
         "Any does not represent a String",
         [](const Any& a) { EXPECT_EQ(a.asString(), "x"); }},
        {"asArray",
         {"Array"},
         "Any does not represent an Array",
         [](const Any& a) { EXPECT_TRUE(a.asArray().empty()); }},
        {"asObject",
         {"Object", "Reference"},
         "Any does not represent an Object",
         [&](const Any& a) { EXPECT_EQ(a.asObject(), object); }},
        {"asReference",
         {"Reference", "Object"},
         "Any does not represent an Reference",
         [&](const Any& a) { EXPECT_EQ(a.asReference().lock(), object); }},
    };
    // Runs all seven accessors over all eight values, 56 pairs. A kind added to the table is
    // expected to be refused by an accessor until it is named in that accessor's accepts list.
    for (const auto& accessor : accessors) {
        for (const auto& [kindName, value] : values) {
            SCOPED_TRACE(std::string(accessor.name) + " of " + kindName);
            // The kind name is compared with std::string elements, so this matches by content and
            // not by pointer.
            const bool accepted = std::find(accessor.accepts.begin(), accessor.accepts.end(),
                                            kindName) != accessor.accepts.end();
            if (accepted) {
                accessor.call(value);
                continue;
            }
            try {
                accessor.call(value);
                // Reached when a kind that should be refused was answered; without it a missing
                // exception would pass unnoticed.
                ADD_FAILURE() << "no exception";
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), accessor.text);
            }
        }
    }
}

TEST(AnyTest, ReferenceOutlivedByItsTargetStaysAReference)
{
    auto object = makeObject();
    Any reference{std::weak_ptr<Object>(object)};
    // Drops the last owner after the Any was built. The kind is not recomputed: the value remains
    // a Reference, isObject stays true and asObject gives null, so a true isObject does not
    // promise a target.
    object.reset();
    EXPECT_EQ(reference.getKind(), Kind::Reference);
    EXPECT_TRUE(reference.isObject());
    EXPECT_EQ(reference.asObject(), nullptr);
}

TEST(AnyTest, ObjectHoldsItsTargetAliveAndReferenceDoesNot)
{
    auto object = makeObject();
    // Observes the lifetime without taking part in it; a second shared_ptr here would keep the
    // object alive and hide the result.
    std::weak_ptr<Object> watch = object;
    Any owning(object);
    Any reference{std::weak_ptr<Object>(object)};
    object.reset();
    EXPECT_FALSE(watch.expired());
    // After the local pointer was reset this Any is the last owner, so overwriting it must destroy
    // the object.
    owning = Any();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(reference.asObject(), nullptr);
}

TEST(AnyTest, HeldObjectIsReadOnlyFromAnObjectValueAndTakesNoOwner)
{
    const auto object = makeObject();
    const Any owning(object);
    EXPECT_EQ(owning.heldObject(), object.get());
    // The two owners are the local pointer and the Any; heldObject hands out a raw pointer and
    // adds none. That pointer is therefore good just as long as some owner remains.
    EXPECT_EQ(object.use_count(), 2);
    // Kinds for which null is expected, among them a Reference whose target is still alive and an
    // Array that contains an Object. Neither is looked through.
    const std::vector<Any> others = {Any(std::weak_ptr<Object>(object)), Any(), Any(1.0),
                                     Any(std::vector<Any>{owning})};
    for (const auto& other : others) {
        EXPECT_EQ(other.heldObject(), nullptr) << static_cast<int>(other.getKind());
    }
}

TEST(AnyTest, CopyingAnArrayCopiesElementsButSharesObjects)
{
    auto first = makeObject();
    auto second = makeObject();
    Any original(std::vector<Any>{Any(first), Any(second)});
    Any copy = original;
    // Different addresses prove that the copy has an array of its own; the elements compared below
    // still point to the same two objects.
    EXPECT_NE(&copy.asArray(), &original.asArray());
    ASSERT_EQ(copy.asArray().size(), 2u);
    EXPECT_EQ(copy.asArray()[0].asObject(), first);
    EXPECT_EQ(copy.asArray()[1].asObject(), second);
    // Growing the copy must leave the original at two elements, which would fail if the array were
    // shared until written.
    copy.asArray().push_back(Any(1.0));
    EXPECT_EQ(original.asArray().size(), 2u);
}

TEST(AnyTest, MovedFromValueKeepsItsKindWithAnEmptyPayload)
{
    auto object = makeObject();
    Any text(std::string(100, 'x'));
    // Moving takes the payload and leaves the kind behind: the source is still a String, now
    // empty, and its accessor answers without throwing. Code that wants Undefined afterwards has
    // to assign it.
    Any movedText(std::move(text));
    EXPECT_EQ(text.getKind(), Kind::String);
    EXPECT_EQ(text.asString(), "");
    EXPECT_EQ(movedText.asString(), std::string(100, 'x'));

    Any array(std::vector<Any>{Any(1.0)});
    Any target;
    // Here the move goes through assignment onto an Undefined value, where the string above used
    // construction.
    target = std::move(array);
    EXPECT_EQ(array.getKind(), Kind::Array);
    EXPECT_TRUE(array.asArray().empty());
    EXPECT_EQ(target.asArray().size(), 1u);

    Any owning(object);
    Any movedOwning(std::move(owning));
    EXPECT_EQ(owning.getKind(), Kind::Object);
    // A moved-from Object is a second way to get null from asObject, besides a Reference whose
    // target is gone.
    EXPECT_EQ(owning.asObject(), nullptr);
    EXPECT_EQ(movedOwning.asObject(), object);

    Any real(1.5);
    Any movedReal(std::move(real));
    // A number has nothing to hand over, so the source keeps its value.
    EXPECT_EQ(real.asReal(), 1.5);
}

TEST(AnyTest, SelfMoveAssignmentKeepsTheValue)
{
    Any text("abc");
    // The alias makes source and destination one object. An assignment that released its own
    // payload before taking the other's would lose "abc".
    Any& alias = text;
    text = std::move(alias);
    EXPECT_EQ(text.asString(), "abc");
}

// An Any assigned one of its own array elements must not read the element after releasing it.
TEST(AnyTest, AssigningAnElementOfItsOwnArray)
{
    auto object = makeObject();
    const std::vector<std::pair<const char*, Any>> elements = {
        {"Real", Any(1.5)},
        {"Int", Any(std::int64_t(4))},
        {"String", Any(std::string(64, 's'))},
        {"Object", Any(object)},
        {"Reference", Any(std::weak_ptr<Object>(object))},
        {"Array", Any(std::vector<Any>{Any(std::string(64, 'a')), Any(2.0)})},
    };
    for (const auto& [label, element] : elements) {
        for (const bool move : {false, true}) {
            SCOPED_TRACE(std::string(label) + (move ? " moved" : " copied"));
            // The element assigned below lives in storage that this very value owns, so freeing
            // the array first would destroy the source before it was read. The long strings sit on
            // the heap, where such a read is easier to notice.
            Any value(std::vector<Any>{element, Any(std::string(64, 'z'))});
            if (move) {
                value = std::move(value.asArray()[0]);
            } else {
                value = value.asArray()[0];
            }
            // Comparing with the untouched element from the table checks kind and payload together
            // for all six kinds.
            EXPECT_EQ(value, element);
        }
    }
}

// A pair of values and whether they are equal; the loop derives the expected != and the swapped
// comparison from the one flag.
struct EqualityCase {
    const char* label;
    Any left;
    Any right;
    bool equal;
};

TEST(AnyTest, EqualityRules)
{
    auto object = makeObject();
    auto other = makeObject();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Equality needs the same kind first: Int 1 differs from Real 1.0 although asReal would read
    // both as 1.0, and an Object differs from a Reference to it. Objects compare by identity, so
    // two fresh ones differ, while arrays compare element by element and in order.
    const std::vector<EqualityCase> cases = {
        {"Int 2 and Int 2", Any(std::int64_t(2)), Any(std::int64_t(2)), true},
        {"Int 2 and Int 3", Any(std::int64_t(2)), Any(std::int64_t(3)), false},
        {"Int 1 and Real 1.0", Any(std::int64_t(1)), Any(1.0), false},
        {"Real 0.0 and -0.0", Any(0.0), Any(-0.0), true},
        {"Real NaN and NaN", Any(nan), Any(nan), false},
        {"Bool true and true", Any(true), Any(true), true},
        {"Bool true and false", Any(true), Any(false), false},
        {"String equal", Any("ab"), Any("ab"), true},
        {"String different", Any("ab"), Any("aB"), false},
        {"same object", Any(object), Any(object), true},
        {"different objects with equal fields", Any(object), Any(other), false},
        {"Object and Reference to it", Any(object), Any(std::weak_ptr<Object>(object)), false},
        {"References to the same object", Any(std::weak_ptr<Object>(object)),
         Any(std::weak_ptr<Object>(object)), true},
        {"References to different objects", Any(std::weak_ptr<Object>(object)),
         Any(std::weak_ptr<Object>(other)), false},
        {"equal arrays", Any(std::vector<Any>{Any(1.0), Any("a")}),
         Any(std::vector<Any>{Any(1.0), Any("a")}), true},
        {"arrays of different length", Any(std::vector<Any>{Any(1.0)}),
         Any(std::vector<Any>{Any(1.0), Any(1.0)}), false},
        {"arrays differing in order", Any(std::vector<Any>{Any(1.0), Any(2.0)}),
         Any(std::vector<Any>{Any(2.0), Any(1.0)}), false},
        {"Undefined and Undefined", Any(), Any::Undefined, true},
        {"Undefined and Int", Any(), Any(std::int64_t(0)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.left == c.right, c.equal);
        EXPECT_EQ(c.left != c.right, !c.equal);
        EXPECT_EQ(c.right == c.left, c.equal);
    }
}

// Both sides are one and the same Any, which counts as equal whatever it holds. Two separate
// values holding NaN are unequal, as the table in EqualityRules shows.
TEST(AnyTest, SameValueEqualsItselfEvenWhenNaN)
{
    Any nan(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(nan == nan);
}

TEST(AnyTest, ExpiredReferencesAreEqual)
{
    auto first = makeObject();
    auto second = makeObject();
    Any a{std::weak_ptr<Object>(first)};
    Any b{std::weak_ptr<Object>(second)};
    // While both targets live, the references differ. Once both are gone nothing tells them apart,
    // so equality of references can change without either Any being assigned.
    EXPECT_NE(a, b);
    first.reset();
    second.reset();
    EXPECT_EQ(a, b);
}

// std::vector moves its elements on growing only if their move constructor cannot throw; otherwise
// it copies, which for an Any means copying whole strings and arrays.
TEST(AnyTest, MovingIsNoexcept)
{
    EXPECT_TRUE(std::is_nothrow_move_constructible_v<Any>);
    EXPECT_TRUE(std::is_nothrow_move_assignable_v<Any>);
}

} // namespace
} // namespace velmora::Core
