#pragma once

// Checks a generated class against one row of its bundle's class table: the factory under the
// key, the whole type-name chain, the entry names in listing order (object fields Undefined while
// empty, "charges" an empty Array), the object fields in listing order (empty, then each holding
// an object it keeps), and a method table that stays empty when a name is called.

#include "velmora/LogCapture.h"
#include "velmora/MethodTable.h"
#include "velmora/ModelClassChecks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora::Testing {

using Names = std::vector<std::string>;
using Objects = std::vector<std::shared_ptr<Core::Object>>;

struct ClassRow {
    std::string key;
    Names typeNames;
    Names entries;
    Names objectFields;
    const Core::MethodTable* methods = nullptr;
};

// The registry key of a class that the object field `field` of the class under `classKey` keeps.
using KeptClass = std::function<std::string(const std::string& classKey, const std::string& field)>;

// `prefix` followed by `more`: type-name chains share their roots.
inline Names chain(Names prefix, const Names& more)
{
    prefix.insert(prefix.end(), more.begin(), more.end());
    return prefix;
}

inline void checkClassRow(const Core::Registry& registry, const ClassRow& row,
                          const KeptClass& keptClass)
{
    SCOPED_TRACE(row.key);
    const auto object = make(registry, row.key);
    EXPECT_NE(make(registry, row.key), object);
    EXPECT_EQ(object->getTypeNames(), row.typeNames);

    std::vector<std::pair<std::string, Core::Any>> entries;
    object->extractEntriesTo(entries);
    EXPECT_EQ(entryNames(*object), row.entries);
    for (const auto& [name, value] : entries) {
        const bool isObjectField =
            std::count(row.objectFields.begin(), row.objectFields.end(), name) > 0;
        EXPECT_EQ(value.isUndefined(), isObjectField) << name;
        if (name == "charges") {
            EXPECT_EQ(value, Core::Any(std::vector<Core::Any>{}));
        }
    }
    EXPECT_EQ(objectFields(*object), Objects(row.objectFields.size()));

    Objects kept;
    for (const auto& field : row.objectFields) {
        const auto value = make(registry, keptClass(row.key, field));
        object->setDynamic(field, Core::Any(value));
        EXPECT_EQ(object->getDynamic(field), Core::Any(value)) << field;
        kept.push_back(value);
    }
    EXPECT_EQ(objectFields(*object), kept);

    log::LogCapture capture(spdlog::level::err);
    EXPECT_TRUE(object->callDynamic("ratio", {Core::Any(1.0)}).isUndefined());
    EXPECT_THAT(capture.texts(spdlog::level::err),
                ::testing::ElementsAre("ratio was not found and will return Any::Undefined"));
    ASSERT_NE(row.methods, nullptr);
    EXPECT_TRUE(row.methods->empty());
}

// The keys of a class table's rows, in order.
inline Names keysOf(const std::vector<ClassRow>& rows)
{
    Names keys;
    for (const auto& row : rows) {
        keys.push_back(row.key);
    }
    return keys;
}

// Every row of a class table, in turn.
inline void checkClassTable(const Core::Registry& registry, const std::vector<ClassRow>& rows,
                            const KeptClass& keptClass)
{
    for (const auto& row : rows) {
        checkClassRow(registry, row, keptClass);
    }
}

} // namespace velmora::Testing
