/*
 * Narrows what an object holds to the instances of one class T by dynamic cast. The three queries
 * differ in their source: the named entries, the direct object fields, or everything reachable
 * from the object. Each returns owning pointers in the order its source lists them.
 */
#pragma once

// The typed queries of velmora::Core::Object. Included by Object.h.

#include "velmora/Object.h"

#include <unordered_set>

namespace velmora::Core {

template <typename T>
std::vector<std::pair<std::string, std::shared_ptr<T>>> Object::findEntriesOfType() const
{
    std::vector<std::pair<std::string, Any>> entries;
    extractEntriesTo(entries);
    std::vector<std::pair<std::string, std::shared_ptr<T>>> found;
    for (auto& [name, value] : entries) {
        if (!value.isObject()) {
            continue;
        }
        // The cast gives an empty pointer for an object of another class, and for an empty input
        // too, so neither gets an entry.
        if (auto object = std::dynamic_pointer_cast<T>(value.asObject())) {
            found.emplace_back(std::move(name), std::move(object));
        }
    }
    return found;
}

template <typename T>
std::vector<std::shared_ptr<T>> Object::findObjectFieldsOfType() const
{
    std::vector<std::shared_ptr<Object>> fields;
    extractObjectFieldsTo(fields);
    std::vector<std::shared_ptr<T>> found;
    // Two fields may hold the same object: the first keeps its place and later ones are dropped.
    // Raw pointers serve as keys because `fields` keeps the objects alive meanwhile.
    std::unordered_set<const T*> seen;
    for (const auto& field : fields) {
        auto object = std::dynamic_pointer_cast<T>(field);
        if (object && seen.insert(object.get()).second) {
            found.push_back(std::move(object));
        }
    }
    return found;
}

template <typename T>
std::vector<std::shared_ptr<T>> Object::findNestedObjectsOfType() const
{
    std::vector<std::shared_ptr<T>> found;
    for (const auto& candidate : reachableObjectsInOrder()) {
        // A cycle leads back to this object, which is never part of the result.
        if (candidate.get() == this) {
            continue;
        }
        if (auto object = std::dynamic_pointer_cast<T>(candidate)) {
            found.push_back(std::move(object));
        }
    }
    return found;
}

} // namespace velmora::Core
