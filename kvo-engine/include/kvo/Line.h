#pragma once

#include "kvo/Vec3.h"

namespace kvo {

// A line segment from p1 to p2.
struct Line {
    Vec3 p1;
    Vec3 p2;

    Line() = default;
    Line(const Vec3& p1_, const Vec3& p2_)
        : p1(p1_)
        , p2(p2_)
    {}

    bool operator==(const Line&) const = default;
};

} // namespace kvo
