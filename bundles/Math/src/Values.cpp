/*
 * Computes on plain vectors, quaternions and row-major 4x4 matrices, returning new values and
 * keeping no state between calls. Degenerate input is answered with a fallback value instead of an
 * exception. Placements are chained by way of matrices: each becomes an affine matrix, the two are
 * multiplied, and translation and rotation are read back from the product. Sums are parenthesised
 * on purpose, since regrouping floating-point additions can change the last bits of a result.
 */
#include "velmora/Math/Values.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora::Math::Values {

namespace {

// About 2.2e-16. It serves below as an absolute limit on lengths, not as one relative to the size
// of the operands.
constexpr double epsilon = std::numeric_limits<double>::epsilon();

} // namespace

double dot(const Vector3& a, const Vector3& b)
{
    return (a.x * b.x + a.y * b.y) + a.z * b.z;
}

// The squares set the usable range: components near 1e155 overflow to an infinite length, and
// those near 1e-163 underflow to a length of 0.
double length(const Vector3& v)
{
    return std::sqrt(dot(v, v));
}

Vector3 cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vector3 difference(const Vector3& a, const Vector3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vector3 scaled(const Vector3& v, double s)
{
    return {v.x * s, v.y * s, v.z * s};
}

Vector3 normal(const Vector3& v)
{
    const double l = length(v);
    // Without this test a zero vector would be multiplied by infinity and become NaN.
    if (l == 0.0) {
        return v;
    }
    return scaled(v, 1.0 / l);
}

Vector3 orthogonalUnitVector(const Vector3& v)
{
    const double ax = std::abs(v.x);
    const double ay = std::abs(v.y);
    const double az = std::abs(v.z);
    // The axis of the smallest component is the one furthest from parallel to v, so the cross
    // product cannot vanish for a nonzero v of ordinary size. For (1, 0, 0) y and z tie, z is
    // kept, and the result is (0, -1, 0).
    Vector3 axis{0.0, 0.0, 1.0};
    if (ay > ax) {
        if (az > ax) {
            axis = {1.0, 0.0, 0.0};
        }
    } else if (az > ay) {
        axis = {0.0, 1.0, 0.0};
    }
    return normal(cross(v, axis));
}

double angleBetweenVectors(const Vector3& a, const Vector3& b, const Vector3& reference)
{
    const double tolerance = std::sqrt(epsilon);
    if (length(a) < tolerance || length(b) < tolerance) {
        return 0.0;
    }
    const Vector3 unitA = normal(a);
    const Vector3 unitB = normal(b);
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
    // return NaN.
    const double c = std::clamp(dot(unitA, unitB), -1.0, 1.0);
    const double theta = std::acos(c);
    // With a along x and b along y, a reference along z gives pi/2 and one along -z gives -pi/2. A
    // zero product keeps the positive angle, so exactly opposite vectors give pi.
    return dot(cross(unitA, unitB), reference) < 0.0 ? -theta : theta;
}

// Order matters: x times y gives z, y times x gives -z. Used with rotate, the product turns by r
// first and then by q.
Quaternion product(const Quaternion& q, const Quaternion& r)
{
    return {((q.x * r.w + q.w * r.x) + q.y * r.z) - q.z * r.y,
            ((q.w * r.y - q.x * r.z) + q.y * r.w) + q.z * r.x,
            ((q.x * r.y + q.w * r.z) - q.y * r.x) + q.z * r.w,
            ((q.w * r.w - q.x * r.x) - q.y * r.y) - q.z * r.z};
}

Quaternion angleAxis(double angle, const Vector3& axis)
{
    const double l = length(axis);
    if (l < epsilon) {
        return {};
    }
    const double r = 1.0 / l;
    const double h = angle * 0.5;
    const double s = std::sin(h);
    const double c = std::cos(h);
    // The axis need not be a unit vector, as r divides its length out: a turn by pi about (0, 0,
    // 2) gives (0, 0, 1) with w close to 0.
    return {(axis.x * s) * r, (axis.y * s) * r, (axis.z * s) * r, c};
}

Quaternion fromTo(const Vector3& from, const Vector3& to)
{
    const double la = length(from);
    const double lb = length(to);
    const Vector3 c = cross(from, to);
    // The cross product is too short here to supply a reliable axis, so the sign of the dot
    // product decides the case.
    if (length(c) < epsilon) {
        if (dot(from, to) > 0.0) {
            return {};
        }
        const Vector3 o = orthogonalUnitVector(from);
        return {o.x, o.y, o.z, 0.0};
    }
    const double d = std::fmin(1.0, std::fmax(-1.0, dot(from, to) / (lb * la)));
    // For (1, 0, 0) to (0, 2, 0) the axis is (0, 0, 2) and d is 0, giving a quarter turn about z:
    // (0, 0, 0.7071, 0.7071).
    return angleAxis(std::acos(d), c);
}

Vector3 rotate(const Quaternion& q, const Vector3& v)
{
    // t holds the product of q and (v, 0); the return multiplies it by the conjugate of q. The
    // scalar part of that is left out because it cancels to zero.
    const double tx = (q.y * v.z + q.w * v.x) - q.z * v.y;
    const double ty = (q.w * v.y + q.z * v.x) - q.x * v.z;
    const double tz = (q.w * v.z + q.x * v.y) - q.y * v.x;
    const double tw = (-q.x * v.x - q.y * v.y) - q.z * v.z;
    return {((tx * q.w - tw * q.x) - ty * q.z) + q.y * tz,
            ((ty * q.w - tw * q.y) - tz * q.x) + q.z * tx,
            ((tz * q.w - tw * q.z) - tx * q.y) + q.x * ty};
}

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
    // The doubled components supply the factor 2 in each matrix term. A quarter turn about z has
    // zz = wz = 1, so the block's rows are (0, -1, 0), (1, 0, 0) and (0, 0, 1).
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
    // The four entries add up to 4 whatever the block holds, so the largest is at least 1 up to
    // rounding and the later division stays well conditioned.
    const std::array<double, 4> t = {((m[0] + 1.0) + m[5]) + m[10], ((m[0] + 1.0) - m[5]) - m[10],
                                     ((1.0 - m[0]) + m[5]) - m[10], ((1.0 - m[0]) - m[5]) + m[10]};
    std::size_t largest = 0;
    for (std::size_t i = 1; i < t.size(); ++i) {
        if (t[i] > t[largest]) {
            largest = i;
        }
    }
    std::array<double, 4> xyzw{};
    // Each case holds the quaternion times four times its largest component, which s then divides
    // out. For a quarter turn about z, t[0] and t[3] are both 2, case 0 yields (0, 0, 2, 2), and s
    // = 0.3536 gives (0, 0, 0.7071, 0.7071).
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
    // q and -q are the same rotation; flipping the sign here settles on the one whose w is not
    // negative.
    if (xyzw[3] < 0.0) {
        s = -s;
    }
    return {s * xyzw[0], s * xyzw[1], s * xyzw[2], s * xyzw[3]};
}

Vector3 affineTranslation(const Matrix4& m)
{
    return {m[3], m[7], m[11]};
}

// A point takes the translation column as well, a direction only the 3x3 block. The last row is
// not read, so there is no perspective division.
Vector3 apply(const Matrix4& m, const Vector3& v, bool point)
{
    const auto row = [&](std::size_t i) {
        const double rotated = (m[i * 4] * v.x + m[i * 4 + 1] * v.y) + m[i * 4 + 2] * v.z;
        return point ? m[i * 4 + 3] + rotated : rotated;
    };
    return {row(0), row(1), row(2)};
}

// b is placed within a. If a sits at (1, 0, 0) with a quarter turn about z and b sits at (1, 0, 0)
// unrotated, the result is at (1, 1, 0).
Placement compose(const Placement& a, const Placement& b)
{
    const Matrix4 m = product<4>(affineMatrix(a), affineMatrix(b));
    return {affineTranslation(m), affineRotation(m)};
}

} // namespace velmora::Math::Values
