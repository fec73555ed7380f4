// A table of nodes by name: the first registration of a name wins and every name is found,
// whether the table is scanned (a few names) or indexed (many); the table tells whether it holds
// a dotted name.

#include "ExpressionBuilders.h"

#include "velmora/Constant.h"
#include "velmora/SymbolTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

class SymbolTableSizes : public testing::TestWithParam<std::size_t> {};

TEST_P(SymbolTableSizes, FirstRegistrationWinsAndEveryNameIsFound)
{
    const std::size_t count = GetParam();
    SymbolTable table;
    std::vector<NodePtr> first;
    for (std::size_t k = 0; k < count; ++k) {
        first.push_back(test::identifierConstant("n" + std::to_string(k)));
        table.add("n" + std::to_string(k), first.back());
    }
    for (std::size_t k = 0; k < count; ++k) {
        table.add("n" + std::to_string(k), test::identifierConstant("again"));
    }
    for (std::size_t k = 0; k < count; ++k) {
        const NodePtr* found = table.find("n" + std::to_string(k));
        ASSERT_TRUE(found) << k;
        EXPECT_EQ(*found, first[k]) << k;
    }
    EXPECT_FALSE(table.contains("n" + std::to_string(count)));
    EXPECT_FALSE(table.contains(""));
    // A dotted name, registered among plain ones, marks the table as holding one until cleared.
    EXPECT_FALSE(table.holdsDottedNames());
    table.add("n0.inner", first.front());
    EXPECT_TRUE(table.holdsDottedNames());
    EXPECT_TRUE(table.contains("n0.inner"));
    table.clear();
    EXPECT_FALSE(table.holdsDottedNames());
    EXPECT_FALSE(table.contains("n0"));
    table.add("n0", first.front());
    ASSERT_TRUE(table.find("n0"));
    EXPECT_EQ(*table.find("n0"), first.front());
}

// Below, at and past the number of names a scan serves.
INSTANTIATE_TEST_SUITE_P(Sizes, SymbolTableSizes, testing::Values(1, 8, 9, 40));

} // namespace
} // namespace velmora
