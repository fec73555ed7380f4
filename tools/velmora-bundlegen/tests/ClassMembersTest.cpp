// The member names a class shows its derived classes, read from header text: what the generator
// refuses as field and native names.

#include "membernames/ClassMembers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using ::testing::ElementsAre;
using velmora::BundleGen::visibleMemberNames;

TEST(ClassMembers, ListsPublicAndProtectedMembersOfEveryKindOnce)
{
    // Traps for the scan: a class name in a comment, forward declarations of other classes,
    // commented-out members, a default argument with its own parentheses, a literal holding a
    // semicolon and a brace, and a body with nested braces.
    const char* header = R"(#pragma once
#include "x.h" // class Decoy {
class Other;
class Base;
class Widget : public Base {
    int m_hidden = 0;

public:
    Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;
    virtual ~Widget();
    // void commented();
    /* void blockCommented(); */
    virtual void run(int count = f(1), const char* text = "a;b}") const;
    void run(double);
    int size() const { if (x) { return 1; } return 0; }
    template <typename T, class U>
    std::vector<std::pair<T, U>> pairs() const;
    using Alias = std::map<int, int>;
    friend class Other;
    struct Nested;
    enum class Mode { A, B };
    static constexpr int limits[] = {1, 2};

protected:
    std::vector<std::string> m_names{"x"};
    bool m_flag = false;

private:
    double m_private;
    void helper();
};
struct After {
    int notWidgets;
};
)";
    // m_hidden is missing because a class starts private, and run stands once for its two
    // overloads.
    EXPECT_THAT(visibleMemberNames(header, "Widget"),
                ElementsAre("run", "size", "pairs", "Alias", "Nested", "Mode", "limits", "m_names",
                            "m_flag"));
    EXPECT_THAT(visibleMemberNames(header, "After"), ElementsAre("notWidgets"));
    // Other is only declared, first as class Other; and again as a friend, so there is no body to
    // read.
    EXPECT_THROW(visibleMemberNames(header, "Other"), std::runtime_error);
}

} // namespace
