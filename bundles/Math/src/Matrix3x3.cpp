// Matrix3x3 kernels: eij lies in row i, column j; products add their terms from k = 0 up.

#include "MatrixElements.h"

#include "velmora/Math/Vec3.h"

namespace velmora::Math {

// Row-major order: eij goes to index i * 3 + j, so e12 is element 5. fromElements reads the same
// order, and the two must change together.
Elements3x3 elementsOf(const Matrix3x3& m)
{
    return {m.e00(), m.e01(), m.e02(), m.e10(), m.e11(), m.e12(), m.e20(), m.e21(), m.e22()};
}

std::shared_ptr<Matrix3x3> fromElements(const Elements3x3& e)
{
    return Matrix3x3::from_row_major(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8]);
}

// All nine arguments are plain doubles, so a swapped pair compiles without complaint; callers must
// pass them row by row.
std::shared_ptr<Matrix3x3> Matrix3x3::from_row_major(double e00, double e01, double e02, double e10,
                                                     double e11, double e12, double e20, double e21,
                                                     double e22)
{
    auto m = std::make_shared<Matrix3x3>();
    m->m_e00 = e00;
    m->m_e01 = e01;
    m->m_e02 = e02;
    m->m_e10 = e10;
    m->m_e11 = e11;
    m->m_e12 = e12;
    m->m_e20 = e20;
    m->m_e21 = e21;
    m->m_e22 = e22;
    return m;
}

std::shared_ptr<Matrix3x3> Matrix3x3::from_rows(std::vector<double> r0, std::vector<double> r1,
                                                std::vector<double> r2)
{
    // The flag tells whether the lists are columns: false here, true in from_columns. The lists
    // are handed over by address and live only until this call returns.
    return fromLists<3>({&r0, &r1, &r2}, false, "velmora::Math::Matrix3x3::from_rows");
}

std::shared_ptr<Matrix3x3> Matrix3x3::from_columns(std::vector<double> c0, std::vector<double> c1,
                                                   std::vector<double> c2)
{
    return fromLists<3>({&c0, &c1, &c2}, true, "velmora::Math::Matrix3x3::from_columns");
}

std::shared_ptr<Matrix3x3> Matrix3x3::diag(double e00, double e11, double e22)
{
    return from_row_major(e00, 0.0, 0.0, 0.0, e11, 0.0, 0.0, 0.0, e22);
}

std::shared_ptr<Matrix3x3> operator+(std::shared_ptr<Matrix3x3> a, std::shared_ptr<Matrix3x3> b)
{
    return elementWise(a, b, "velmora::Math::operator+(Matrix3x3,Matrix3x3)",
                       [](double l, double r) { return l + r; });
}

std::shared_ptr<Matrix3x3> operator-(std::shared_ptr<Matrix3x3> a, std::shared_ptr<Matrix3x3> b)
{
    return elementWise(a, b, "velmora::Math::operator-(Matrix3x3,Matrix3x3)",
                       [](double l, double r) { return l - r; });
}

// The operands do not commute: rows of a meet columns of b, so applied to a vector, b acts first.
std::shared_ptr<Matrix3x3> operator*(std::shared_ptr<Matrix3x3> a, std::shared_ptr<Matrix3x3> b)
{
    return product<3>(a, b, "velmora::Math::operator*(Matrix3x3,Matrix3x3)");
}

std::shared_ptr<Vec3> operator*(std::shared_ptr<Matrix3x3> m, std::shared_ptr<Vec3> v)
{
    constexpr const char* kernel = "velmora::Math::operator*(Matrix3x3,Vec3)";
    // The matrix is checked before the vector, so when both are empty the error names the matrix.
    const Elements3x3 e = elementsOf(required(m, kernel, "the matrix"));
    const Vec3& p = required(v, kernel, "the vector");
    const auto row = [&](std::size_t i) {
        // The brackets fix the order of the sum. Floating-point addition is not associative, so
        // regrouping could change the last bits. Row 1 reads elements 3, 4 and 5.
        return (e[i * 3] * p.x() + e[i * 3 + 1] * p.y()) + e[i * 3 + 2] * p.z();
    };
    return Vec3::from_xyz(row(0), row(1), row(2));
}

} // namespace velmora::Math
