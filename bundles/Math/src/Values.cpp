#include "velmora/Math/Values.h"

#include <cmath>

namespace velmora::Math::Values {

double norm(const Quaternion& q)
{
    return std::sqrt(((q.x * q.x + q.y * q.y) + q.z * q.z) + q.w * q.w);
}

Quaternion normalised(const Quaternion& q)
{
    const double n = norm(q);
    if (n > 0.0) {
        const double s = 1.0 / n;
        return {q.x * s, q.y * s, q.z * s, q.w * s};
    }
    return q;
}

Matrix4 affineMatrix(const Vector3& t, const Quaternion& rotation)
{
    const Quaternion n = normalised(rotation);
    const double x2 = n.x + n.x;
    const double y2 = n.y + n.y;
    const double z2 = n.z + n.z;
    const double xx = n.x * x2;
    const double xy = n.x * y2;
    const double xz = n.x * z2;
    const double yy = n.y * y2;
    const double yz = n.y * z2;
    const double zz = n.z * z2;
    const double wx = n.w * x2;
    const double wy = n.w * y2;
    const double wz = n.w * z2;
    // Row by row, four elements each.
    return {1.0 - (zz + yy),
            xy - wz,
            wy + xz,
            t.x,
            wz + xy,
            1.0 - (zz + xx),
            yz - wx,
            t.y,
            xz - wy,
            wx + yz,
            1.0 - (yy + xx),
            t.z,
            0.0,
            0.0,
            0.0,
            1.0};
}

Matrix4 affineMatrix(const Placement& placement)
{
    return affineMatrix(placement.position, placement.rotation);
}

Quaternion affineRotation(const Matrix4& m)
{
    const std::array<double, 4> t = {((m[0] + 1.0) + m[5]) + m[10], ((m[0] + 1.0) - m[5]) - m[10],
                                     ((1.0 - m[0]) + m[5]) - m[10], ((1.0 - m[0]) - m[5]) + m[10]};
    std::size_t largest = 0;
    for (std::size_t i = 1; i < t.size(); ++i) {
        if (t[i] > t[largest]) {
            largest = i;
        }
    }
    std::array<double, 4> xyzw{};
    switch (largest) {
    case 0:
        xyzw = {m[9] - m[6], m[2] - m[8], m[4] - m[1], t[0]};
        break;
    case 1:
        xyzw = {t[1], m[1] + m[4], m[2] + m[8], m[9] - m[6]};
        break;
    case 2:
        xyzw = {m[1] + m[4], t[2], m[6] + m[9], m[2] - m[8]};
        break;
    default:
        xyzw = {m[2] + m[8], m[6] + m[9], t[3], m[4] - m[1]};
        break;
    }
    double s = std::sqrt(0.25 / t[largest]);
    if (xyzw[3] < 0.0) {
        s = -s;
    }
    return {s * xyzw[0], s * xyzw[1], s * xyzw[2], s * xyzw[3]};
}

Vector3 affineTranslation(const Matrix4& m)
{
    return {m[3], m[7], m[11]};
}

Vector3 apply(const Matrix4& m, const Vector3& v, bool point)
{
    const auto row = [&](std::size_t i) {
        const double rotated = (m[i * 4] * v.x + m[i * 4 + 1] * v.y) + m[i * 4 + 2] * v.z;
        return point ? m[i * 4 + 3] + rotated : rotated;
    };
    return {row(0), row(1), row(2)};
}

Placement compose(const Placement& a, const Placement& b)
{
    const Matrix4 m = product<4>(affineMatrix(a), affineMatrix(b));
    return {affineTranslation(m), affineRotation(m)};
}

} // namespace velmora::Math::Values
