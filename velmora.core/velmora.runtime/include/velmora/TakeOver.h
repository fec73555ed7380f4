#pragma once

// The tested cast of bundle code that takes a shared reference over to a derived class.

#include <memory>
#include <utility>

namespace velmora::Core {

// When `from` holds an object of class T (or of a class derived from it), the result takes the
// reference over and `from` is left empty. Otherwise the result is empty and `from` keeps its
// object. No count changes hands on either path.
template <typename T, typename From>
std::shared_ptr<T> takeOver(std::shared_ptr<From>& from)
{
    auto* object = dynamic_cast<T*>(from.get());
    if (object == nullptr) {
        return {};
    }
    return std::shared_ptr<T>(std::move(from), object);
}

} // namespace velmora::Core
