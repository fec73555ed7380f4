#pragma once

// Class tests of model objects, remembered for every class met. A dynamic_cast that fails walks
// the whole graph of a deep model class comparing type names. The mapping asks the same question
// of the objects of one class in runs (the direction models of like joints, the holders of their
// connectors), which the answer for the class met last serves without a look-up; the signal
// listeners ask it of the outputs and fields of a scene at every step, whose classes alternate,
// which the answers remembered per class serve.

#include "velmora/Object.h"

#include <absl/container/flat_hash_map.h>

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
        thread_local absl::flat_hash_map<const std::type_info*, bool> answers;
        const auto [answer, added] = answers.try_emplace(&objectClass, false);
        if (added) {
            answer->second = dynamic_cast<const T*>(object) != nullptr;
        }
        lastIsT = answer->second;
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
