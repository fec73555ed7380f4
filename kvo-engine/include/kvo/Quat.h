#pragma once

#include "kvo/Vec3.h"

namespace kvo {

// A rotation quaternion (x, y, z, w). The product a * b rotates by b first, then by a.
struct Quat {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;

    Quat() = default;
    Quat(double x_, double y_, double z_, double w_)
        : x(x_)
        , y(y_)
        , z(z_)
        , w(w_)
    {}

    // The rotation by angle (radians) about axis; a zero axis gives the identity.
    static Quat fromAxisAngle(const Vec3& axis, double angle);

    // The unit quaternion of the same rotation with w >= 0 and no negative zeros; a zero or
    // non-finite quaternion gives the identity.
    Quat normalized() const;
    Quat operator*(const Quat& o) const;
    bool operator==(const Quat&) const = default;
};

} // namespace kvo
