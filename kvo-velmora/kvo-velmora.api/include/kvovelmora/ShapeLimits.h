#pragma once

// The collision shapes the engine can build and compute with: every size (half extent, radius,
// height) positive and finite, a capsule's height zero too, and the volume within the physical
// range of masses and volumes. The mapper reports a model's shape beyond them as an error at the
// shape; the engine's Python shape makers refuse one with the same text.

#include "kvovelmora/KvoVelmoraErrors.h"

#include "kvoCollide/Shape.h"

#include <initializer_list>
#include <optional>
#include <string>

namespace kvovelmora {

// A size of a shape as the model names it ("size.x", "radius"), with its value; `zeroAllowed`
// for a capsule's height, whose shape is then a sphere.
struct ShapeSize {
    const char* name;
    double value;
    bool zeroAllowed = false;
};

// What is wrong with a shape: ShapeSizeNotPositive with the name and value of the first size at
// fault, or ShapeVolumeOutOfRange with the volume (and no name).
struct ShapeFault {
    velmora::kvoerror::Code code;
    const char* size;
    double value;
};

// The fault of `shape`, made of `sizes`, that keeps the engine from taking it: its first size
// that is not positive and finite, else a volume beyond the physical range; nothing when there
// is none.
std::optional<ShapeFault> findShapeFault(std::initializer_list<ShapeSize> sizes,
                                         const kvoCollide::Shape& shape);

// The fault's error text with `valueText` naming the value at fault: "Shape size <valueText>
// must be a positive, finite number", "Shape volume <valueText> must lie from 1e-150 to 1e150
// cubic metres".
std::string shapeFaultText(const ShapeFault& fault, const std::string& valueText);

} // namespace kvovelmora
