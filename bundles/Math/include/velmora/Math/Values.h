#pragma once

// The Math kernels on plain values, for native code that computes with transforms without making
// model objects. The kernels of the model classes compute through these, so both give the same
// bits: every sum is taken in the order written, products add their terms from k = 0 up.

#include <array>
#include <cstddef>

namespace velmora::Math::Values {

struct Vector3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// (x, y, z) the vector part, w the scalar part.
struct Quaternion {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;
};

// A 4x4 matrix, element (i, j) at i * 4 + j; as a transform the rotation fills the upper-left
// 3x3 block and the translation the last column.
using Matrix4 = std::array<double, 16>;

// A position and a rotation: p maps to R·p + position, with R the matrix of the normalised
// rotation.
struct Placement {
    Vector3 position;
    Quaternion rotation;
};

// Element (i, j) of a·b adds the terms a(i, k)·b(k, j) from k = 0 up.
template <std::size_t N>
std::array<double, N * N> product(const std::array<double, N * N>& a,
                                  const std::array<double, N * N>& b)
{
    std::array<double, N * N> e{};
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = 0; j < N; ++j) {
            double sum = a[i * N] * b[j];
            for (std::size_t k = 1; k < N; ++k) {
                sum = sum + a[i * N + k] * b[k * N + j];
            }
            e[i * N + j] = sum;
        }
    }
    return e;
}

// (a.x·b.x + a.y·b.y) + a.z·b.z.
double dot(const Vector3& a, const Vector3& b);
// The square root of the vector's dot product with itself.
double length(const Vector3& v);
Vector3 cross(const Vector3& a, const Vector3& b);
Vector3 difference(const Vector3& a, const Vector3& b);
Vector3 scaled(const Vector3& v, double s);
// v times the reciprocal of its length; a zero length leaves v as it is.
Vector3 normal(const Vector3& v);
// The unit vector of v crossed with the basis axis of v's smallest component (on a tie z over
// x and y, y over x).
Vector3 orthogonalUnitVector(const Vector3& v);
// The angle in [-pi, pi] from a to b, negative when their cross product points against the
// reference axis; 0 when a or b is shorter than the square root of the machine epsilon.
double angleBetweenVectors(const Vector3& a, const Vector3& b, const Vector3& reference);

// The Hamilton product q·r: r first, then q.
Quaternion product(const Quaternion& q, const Quaternion& r);
// The rotation by `angle` about `axis`; an axis shorter than the machine epsilon gives the
// identity.
Quaternion angleAxis(double angle, const Vector3& axis);
// The shortest-arc rotation taking `from` onto `to`. Parallel vectors (or a zero vector) give
// the identity when they point the same way, else the half turn about the orthogonal unit
// vector of `from`.
Quaternion fromTo(const Vector3& from, const Vector3& to);
// q (v, 0) conj(q) without normalising q first: a quaternion of norm m also scales by m^2.
Vector3 rotate(const Quaternion& q, const Vector3& v);
// The norm of the quaternion.
double norm(const Quaternion& q);
// The unit quaternion; when the norm is 0 or NaN, q itself.
Quaternion normalised(const Quaternion& q);
// The affine matrix of a translation and the normalised rotation; a zero quaternion gives the
// identity block.
Matrix4 affineMatrix(const Vector3& translation, const Quaternion& rotation);
Matrix4 affineMatrix(const Placement& placement);
// The quaternion of the upper-left block, from the largest of 4w^2, 4x^2, 4y^2, 4z^2 (the
// first on a tie); its w is never negative. The block is used as it is.
Quaternion affineRotation(const Matrix4& m);
Vector3 affineTranslation(const Matrix4& m);
// The upper-left block times v; for a point the last column is added last.
Vector3 apply(const Matrix4& m, const Vector3& v, bool point);
// b first, then a, through the product of their affine matrices.
Placement compose(const Placement& a, const Placement& b);

} // namespace velmora::Math::Values
