/*
 * Rigid transforms for row vectors: the upper left 3x3 block holds the rotation and the bottom row
 * the translation, so in a product the left matrix is applied first. The constructors start from
 * the identity and the setters touch only their own block, which keeps the last column at 0, 0, 0,
 * 1. Reading the rotation back and inverting both rely on the block being a pure rotation.
 */
#include "kvo/AffineMatrix4x4.h"

#include <cmath>

namespace kvo {

AffineMatrix4x4::AffineMatrix4x4()
    : m_e{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}
{}

AffineMatrix4x4::AffineMatrix4x4(const Quat& rotation, const Vec3& translation)
    : AffineMatrix4x4()
{
    setRotate(rotation);
    setTranslate(translation);
}

void AffineMatrix4x4::setRotate(const Quat& rotation)
{
    // The formulas below hold for a unit quaternion only. A quarter turn about z has z = w = √½,
    // so zz = wz = 0.5 and the first row becomes (0, 1, 0): the x axis turns to y.
    const Quat q = rotation.normalized();
    const double xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const double xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const double wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    // The transpose of the column-vector rotation matrix: rows are the rotated unit axes.
    auto& m = *this;
    m(0, 0) = 1 - 2 * (yy + zz);
    m(0, 1) = 2 * (xy + wz);
    m(0, 2) = 2 * (xz - wy);
    m(1, 0) = 2 * (xy - wz);
    m(1, 1) = 1 - 2 * (xx + zz);
    m(1, 2) = 2 * (yz + wx);
    m(2, 0) = 2 * (xz + wy);
    m(2, 1) = 2 * (yz - wx);
    m(2, 2) = 1 - 2 * (xx + yy);
}

void AffineMatrix4x4::setTranslate(const Vec3& translation)
{
    (*this)(3, 0) = translation.x;
    (*this)(3, 1) = translation.y;
    (*this)(3, 2) = translation.z;
}

Vec3 AffineMatrix4x4::getTranslate() const
{
    return {(*this)(3, 0), (*this)(3, 1), (*this)(3, 2)};
}

Quat AffineMatrix4x4::getRotate() const
{
    // r(i, j) is the column-vector rotation matrix, the transpose of the stored block.
    const auto r = [this](int i, int j) { return (*this)(j, i); };
    const double trace = r(0, 0) + r(1, 1) + r(2, 2);
    Quat q;
    // Each branch divides by s, four times one component of the quaternion, and the choice keeps
    // that component well away from zero. A half turn about x has the diagonal 1, -1, -1 and trace
    // -1, so w is 0 and the first branch would divide by zero; the second gets s = 4 and x = 1.
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        q = {(r(2, 1) - r(1, 2)) / s, (r(0, 2) - r(2, 0)) / s, (r(1, 0) - r(0, 1)) / s, s / 4.0};
    } else if (r(0, 0) > r(1, 1) && r(0, 0) > r(2, 2)) {
        const double s = std::sqrt(1.0 + r(0, 0) - r(1, 1) - r(2, 2)) * 2.0;
        q = {s / 4.0, (r(0, 1) + r(1, 0)) / s, (r(0, 2) + r(2, 0)) / s, (r(2, 1) - r(1, 2)) / s};
    } else if (r(1, 1) > r(2, 2)) {
        const double s = std::sqrt(1.0 + r(1, 1) - r(0, 0) - r(2, 2)) * 2.0;
        q = {(r(0, 1) + r(1, 0)) / s, s / 4.0, (r(1, 2) + r(2, 1)) / s, (r(0, 2) - r(2, 0)) / s};
    } else {
        const double s = std::sqrt(1.0 + r(2, 2) - r(0, 0) - r(1, 1)) * 2.0;
        q = {(r(0, 2) + r(2, 0)) / s, (r(1, 2) + r(2, 1)) / s, s / 4.0, (r(1, 0) - r(0, 1)) / s};
    }
    return q.normalized();
}

Matrix3x3 AffineMatrix4x4::getRotationMatrix() const
{
    const auto& m = *this;
    return {m(0, 0), m(0, 1), m(0, 2), m(1, 0), m(1, 1), m(1, 2), m(2, 0), m(2, 1), m(2, 2)};
}

AffineMatrix4x4 AffineMatrix4x4::operator*(const AffineMatrix4x4& other) const
{
    AffineMatrix4x4 product;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += (*this)(i, k) * other(k, j);
            }
            product(i, j) = sum;
        }
    }
    return product;
}

Vec3 AffineMatrix4x4::transformVector(const Vec3& v) const
{
    return getRotationMatrix().preMult(v);
}

Vec3 AffineMatrix4x4::transformPoint(const Vec3& point) const
{
    return transformVector(point) + getTranslate();
}

AffineMatrix4x4 AffineMatrix4x4::inverse() const
{
    AffineMatrix4x4 result;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            result(i, j) = (*this)(j, i);
        }
    }
    // The rotation must be filled in first, as the translation is turned by it before it is
    // negated. For a quarter turn about z with translation (1, 0, 0), the inverse has translation
    // (0, 1, 0).
    result.setTranslate(result.transformVector(getTranslate()) * -1.0);
    return result;
}

} // namespace kvo
