#pragma once

#include "kvo/Vec3.h"
#include "kvoVehicle/TrackNode.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kvovelmora {

// How one dimension of a belt's box links varies along the belt.
struct LinkVariation {
    // The amplitude added on every link whose index is a multiple of the period.
    struct Pulse {
        double amplitude = 0.0;
        std::int64_t period = 0;
    };
    // The amplitude times sin(π s / period) added, s the distance along the belt to the middle
    // of the link.
    struct Sinusoid {
        double amplitude = 0.0;
        double period = 0.0;
    };
    std::optional<Pulse> pulse;
    std::optional<Sinusoid> sinusoid;
};

// The box links of a belt: their height and width before variation.
struct LinkBoxes {
    double height = 0.0;
    double width = 0.0;
    LinkVariation heightVariation;
    LinkVariation widthVariation;
};

// The box of one track node: its size (height, width, node length) and its position in the
// node's frame, shifted along the first axis by half its extra height against it, so that the
// side of every link at +x stays where that of a link without variation is.
struct LinkBox {
    kvo::Vec3 size;
    kvo::Vec3 position;
};

// A dimension of the link of `index` and `length`. A pulse of a period of 0 or below, and a
// sinusoid of a period of 0, add nothing.
double variedLinkDimension(double dimension, const LinkVariation& variation, std::size_t index,
                           double length);

LinkBox linkBoxOf(const LinkBoxes& links, const kvoVehicle::TrackNode& node);

} // namespace kvovelmora
