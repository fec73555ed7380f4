#pragma once

#include "kvo/Matrix3x3.h"
#include "kvo/Quat.h"
#include "kvo/Vec3.h"

#include <array>

namespace kvo {

// A rigid transform for row vectors: v' = v · M, the rotation in the upper 3 × 3 block and the
// translation in the fourth row. In A * B, A applies first.
class AffineMatrix4x4 {
public:
    // The identity.
    AffineMatrix4x4();
    AffineMatrix4x4(const Quat& rotation, const Vec3& translation);

    double operator()(int row, int column) const { return m_e[row * 4 + column]; }
    double& operator()(int row, int column) { return m_e[row * 4 + column]; }

    // Sets the rotation block from the quaternion (normalised first); the translation stays.
    void setRotate(const Quat& rotation);
    void setTranslate(const Vec3& translation);
    Quat getRotate() const;
    Vec3 getTranslate() const;
    Matrix3x3 getRotationMatrix() const;

    AffineMatrix4x4 operator*(const AffineMatrix4x4& other) const;
    // v · M for a point (with the translation) and for a direction (without).
    Vec3 transformPoint(const Vec3& point) const;
    Vec3 transformVector(const Vec3& vector) const;
    // The inverse of a rigid transform.
    AffineMatrix4x4 inverse() const;
    bool operator==(const AffineMatrix4x4&) const = default;

private:
    std::array<double, 16> m_e;
};

} // namespace kvo
