#pragma once

// The vector and matrix arithmetic of the solids' integrals: dot and cross products, outer
// products and the parallel-axis terms, on the engine's plain vectors and matrices.

#include "kvo/Matrix3x3.h"
#include "kvo/Vec3.h"

namespace kvoCollide::internal {

inline double dot(const kvo::Vec3& a, const kvo::Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline kvo::Vec3 cross(const kvo::Vec3& a, const kvo::Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline kvo::Matrix3x3 zeroMatrix()
{
    return kvo::Matrix3x3::diagonal(0.0, 0.0, 0.0);
}

inline kvo::Matrix3x3 sum(const kvo::Matrix3x3& a, const kvo::Matrix3x3& b, double scale = 1.0)
{
    kvo::Matrix3x3 result;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            result(row, column) = a(row, column) + scale * b(row, column);
        }
    }
    return result;
}

inline kvo::Matrix3x3 scaled(const kvo::Matrix3x3& m, double scale)
{
    return sum(zeroMatrix(), m, scale);
}

// a · bᵀ.
inline kvo::Matrix3x3 outer(const kvo::Vec3& a, const kvo::Vec3& b)
{
    return {a.x * b.x, a.x * b.y, a.x * b.z, a.y * b.x, a.y * b.y,
            a.y * b.z, a.z * b.x, a.z * b.y, a.z * b.z};
}

// The inertia tensor of a unit point mass at offset d from the axes' origin:
// |d|² E − d · dᵀ (the parallel-axis term).
inline kvo::Matrix3x3 pointInertia(const kvo::Vec3& d)
{
    return sum(kvo::Matrix3x3::diagonal(dot(d, d), dot(d, d), dot(d, d)), outer(d, d), -1.0);
}

// Rᵀ · M · R: a tensor given in the axes of a frame whose rotation matrix (for row vectors,
// v_parent = v_frame · R) is R, in the parent's axes. With the transpose of R, the way back.
inline kvo::Matrix3x3 rotated(const kvo::Matrix3x3& m, const kvo::Matrix3x3& r)
{
    kvo::Matrix3x3 result = zeroMatrix();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            double value = 0.0;
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) {
                    value += r(i, row) * m(i, j) * r(j, column);
                }
            }
            result(row, column) = value;
        }
    }
    return result;
}

inline kvo::Matrix3x3 transposed(const kvo::Matrix3x3& m)
{
    return {m(0, 0), m(1, 0), m(2, 0), m(0, 1), m(1, 1), m(2, 1), m(0, 2), m(1, 2), m(2, 2)};
}

} // namespace kvoCollide::internal
