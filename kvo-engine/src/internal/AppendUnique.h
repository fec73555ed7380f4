#pragma once

#include "kvo/ref_ptr.h"

#include <algorithm>
#include <vector>

namespace kvo::internal {

// Appends an object the list does not hold yet; false (nothing changed) for null or one
// already held. For the short ordered lists of the engine objects.
template <typename T>
bool appendUnique(std::vector<ref_ptr<T>>& list, T* item)
{
    if (!item || std::find(list.begin(), list.end(), item) != list.end()) {
        return false;
    }
    list.emplace_back(item);
    return true;
}

} // namespace kvo::internal
