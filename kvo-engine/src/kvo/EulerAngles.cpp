// Euler angles of a rotation matrix, by the classic decomposition over the packed order code:
// the rows and columns of the axes i, j, k the code names, read as in the conversion from
// angles that builds the matrix.

#include "kvo/EulerAngles.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace kvo {

EulerAngles::EulerAngles(const Quat& rotation, EulerConvention::Convention convention)
    : m_convention(convention)
{
    const int code = static_cast<int>(convention);
    const bool rotatingAxes = (code & 1) != 0;
    const bool repeats = ((code >> 1) & 1) != 0;
    const int parity = (code >> 2) & 1;
    constexpr int safe[4] = {0, 1, 2, 0};
    constexpr int next[4] = {1, 2, 0, 1};
    const int i = safe[(code >> 3) & 3];
    const int j = next[i + parity];
    const int k = next[i + 1 - parity];

    const Quat q = rotation.normalized();
    const double xx = 2 * q.x * q.x;
    const double yy = 2 * q.y * q.y;
    const double zz = 2 * q.z * q.z;
    const double xy = 2 * q.x * q.y;
    const double xz = 2 * q.x * q.z;
    const double yz = 2 * q.y * q.z;
    const double wx = 2 * q.w * q.x;
    const double wy = 2 * q.w * q.y;
    const double wz = 2 * q.w * q.z;
    const double m[3][3] = {{1 - (yy + zz), xy - wz, xz + wy},
                            {xy + wz, 1 - (xx + zz), yz - wx},
                            {xz - wy, yz + wx, 1 - (xx + yy)}};

    constexpr double locked = 16 * FLT_EPSILON;
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    if (repeats) {
        const double sy = std::hypot(m[i][j], m[i][k]);
        b = std::atan2(sy, m[i][i]);
        if (sy > locked) {
            a = std::atan2(m[i][j], m[i][k]);
            c = std::atan2(m[j][i], -m[k][i]);
        } else {
            a = std::atan2(-m[j][k], m[j][j]);
        }
    } else {
        const double cy = std::hypot(m[i][i], m[j][i]);
        b = std::atan2(-m[k][i], cy);
        if (cy > locked) {
            a = std::atan2(m[k][j], m[k][k]);
            c = std::atan2(m[j][i], m[i][i]);
        } else {
            a = std::atan2(-m[j][k], m[j][j]);
        }
    }
    if (parity == 1) {
        a = -a;
        b = -b;
        c = -c;
    }
    if (rotatingAxes) {
        std::swap(a, c);
    }
    m_angles = {a, b, c};
}

} // namespace kvo
