#pragma once

// Table-driven checks of generated model classes, shared by the bundles' tests: what a fresh
// object lists, and what assigning a field by name stores, reads back, lists or raises.

#include "velmora/Any.h"
#include "velmora/Object.h"
#include "velmora/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velmora::Testing {

// Runs `check` on every case of a table, in turn.
template <typename Case>
void checkEach(const Core::Registry& registry, const std::vector<Case>& cases,
               void (*check)(const Core::Registry&, const Case&))
{
    for (const auto& test : cases) {
        check(registry, test);
    }
}

// A new object of the registry's type `key`, which must be registered.
inline std::shared_ptr<Core::Object> make(const Core::Registry& registry, const std::string& key)
{
    const auto factory = registry.findTypeFactory(key);
    if (factory == nullptr) {
        throw std::logic_error("no factory under " + key);
    }
    return factory();
}

inline std::vector<std::string> entryNames(const Core::Object& object)
{
    std::vector<std::pair<std::string, Core::Any>> entries;
    object.extractEntriesTo(entries);
    std::vector<std::string> names;
    for (const auto& entry : entries) {
        names.push_back(entry.first);
    }
    return names;
}

inline std::vector<std::shared_ptr<Core::Object>> objectFields(const Core::Object& object)
{
    std::vector<std::shared_ptr<Core::Object>> objects;
    object.extractObjectFieldsTo(objects);
    return objects;
}

// The message of the runtime error the call raises; empty when it raises none.
template <typename Call>
std::string raisedBy(Call&& call)
{
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return {};
}

// One class: its entry names, its object fields in listing order (each with the key of a type it
// stores) and the last entries of its type-name list.
struct ListingCase {
    const char* key;
    std::vector<std::string> entries;
    std::vector<std::pair<std::string, std::string>> objectFields;
    std::vector<std::string> typeNamesTail;
};

// A fresh object lists exactly the entries, with one empty reference per object field; filled
// with objects of the given types, the object listing gives those objects in its order. Type
// names start with the object base and end with the tail.
inline void checkListing(const Core::Registry& registry, const ListingCase& listing)
{
    SCOPED_TRACE(listing.key);
    const auto object = make(registry, listing.key);
    EXPECT_EQ(entryNames(*object), listing.entries);
    const auto fresh = objectFields(*object);
    EXPECT_EQ(fresh.size(), listing.objectFields.size());
    for (const auto& reference : fresh) {
        EXPECT_EQ(reference, nullptr);
    }
    std::vector<std::shared_ptr<Core::Object>> assigned;
    for (const auto& [field, type] : listing.objectFields) {
        assigned.push_back(make(registry, type));
        object->setDynamic(field, Core::Any(assigned.back()));
    }
    EXPECT_EQ(objectFields(*object), assigned);
    const auto& names = object->getTypeNames();
    ASSERT_GE(names.size(), listing.typeNamesTail.size());
    EXPECT_EQ(names.front(), "velmora::Core::Object");
    EXPECT_EQ(
        std::vector<std::string>(
            names.end() - static_cast<std::ptrdiff_t>(listing.typeNamesTail.size()), names.end()),
        listing.typeNamesTail);
}

// A value to assign or an array element: a new object of a registry type, or a plain value.
struct Element {
    const char* key = nullptr;
    Core::Any plain;
};

inline Element object(const char* key)
{
    return {key, {}};
}

inline Element plain(Core::Any value)
{
    return {nullptr, std::move(value)};
}

// How the elements of an assignment are given: one value to a single field, the elements of an
// Array to an array field, or one value that is no Array to an array field.
enum class Form { Single, Array, NoArray };

// One assignment by name to a fresh object of `key`, after `before` (when given, in the same
// form) was assigned. A single value reads back as `stored` says: "=" the value itself (an
// object the same object, a plain value equal to `readBack` when that is defined, else to
// itself), "-" Undefined. An array field reads back as an Array with one character of `stored`
// per element: "=" the element given at that place, "-" Undefined. When `error` is set the
// assignment raises that text, and a single field keeps its previous value.
struct AssignmentCase {
    const char* what;
    const char* key;
    const char* field;
    std::vector<Element> value;
    Form form = Form::Single;
    std::string stored;
    const char* error = nullptr;
    std::vector<Element> before = {};
    Core::Any readBack = {};
};

inline Core::Any valueOf(const Core::Registry& registry, const Element& element)
{
    return element.key ? Core::Any(make(registry, element.key)) : element.plain;
}

inline void checkAssignment(const Core::Registry& registry, const AssignmentCase& test)
{
    SCOPED_TRACE(test.what);
    const auto object = make(registry, test.key);
    const auto assign = [&](const std::vector<Core::Any>& values, Form form) {
        object->setDynamic(test.field,
                           form == Form::Array ? Core::Any(values) : Core::Any(values[0]));
    };
    if (!test.before.empty()) {
        std::vector<Core::Any> values;
        for (const auto& element : test.before) {
            values.push_back(valueOf(registry, element));
        }
        assign(values, test.form == Form::Single ? Form::Single : Form::Array);
    }
    const auto previous = object->getDynamic(test.field);
    std::vector<Core::Any> values;
    for (const auto& element : test.value) {
        values.push_back(valueOf(registry, element));
    }
    if (test.error != nullptr) {
        try {
            assign(values, test.form);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), test.error);
        }
        if (test.form == Form::Single) {
            EXPECT_EQ(object->getDynamic(test.field), previous);
        }
    } else {
        assign(values, test.form);
    }
    const auto read = object->getDynamic(test.field);
    const auto expectElement = [](const Core::Any& actual, char stored, const Core::Any& given) {
        if (stored == '-') {
            EXPECT_TRUE(actual.isUndefined());
        } else if (given.getKind() == Core::Any::Kind::Object) {
            EXPECT_EQ(actual.asObject(), given.asObject());
        } else {
            EXPECT_EQ(actual, given);
        }
    };
    if (test.form != Form::Single) {
        ASSERT_TRUE(read.isArray());
        const auto& elements = read.asArray();
        ASSERT_EQ(elements.size(), test.stored.size());
        for (std::size_t i = 0; i < elements.size(); ++i) {
            expectElement(elements[i], test.stored[i], values[i]);
        }
    } else if (test.error == nullptr) {
        ASSERT_EQ(test.stored.size(), 1u);
        expectElement(read, test.stored[0],
                      test.readBack.isUndefined() ? values[0] : test.readBack);
    }
}

// An object of `valueKey` assigned by name to the object field `field` of a fresh object of
// `classKey`, over an object of the same class assigned before: when `kept` the field reads it back
// and the object listing holds it once, else the field reads Undefined; every other listed
// reference is empty.
struct KeepCase {
    std::string classKey;
    std::string field;
    std::string valueKey;
    bool kept;
};

inline void checkKeep(const Core::Registry& registry, const KeepCase& test)
{
    SCOPED_TRACE(test.classKey + " " + test.field + " " + test.valueKey);
    const auto object = make(registry, test.classKey);
    const auto value = make(registry, test.valueKey);
    object->setDynamic(test.field, Core::Any(make(registry, test.valueKey)));
    object->setDynamic(test.field, Core::Any(value));
    EXPECT_EQ(object->getDynamic(test.field), test.kept ? Core::Any(value) : Core::Any::Undefined);
    const auto listed = objectFields(*object);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), value), test.kept ? 1 : 0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), nullptr),
              static_cast<std::ptrdiff_t>(listed.size()) - (test.kept ? 1 : 0));
}

// A value of the wrong kind assigned by name to `field` of a fresh object of `classKey` that
// holds `before`: the assignment raises `message` and the field keeps `before`.
struct WrongKindCase {
    std::string classKey;
    std::string field;
    Core::Any before;
    Core::Any value;
    std::string message;
};

inline void checkWrongKind(const Core::Registry& registry, const WrongKindCase& test)
{
    SCOPED_TRACE(test.classKey + " " + test.field);
    const auto object = make(registry, test.classKey);
    object->setDynamic(test.field, Core::Any(test.before));
    EXPECT_EQ(raisedBy([&] { object->setDynamic(test.field, Core::Any(test.value)); }),
              test.message);
    EXPECT_EQ(object->getDynamic(test.field), test.before);
}

} // namespace velmora::Testing
