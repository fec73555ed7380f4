/*
 * Three doubles with value arithmetic: the operators return new vectors and leave their operands
 * unchanged.
 */
#pragma once

#include <cmath>

namespace kvo {

struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Vec3() = default;
    Vec3(double x_, double y_, double z_)
        : x(x_)
        , y(y_)
        , z(z_)
    {}

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
    // The squares can overflow before the root: a component of 1e200 gives infinity although
    // isFinite() holds.
    double length() const { return std::sqrt(x * x + y * y + z * z); }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
    // Exact, without tolerance; a vector with a NaN component is unequal even to itself.
    bool operator==(const Vec3&) const = default;
};

} // namespace kvo
