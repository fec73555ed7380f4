// A member whose own name holds a dot (`a.b`) and the member b of a member a are two members
// wherever the analysis meets them: declared side by side, checked for duplicates, assigned and
// re-typed by their paths, referred to (x.`a.b` and x.a.b) and given attribute types. Two
// declarations of the same member are still refused, each named as model text writes it.

#include "LoadFixture.h"

#include <optional>
#include <string>
#include <vector>

namespace velmora::test {
namespace {

// A member a holds b; B re-types it with a member c of its own; a Holder holds an A.
const std::string memberTypes = "A:\n"
                                "    b is Real: 1\n"
                                "B is A:\n"
                                "    c is Real: 2\n"
                                "Holder:\n"
                                "    b is A\n"
                                "P:\n"
                                "    q is Real: 0\n";

// The value the member path reaches: one name per step, each name whole, dots and all.
Core::Any valueAlong(const std::shared_ptr<Core::Object>& root,
                     const std::vector<std::string>& names)
{
    // An empty list of names yields Undefined, and so does a null root as soon as there is one
    // name to look up.
    Core::Any value = Core::Any::Undefined;
    std::shared_ptr<Core::Object> holder = root;
    for (const auto& name : names) {
        // The previous step ended in a number or in nothing, so there is no object to look the
        // next name up in.
        if (!holder) {
            return Core::Any::Undefined;
        }
        // The name goes to the lookup unsplit, so {"a.b"} is one step to the dotted member while
        // {"a", "b"} is two steps through a.
        value = holder->getDynamic(name);
        holder = value.isObject() ? value.asObject() : nullptr;
    }
    // The last value may well be a number: a null holder matters only when another name follows.
    return value;
}

// One expectation about a loaded root. The names {"a", "b"} with 3.0 and {"a.b"} with 2.0 can
// stand side by side, because the steps are kept as separate strings and never joined.
struct Reached {
    std::vector<std::string> names;
    // The number there; none where the path reaches nothing.
    std::optional<double> value;
};

// One model text with what loading it must give. The cases that expect errors list no values, so
// the root is not looked into after a refused text.
struct DottedMemberCase {
    const char* what;
    std::string text;
    // Names the model to load, needed because the text declares several, with those of memberTypes
    // among them.
    std::string model;
    std::vector<std::string> errors;
    std::vector<Reached> values;
};

// Loads the cases one after another and compares first the errors, then the values reached. A
// mix-up of the two members shows up as a wrong number, a missing member or a needless error, so
// the two get different numbers or types wherever both exist.
TEST(MembersNamedWithDots, AreMembersOfTheirOwn)
{
    const std::vector<DottedMemberCase> cases = {
        {"a member `a.b` beside a member a that holds b, each assigned by its path",
         "M:\n"
         "    a is A\n"
         "    `a.b` is Real: 2\n"
         "    a.b: 3\n",
         "M",
         {},
         {{{"a", "b"}, 3.0}, {{"a.b"}, 2.0}}},
        {"each member assigned by its own path, the dotted one first",
         "M:\n"
         "    a is A\n"
         "    `a.b` is Real\n"
         "    `a.b`: 4\n"
         "    a.b: 3\n",
         "M",
         {},
         {{{"a", "b"}, 3.0}, {{"a.b"}, 4.0}}},
        {"a declaration in a's block beside a member `a.b`",
         "M:\n"
         "    a is P:\n"
         "        b is Real: 5\n"
         "    `a.b` is Real: 6\n",
         "M",
         {},
         {{{"a", "b"}, 5.0}, {{"a.b"}, 6.0}}},
        {"a member `a.b` beside a declaration in a's block of the base model",
         "Base:\n"
         "    a is P:\n"
         "        b is Real: 5\n"
         "M is Base:\n"
         "    `a.b` is Real: 6\n",
         "M",
         {},
         {{{"a", "b"}, 5.0}, {{"a.b"}, 6.0}}},
        {"references a.b, x.a.b and x.`a.b`",
         "M:\n"
         "    a is A\n"
         "    `a.b` is Holder\n"
         "    `a.b`.b.b: 7\n"
         "    r is Real: a.b\n"
         "N:\n"
         "    x is M\n"
         "    p is Real: x.a.b\n"
         "    q is Real: x.`a.b`.b.b\n",
         "N",
         {},
         {{{"p"}, 1.0}, {{"q"}, 7.0}, {{"x", "r"}, 1.0}}},
        {"members of a model type under either name",
         "M:\n"
         "    a is Holder\n"
         "    `a.b` is Holder\n"
         "    a.b.b: 8\n"
         "    `a.b`.b.b: 7\n",
         "M",
         {},
         {{{"a", "b", "b"}, 8.0}, {{"a.b", "b", "b"}, 7.0}}},
        {"the path a.b re-typed beside an inherited member `a.b` of another type",
         "Base:\n"
         "    a is Holder\n"
         "    `a.b` is P\n"
         "M is Base:\n"
         "    a.b becomes B\n",
         "M",
         {},
         {{{"a", "b", "c"}, 2.0}, {{"a.b", "c"}, std::nullopt}, {{"a.b", "q"}, 0.0}}},
        {"the inherited member `a.b` re-typed beside a declaration in a's block",
         "Base:\n"
         "    a is P:\n"
         "        b is P\n"
         "    `a.b` is A\n"
         "M is Base:\n"
         "    `a.b` becomes B\n",
         "M",
         {},
         {{{"a.b", "c"}, 2.0}, {{"a", "b", "c"}, std::nullopt}, {{"a", "b", "q"}, 0.0}}},
        {"a path assigned where only the dotted member is",
         "M:\n"
         "    `a.b` is Real: 2\n"
         "    a.b: 3\n",
         "M",
         {"<no file>:11:5 Variable \"a\" not found"},
         {}},
        {"the dotted member assigned where only the path is",
         "M:\n"
         "    a is A\n"
         "    `a.b`: 3\n",
         "M",
         {"<no file>:11:5 Variable \"`a.b`\" not found"},
         {}},
        {"a declaration in a's block and the path a.b declared again",
         "M:\n"
         "    a is P:\n"
         "        b is Real: 5\n"
         "    a.b is Real: 6\n",
         "M",
         {"<no file>:12:7 Symbol \"a.b\" already defined"},
         {}},
        {"the member `a.b` assigned twice",
         "M:\n"
         "    a is A\n"
         "    `a.b` is Real: 2\n"
         "    `a.b`: 4\n",
         "M",
         {"<no file>:12:5 Symbol \"a.b\" already assigned"},
         {}},
        {"the member `a.b` declared twice",
         "M:\n"
         "    `a.b` is Real: 2\n"
         "    `a.b` is Real: 3\n",
         "M",
         {"<no file>:11:5 Symbol \"`a.b`\" already defined"},
         {}},
        {"the member `a.b` of a base declared again",
         "Base:\n"
         "    `a.b` is Real: 2\n"
         "M is Base:\n"
         "    `a.b` is Real: 3\n",
         "M",
         {"<no file>:12:5 Symbol \"`a.b`\" already defined"},
         {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const auto loaded = loadText(memberTypes + test.text, test.model);
        // An expected empty list is compared as well, so a case without errors fails on an
        // unexpected one.
        EXPECT_EQ(loaded.errorLines(), test.errors);
        for (const auto& reached : test.values) {
            SCOPED_TRACE(reached.names.back());
            const auto value = valueAlong(loaded.root, reached.names);
            // Proves that a re-typing did not spill over: after a.b becomes B, the dotted member
            // is still a P and has no member c.
            if (!reached.value) {
                EXPECT_TRUE(value.isUndefined());
                continue;
            }
            // The number may be stored as an integer or as a real. The check is repeated as a
            // condition below, since EXPECT_TRUE does not stop the test and asReal must not be
            // called on another kind of value.
            EXPECT_TRUE(value.isReal() || value.isInt());
            if (value.isReal() || value.isInt()) {
                EXPECT_DOUBLE_EQ(value.asReal(), *reached.value);
            }
        }
    }
}

} // namespace
} // namespace velmora::test
