/*
 * Builds 3x3 matrices, with the identity as the default, and the symmetric form used for inertia
 * tensors.
 */
#include "kvo/Matrix3x3.h"
#include "kvo/SPDMatrix3x3.h"

#include <algorithm>
#include <cmath>

namespace kvo {

Matrix3x3::Matrix3x3()
    : m_e{1, 0, 0, 0, 1, 0, 0, 0, 1}
{}

Matrix3x3::Matrix3x3(double e00, double e01, double e02, double e10, double e11, double e12,
                     double e20, double e21, double e22)
    : m_e{e00, e01, e02, e10, e11, e12, e20, e21, e22}
{}

Matrix3x3 Matrix3x3::diagonal(double a, double b, double c)
{
    return {a, 0, 0, 0, b, 0, 0, 0, c};
}

// Treats v as a row vector on the left of the matrix, so each result component is v dotted with a
// column; for a rotation this is the inverse of multiplying a column vector.
Vec3 Matrix3x3::preMult(const Vec3& v) const
{
    const auto& m = *this;
    return {v.x * m(0, 0) + v.y * m(1, 0) + v.z * m(2, 0),
            v.x * m(0, 1) + v.y * m(1, 1) + v.z * m(2, 1),
            v.x * m(0, 2) + v.y * m(1, 2) + v.z * m(2, 2)};
}

bool Matrix3x3::isFinite() const
{
    return std::all_of(m_e.begin(), m_e.end(), [](double e) { return std::isfinite(e); });
}

// The upper triangle wins: element (2, 0) is overwritten with (0, 2), so an asymmetric input comes
// out symmetric.
SPDMatrix3x3::SPDMatrix3x3(const Matrix3x3& matrix)
    : m_matrix(matrix)
{
    for (int row = 1; row < 3; ++row) {
        for (int column = 0; column < row; ++column) {
            m_matrix(row, column) = matrix(column, row);
        }
    }
}

} // namespace kvo
