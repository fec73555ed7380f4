/*
 * Computes the box of each track link from base dimensions and optional variations along the
 * track.
 */
#include "kvovelmora/TrackLinks.h"

#include <cmath>
#include <numbers>

namespace kvovelmora {

double variedLinkDimension(double dimension, const LinkVariation& variation, std::size_t index,
                           double length)
{
    // The test for a positive period comes first, as it keeps the modulo from dividing by zero.
    // Period 3 changes links 0, 3 and 6.
    if (variation.pulse && variation.pulse->period > 0 &&
        index % static_cast<std::uint64_t>(variation.pulse->period) == 0) {
        dimension += variation.pulse->amplitude;
    }
    if (variation.sinusoid && variation.sinusoid->period != 0.0) {
        // Taken at the link's middle: index 2 and length 0.2 give 0.5, and with period 1.0 the
        // sine of pi/2 adds the full amplitude.
        const double along = length * (static_cast<double>(index) + 0.5);
        dimension += variation.sinusoid->amplitude *
                     std::sin(std::numbers::pi * along / variation.sinusoid->period);
    }
    return dimension;
}

LinkBox linkBoxOf(const LinkBoxes& links, const kvoVehicle::TrackNode& node)
{
    const double height =
        variedLinkDimension(links.height, links.heightVariation, node.getIndex(), node.getLength());
    const double width =
        variedLinkDimension(links.width, links.widthVariation, node.getIndex(), node.getLength());
    // The shift by half the extra height keeps the +x face in place: height 0.06 over a base of
    // 0.04 shifts by -0.01, and -0.01 + 0.03 is still 0.02.
    return {kvo::Vec3(height, width, node.getLength()),
            kvo::Vec3(-(height - links.height) / 2.0, 0.0, node.getHalfExtents().z)};
}

} // namespace kvovelmora
