/*
 * Checks the two steps that turn a dependency token into a name and a version: taking the
 * delimiters off the token's text, then splitting at "==".
 */
#include "velmora/BundleConfig.h"

#include <gtest/gtest.h>

namespace velmora::Bundle {
namespace {

TEST(SplitDependency, SplitsAtTheFirstDoubleEquals)
{
    struct Case {
        std::string entry;
        std::string name;
        std::string version;
    };
    // In "a===b" the first "==" is at index 1, so the version starts at index 3 and is "=b". A
    // single "=" does not split.
    const std::vector<Case> cases = {
        {"Math==1.0", "Math", "1.0"},
        {"Math", "Math", ""},
        {"Math==", "Math", ""},
        {"a==b==c", "a", "b==c"},
        {"a===b", "a", "=b"},
        {"==1.0", "", "1.0"},
        {"==", "", ""},
        {"", "", ""},
        {"=", "=", ""},
        {"M", "M", ""},
        {"Math=1.0", "Math=1.0", ""},
    };
    for (const auto& c : cases) {
        const auto [name, version] = splitDependency(c.entry);
        EXPECT_EQ(name, c.name) << c.entry;
        EXPECT_EQ(version, c.version) << c.entry;
    }
}

TEST(DependencyText, StripsTheQuotesOfStringTokensOnly)
{
    struct Case {
        TokenType kind;
        std::string text;
        std::string expected;
    };
    // An import path loses two leading characters, the at sign and the quote. Token kinds that are
    // not strings give an empty text.
    const std::vector<Case> cases = {
        {TokenType::String, "\"Math==1.0\"", "Math==1.0"},
        {TokenType::String, "\"\"", ""},
        {TokenType::MultilineString, "\"\"\"Math\"\"\"", "Math"},
        {TokenType::ImportPath, "@\"Math\"", "Math"},
        {TokenType::Number, "42", ""},
        {TokenType::Identifier, "Math", ""},
        {TokenType::True, "true", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dependencyText(Token{c.kind, c.text, 1, 1}), c.expected) << c.text;
    }
}

} // namespace
} // namespace velmora::Bundle
