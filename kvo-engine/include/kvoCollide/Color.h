#pragma once

namespace kvoCollide {

// A colour: red, green, blue and alpha, each in [0, 1]; white and opaque unless set.
struct Color {
    double r = 1.0;
    double g = 1.0;
    double b = 1.0;
    double a = 1.0;
    bool operator==(const Color&) const = default;
};

} // namespace kvoCollide
