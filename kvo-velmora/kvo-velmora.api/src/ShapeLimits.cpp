/*
 * Finds the first fault in a shape's sizes or volume and turns such a fault into its error text.
 */
#include "kvovelmora/ShapeLimits.h"

#include "PhysicalRange.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

namespace kvovelmora {

std::optional<ShapeFault> findShapeFault(std::initializer_list<ShapeSize> sizes,
                                         const kvoCollide::Shape& shape)
{
    // Sizes are checked in list order and before the volume, so a bad size is reported by name.
    // NaN fails either comparison; infinity passes it and is caught by isfinite. A size of 0.0
    // passes only with zeroAllowed.
    for (const auto& size : sizes) {
        const bool least = size.zeroAllowed ? size.value >= 0.0 : size.value > 0.0;
        if (!least || !std::isfinite(size.value)) {
            return ShapeFault{velmora::kvoerror::ShapeSizeNotPositive, size.name, size.value};
        }
    }
    if (const double volume = shape.getVolume(); !isWithinPhysicalRange(volume)) {
        return ShapeFault{velmora::kvoerror::ShapeVolumeOutOfRange, nullptr, volume};
    }
    return std::nullopt;
}

std::string shapeFaultText(const ShapeFault& fault, const std::string& valueText)
{
    const auto* entry = velmora::findErrorCodeText(velmora::kvoerror::codeTexts(), fault.code);
    if (entry == nullptr || entry->withParameter == nullptr) {
        throw std::logic_error("a shape fault of a code without a text");
    }
    // The format string comes from the table at run time, so it cannot be checked when compiling.
    return fmt::format(fmt::runtime(entry->withParameter), valueText);
}

} // namespace kvovelmora
