#pragma once

#include "kvo/Quat.h"

#include <array>
#include <cstddef>

namespace kvo {

// The orders of three Euler angles. A value packs, from bit 0 up: the frame (0 static axes,
// 1 rotating axes), whether the first axis repeats as the last, the parity of the axis order
// (0 even, 1 odd) and, in bits 3 and 4, the inner axis (0 x, 1 y, 2 z). The names give the axes
// in the order their angles are stored, then s for static, r for rotating axes.
struct EulerConvention {
    enum Convention {
        XYZs = 0,
        ZYXr = 1,
        XYXs = 2,
        XYXr = 3,
        XZYs = 4,
        YZXr = 5,
        XZXs = 6,
        XZXr = 7,
        YZXs = 8,
        XZYr = 9,
        YZYs = 10,
        YZYr = 11,
        YXZs = 12,
        ZXYr = 13,
        YXYs = 14,
        YXYr = 15,
        ZXYs = 16,
        YXZr = 17,
        ZXZs = 18,
        ZXZr = 19,
        ZYXs = 20,
        XYZr = 21,
        ZYZs = 22,
        ZYZr = 23,
    };
};

// The three Euler angles (radians) of a rotation in a convention: rotating by the first angle
// about the first axis, then the second and third, gives the rotation back. The middle angle
// lies within [-pi/2, pi/2] for orders without repetition and [0, pi] with it, the others
// within [-pi, pi]; where the middle angle makes the outer axes meet (gimbal lock) the last
// angle is 0. A zero or non-finite quaternion is the identity.
class EulerAngles {
public:
    EulerAngles(const Quat& rotation, EulerConvention::Convention convention);

    double operator[](std::size_t index) const { return m_angles[index]; }
    EulerConvention::Convention getConvention() const { return m_convention; }

private:
    std::array<double, 3> m_angles{};
    EulerConvention::Convention m_convention;
};

} // namespace kvo
