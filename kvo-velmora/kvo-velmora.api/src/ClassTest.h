#pragma once

// Class tests of model objects, remembered for the class met last. A dynamic_cast that fails
// walks the whole graph of a deep model class comparing type names; the mapping asks the same
// question of the objects of one class in runs (the direction models of like joints, the
// holders of their connectors), so one remembered answer per question serves nearly every call.

#include "velmora/Object.h"

#include <memory>
#include <type_traits>
#include <typeinfo>

namespace kvovelmora {

// The object as a T, or null when it is none (or null).
template <typename T>
const T* modelAs(const velmora::Core::Object* object)
{
    static_assert(std::is_base_of_v<velmora::Core::Object, T>);
    if (!object) {
        return nullptr;
    }
    thread_local const std::type_info* lastClass = nullptr;
    thread_local bool lastIsT = false;
    const std::type_info& objectClass = typeid(*object);
    if (&objectClass != lastClass) {
        lastIsT = dynamic_cast<const T*>(object) != nullptr;
        lastClass = &objectClass;
    }
    return lastIsT ? static_cast<const T*>(object) : nullptr;
}

// The same, sharing the object's ownership.
template <typename T, typename From>
std::shared_ptr<T> modelPointerAs(const std::shared_ptr<From>& object)
{
    if (modelAs<T>(object.get())) {
        return std::static_pointer_cast<T>(object);
    }
    return nullptr;
}

} // namespace kvovelmora
