#pragma once

#include "kvo/Matrix3x3.h"

namespace kvo {

// A symmetric 3 × 3 matrix (an inertia tensor): built from any matrix, it keeps the upper
// triangle and mirrors it into the lower one.
class SPDMatrix3x3 {
public:
    SPDMatrix3x3() = default;
    explicit SPDMatrix3x3(const Matrix3x3& matrix);

    double operator()(int row, int column) const { return m_matrix(row, column); }
    const Matrix3x3& getMatrix() const { return m_matrix; }
    bool operator==(const SPDMatrix3x3&) const = default;

private:
    Matrix3x3 m_matrix;
};

} // namespace kvo
