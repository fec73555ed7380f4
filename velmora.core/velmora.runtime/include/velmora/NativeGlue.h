#pragma once

// Helpers of the generated glue between the registry's calling convention (values as Any) and
// the typed native implementations of a bundle.

#include "velmora/GeneratedClass.h"

#include <cstddef>
#include <vector>

namespace velmora::Core {

// Raises std::runtime_error "<key> expects <expected> arguments, got <given>" unless the
// arguments are exactly as many as the declaration lists.
void checkArgumentCount(const std::vector<Any>& arguments, std::size_t expected, const char* key);

// Raises std::runtime_error "<key> expects at least <expected> arguments, got <given>" when fewer
// arguments are given than the declaration lists; further ones are the native's to ignore.
void checkMinimumArgumentCount(const std::vector<Any>& arguments, std::size_t expected,
                               const char* key);

// Raises std::runtime_error "<key> called on an object of another class".
[[noreturn]] void throwWrongReceiver(const char* key);

// The object a method is called on, as the method's class; raises when it is not one.
template <typename Class>
Class& methodReceiver(Object* self, const char* key)
{
    auto* receiver = dynamic_cast<Class*>(self);
    if (receiver == nullptr) {
        throwWrongReceiver(key);
    }
    return *receiver;
}

} // namespace velmora::Core
