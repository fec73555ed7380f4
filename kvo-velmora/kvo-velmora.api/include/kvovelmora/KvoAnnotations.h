#pragma once

// Engine settings read from the `kvo_` annotations of model objects.

#include "velmora/Object.h"

#include <optional>
#include <string>

namespace kvovelmora {

// The value of the object's one `key` annotation when it is a number a double can hold; none
// for no annotation, several, another kind of value or a number out of range.
std::optional<double> singleNumberAnnotation(const velmora::Core::Object& object,
                                             const std::string& key);

} // namespace kvovelmora
