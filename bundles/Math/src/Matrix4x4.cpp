// Matrix4x4 kernels: eij lies in row i, column j; as a transform the rotation fills the
// upper-left 3x3 block and the translation the last column. Products add their terms from
// k = 0 up.

#include "MatrixElements.h"

#include "velmora/Math/Quat.h"
#include "velmora/Math/Vec3.h"

#include <cmath>

namespace velmora::Math {

Elements4x4 elementsOf(const Matrix4x4& m)
{
    return {m.e00(), m.e01(), m.e02(), m.e03(), m.e10(), m.e11(), m.e12(), m.e13(),
            m.e20(), m.e21(), m.e22(), m.e23(), m.e30(), m.e31(), m.e32(), m.e33()};
}

std::shared_ptr<Matrix4x4> fromElements(const Elements4x4& e)
{
    return Matrix4x4::from_row_major(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8], e[9],
                                     e[10], e[11], e[12], e[13], e[14], e[15]);
}

std::shared_ptr<Matrix4x4> Matrix4x4::from_row_major(double e00, double e01, double e02, double e03,
                                                     double e10, double e11, double e12, double e13,
                                                     double e20, double e21, double e22, double e23,
                                                     double e30, double e31, double e32, double e33)
{
    auto m = std::make_shared<Matrix4x4>();
    m->m_e00 = e00;
    m->m_e01 = e01;
    m->m_e02 = e02;
    m->m_e03 = e03;
    m->m_e10 = e10;
    m->m_e11 = e11;
    m->m_e12 = e12;
    m->m_e13 = e13;
    m->m_e20 = e20;
    m->m_e21 = e21;
    m->m_e22 = e22;
    m->m_e23 = e23;
    m->m_e30 = e30;
    m->m_e31 = e31;
    m->m_e32 = e32;
    m->m_e33 = e33;
    return m;
}

std::shared_ptr<Matrix4x4> Matrix4x4::from_rows(std::vector<double> r0, std::vector<double> r1,
                                                std::vector<double> r2, std::vector<double> r3)
{
    return fromLists<4>({&r0, &r1, &r2, &r3}, false, "velmora::Math::Matrix4x4::from_rows");
}

std::shared_ptr<Matrix4x4> Matrix4x4::from_columns(std::vector<double> c0, std::vector<double> c1,
                                                   std::vector<double> c2, std::vector<double> c3)
{
    return fromLists<4>({&c0, &c1, &c2, &c3}, true, "velmora::Math::Matrix4x4::from_columns");
}

// The affine matrix of a translation and the normalised rotation; a zero quaternion gives the
// identity block.
std::shared_ptr<Matrix4x4> Matrix4x4::from_vec3_quat(std::shared_ptr<Vec3> translation,
                                                     std::shared_ptr<Quat> rotation)
{
    constexpr const char* kernel = "velmora::Math::Matrix4x4::from_vec3_quat";
    const Vec3& t = required(translation, kernel, "the translation");
    const Quat& r = required(rotation, kernel, "the rotation");
    return fromElements(Values::affineMatrix({t.x(), t.y(), t.z()}, {r.x(), r.y(), r.z(), r.w()}));
}

std::shared_ptr<Matrix4x4> Matrix4x4::copy()
{
    return fromElements(elementsOf(*this));
}

std::shared_ptr<Matrix4x4> Matrix4x4::transpose()
{
    const Elements4x4 m = elementsOf(*this);
    Elements4x4 e{};
    for (std::size_t i = 0; i < 4; ++i) {
        for (std::size_t j = 0; j < 4; ++j) {
            e[i * 4 + j] = m[j * 4 + i];
        }
    }
    return fromElements(e);
}

std::shared_ptr<Vec3> Matrix4x4::get_affine_translation()
{
    return Vec3::from_xyz(m_e03, m_e13, m_e23);
}

// The quaternion of the upper-left block, from the largest of 4w^2, 4x^2, 4y^2, 4z^2 (the
// first on a tie); its w is never negative. The block is used as it is, neither
// orthonormalised nor rescaled.
std::shared_ptr<Quat> Matrix4x4::get_affine_rotation()
{
    const Values::Quaternion q = Values::affineRotation(elementsOf(*this));
    return Quat::from_xyzw(q.x, q.y, q.z, q.w);
}

std::shared_ptr<Matrix4x4> operator+(std::shared_ptr<Matrix4x4> a, std::shared_ptr<Matrix4x4> b)
{
    return elementWise(a, b, "velmora::Math::operator+(Matrix4x4,Matrix4x4)",
                       [](double l, double r) { return l + r; });
}

std::shared_ptr<Matrix4x4> operator-(std::shared_ptr<Matrix4x4> a, std::shared_ptr<Matrix4x4> b)
{
    return elementWise(a, b, "velmora::Math::operator-(Matrix4x4,Matrix4x4)",
                       [](double l, double r) { return l - r; });
}

std::shared_ptr<Matrix4x4> operator*(std::shared_ptr<Matrix4x4> a, std::shared_ptr<Matrix4x4> b)
{
    return product<4>(a, b, "velmora::Math::operator*(Matrix4x4,Matrix4x4)");
}

} // namespace velmora::Math
