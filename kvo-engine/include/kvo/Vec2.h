/*
 * A pair of doubles, zero by default, compared exactly component by component.
 */
#pragma once

namespace kvo {

struct Vec2 {
    double x = 0.0;
    double y = 0.0;

    Vec2() = default;
    Vec2(double x_, double y_)
        : x(x_)
        , y(y_)
    {}

    bool operator==(const Vec2&) const = default;
};

} // namespace kvo
