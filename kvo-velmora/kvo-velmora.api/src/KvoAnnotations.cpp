/*
 * Reads an annotation as a number, giving none unless the key occurs exactly once and holds one.
 */
#include "kvovelmora/KvoAnnotations.h"

#include "velmora/Annotation.h"

#include <stdexcept>

namespace kvovelmora {

std::optional<double> singleNumberAnnotation(const velmora::Core::Object& object,
                                             const std::string& key)
{
    const auto annotations = object.findAnnotations(key);
    if (annotations.size() != 1 || !annotations.front()->isNumber()) {
        return std::nullopt;
    }
    // An out_of_range from asNumber counts as no value; other exceptions pass through.
    try {
        return annotations.front()->asNumber();
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

} // namespace kvovelmora
