#pragma once

#include "kvo/Vec3.h"

#include <array>

namespace kvo {

// A 3 × 3 matrix for row vectors: v' = v · M.
class Matrix3x3 {
public:
    // The identity.
    Matrix3x3();
    Matrix3x3(double e00, double e01, double e02, double e10, double e11, double e12, double e20,
              double e21, double e22);
    static Matrix3x3 diagonal(double a, double b, double c);

    double operator()(int row, int column) const { return m_e[row * 3 + column]; }
    double& operator()(int row, int column) { return m_e[row * 3 + column]; }
    // v · M.
    Vec3 preMult(const Vec3& v) const;
    bool isFinite() const;
    bool operator==(const Matrix3x3&) const = default;

private:
    std::array<double, 9> m_e;
};

} // namespace kvo
