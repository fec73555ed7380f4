// Values and kinds of evaluated members, end to end from model text.

#include "LoadFixture.h"

namespace velmora::test {
namespace {

using Core::Any;

// One row of the table. The text is loaded without a model name, so the last model in it is the
// one evaluated, and member is a dotted path below that model's root, such as "arm.joints". The
// name ends up in the gtest name, so it must be unique and made of letters, digits and underscores
// only.
struct ValueCase {
    std::string name;
    std::string text;
    std::string member;
    // Built from std::int64_t for an Int and from double for a Real, so the row states the kind it
    // expects along with the number.
    Any expected;
};

// Puts the kind in front of the value, so that a mismatch of kind alone stays readable: "Int 1"
// against "Real 1.000000". Arrays recurse and end each element with "; ", so [1, 2.5] reads "Array
// [Int 1; Real 2.500000; ]".
std::string describe(const Any& value)
{
    switch (value.getKind()) {
    case Any::Kind::Int:
        return "Int " + std::to_string(value.asInt());
    case Any::Kind::Real:
        return "Real " + std::to_string(value.asReal());
    case Any::Kind::Bool:
        return value.asBool() ? "Bool true" : "Bool false";
    case Any::Kind::String:
        return "String \"" + value.asString() + "\"";
    case Any::Kind::Array: {
        std::string text = "Array [";
        for (const auto& element : value.asArray()) {
            text += describe(element) + "; ";
        }
        return text + "]";
    }
    // Objects and references are given by kind alone; the rows expect only plain values and
    // arrays, so their contents are not needed.
    case Any::Kind::Object:
        return "Object";
    case Any::Kind::Reference:
        return "Reference";
    case Any::Kind::Undefined:
        return "Undefined";
    }
    // Reached only when the kind is none of the enumerators above; without it such a value would
    // run off the end of a function that must return.
    return "?";
}

class EvaluatedValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(EvaluatedValues, HaveTheirValueAndKind)
{
    const auto& c = GetParam();
    const auto loaded = loadText(c.text);
    // A null root has to stop the test here, because valueAt calls through the root for a dotted
    // member.
    ASSERT_TRUE(loaded.root);
    // A load can report errors and still give a root, so the root alone does not show that the
    // text was accepted.
    EXPECT_TRUE(loaded.errorLines().empty()) << ::testing::PrintToString(loaded.errorLines());
    const auto value = loaded.valueAt(c.member);
    EXPECT_TRUE(value == c.expected) << describe(value) << " instead of " << describe(c.expected);
}

// The text fragments must stay above valueCases: objects at namespace scope in one file are
// initialised in order of definition, and the rows concatenate these strings.
const std::string arm = "Arm:\n    length is Real: 2\n    joints is Int: 3\n";

// A trait extending a trait: a model taking over T also takes over U's members.
const std::string traitChain = "trait U:\n    u is Real: 1\n\ntrait T is U:\n    t is Real: 2\n\n";
// Each trait computes from the one below it: v is 0.5, w is 0.5 + 1 = 1.5 and x is 1.5 * 2 = 3, so
// x + w + v is 5.
const std::string threeTraits =
    "trait V:\n    v is Real: 0.5\ntrait W is V:\n    w is Real: v + 1\n"
    "trait X is W:\n    x is Real: w * 2\n";

// A literal keeps its own kind whatever the member declares: "x is Real: 1" is expected as Int 1.
// A result computed from a member declared Real is expected as Real, even from whole numbers:
// arm.length * 2 gives 4.0. The smallest Int is written as a subtraction because its digits
// without the sign exceed the largest Int. In DemoRobot the override segments: 4 must reach the
// computed length, 0.5 * 4 = 2, before reach adds 0.4.
const std::vector<ValueCase> valueCases = {
    ValueCase{"IntLiteralDeclaredRealStaysInt", "M:\n    x is Real: 1\n", "x",
              Any(std::int64_t{1})},
    ValueCase{"RealLiteral", "M:\n    x is Real: 2.5\n", "x", Any(2.5)},
    ValueCase{"String", "M:\n    s is String: \"abc\"\n", "s", Any(std::string("abc"))},
    ValueCase{"MultilineString", "M:\n    s is String: \"\"\"a\nb\"\"\"\n", "s",
              Any(std::string("a\nb"))},
    ValueCase{"BoolTrue", "M:\n    b is Bool: true\n", "b", Any(true)},
    ValueCase{"BoolFalse", "M:\n    b is Bool: false\n", "b", Any(false)},
    ValueCase{"IntDivisionIsReal", "M:\n    x is Real: 7 / 2\n", "x", Any(3.5)},
    ValueCase{"IntDifferenceIsInt", "M:\n    x is Int: 7 - 2\n", "x", Any(std::int64_t{5})},
    ValueCase{"IntTimesRealIsReal", "M:\n    x is Real: 7 * 2.0\n", "x", Any(14.0)},
    ValueCase{"IntProduct", "M:\n    x is Int: 6 * 7\n", "x", Any(std::int64_t{42})},
    ValueCase{"NegatedInt", "M:\n    x is Int: -4\n", "x", Any(std::int64_t{-4})},
    ValueCase{"NegatedReal", "M:\n    x is Real: -2.5\n", "x", Any(-2.5)},
    ValueCase{"LargestInt", "M:\n    x is Int: 9223372036854775807\n", "x",
              Any(std::int64_t{9223372036854775807})},
    ValueCase{"SmallestIntBySubtraction", "M:\n    x is Int: -9223372036854775807 - 1\n", "x",
              Any(std::numeric_limits<std::int64_t>::min())},
    ValueCase{"RealLiteralUnderflowIsZero", "M:\n    x is Real: 1e-400\n", "x", Any(0.0)},
    ValueCase{"RealLiteralSubnormal", "M:\n    x is Real: 4e-320\n", "x", Any(4e-320)},
    ValueCase{"ReadsOtherAttributeWrittenLater", "M:\n    y is Real: x + 1\n    x is Real: 1\n",
              "y", Any(2.0)},
    ValueCase{"ArrayOfLiterals", "M:\n    a is Real[]: [1, 2.5]\n", "a",
              Any(std::vector<Any>{Any(std::int64_t{1}), Any(2.5)})},
    ValueCase{"Indexing", "M:\n    a is Int[]: [1, 2, 3]\n    y is Int: a[1]\n", "y",
              Any(std::int64_t{2})},
    ValueCase{"DefaultOfAttributeType", arm + "M:\n    arm is Arm\n", "arm.joints",
              Any(std::int64_t{3})},
    ValueCase{"NestedValueWinsOverDefault", arm + "M:\n    arm is Arm:\n        joints: 4\n",
              "arm.joints", Any(std::int64_t{4})},
    ValueCase{"DottedValueWinsOverDefault", arm + "M:\n    arm is Arm\n    arm.joints: 5\n",
              "arm.joints", Any(std::int64_t{5})},
    ValueCase{"ReadsMemberOfAttribute",
              arm + "M:\n    arm is Arm\n    reach is Real: arm.length * 2\n", "reach", Any(4.0)},
    ValueCase{"DerivedValueWinsOverBase", "B:\n    x is Int: 1\nM is B:\n    x: 2\n", "x",
              Any(std::int64_t{2})},
    ValueCase{"InheritedValue", "B:\n    x is Int: 1\nM is B:\n    y is Int: x + 1\n", "y",
              Any(std::int64_t{2})},
    ValueCase{"DocumentLevelValue", "k is Real: 4\nM:\n    x is Real: k * 2\n", "x", Any(8.0)},
    ValueCase{"DocumentLevelValueReadsDocumentLevelValue",
              "j is Int: 3\nk is Int: j + 1\nM:\n    x is Int: k\n", "x", Any(std::int64_t{4})},
    ValueCase{"ThisReadsOwnObject", "M:\n    a is Int: 2\n    b is Int: this.a\n", "b",
              Any(std::int64_t{2})},
    ValueCase{"DemoRobot",
              "Arm:\n    segment_length is Real: 0.5\n    segments is Int: 3\n"
              "    length is Real: segment_length * segments\n"
              "Robot:\n    base_height is Real: 0.4\n    right is Arm:\n        segments: 4\n"
              "    reach is Real: base_height + right.length\n",
              "reach", Any(2.4)},
    ValueCase{"BaseTraitMember", traitChain + "M:\n    with T\n", "u", Any(std::int64_t{1})},
    ValueCase{"BaseTraitStringMember",
              "trait U:\n    s is String: \"u\"\ntrait T is U:\n    t is Real: 2\nM:\n    with T\n",
              "s", Any(std::string("u"))},
    ValueCase{"TraitMemberBesideBaseTraitMember", traitChain + "M:\n    with T\n", "t",
              Any(std::int64_t{2})},
    ValueCase{"BaseTraitMemberReadInModel", traitChain + "M:\n    with T\n    x is Real: t + u\n",
              "x", Any(3.0)},
    ValueCase{"BaseTraitMemberBesideReader", traitChain + "M:\n    with T\n    x is Real: t + u\n",
              "u", Any(std::int64_t{1})},
    ValueCase{"ThreeLevelTraitChain", threeTraits + "M:\n    with X\n    y is Real: x + w + v\n",
              "y", Any(5.0)},
    ValueCase{"ThreeLevelTraitChainDeepestMember", threeTraits + "M:\n    with X\n", "v", Any(0.5)},
    ValueCase{"BaseTraitMemberOverriddenInModel",
              traitChain + "M:\n    with T\n    u: 5\n    x is Real: t + u\n", "x", Any(7.0)},
    ValueCase{"BaseTraitMemberOverriddenInDerivedTrait",
              "trait U:\n    u is Real: 1\ntrait T is U:\n    u: 4\nM:\n    with T\n", "u",
              Any(std::int64_t{4})},
    ValueCase{"BaseTraitMemberReadFromAnotherModel",
              traitChain + "A:\n    with T\nM:\n    a is A\n    y is Real: a.u + a.t\n", "y",
              Any(3.0)},
    ValueCase{"BaseTraitMemberOfAttribute", traitChain + "A:\n    with T\nM:\n    a is A\n", "a.u",
              Any(std::int64_t{1})},
    ValueCase{"BaseTraitMemberThroughBaseModel",
              traitChain + "B:\n    with T\nM is B:\n    x is Real: t + u\n", "x", Any(3.0)}};

// The row's name replaces the default index, so a single row can be picked by a filter such as
// Load/EvaluatedValues.HaveTheirValueAndKind/IntProduct.
INSTANTIATE_TEST_SUITE_P(Load, EvaluatedValues, ::testing::ValuesIn(valueCases),
                         [](const auto& testInfo) { return testInfo.param.name; });

} // namespace
} // namespace velmora::test
