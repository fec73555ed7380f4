// Vec3 kernels: every sum is taken in the order written, x first.

#include "Operand.h"

#include "velmora/Math/Vec3.h"

#include <cmath>
#include <limits>

namespace velmora::Math {

namespace {

double dotOf(const Vec3& a, const Vec3& b)
{
    return (a.x() * b.x() + a.y() * b.y()) + a.z() * b.z();
}

double lengthOf(const Vec3& v)
{
    return std::sqrt(dotOf(v, v));
}

std::shared_ptr<Vec3> crossOf(const Vec3& a, const Vec3& b)
{
    return Vec3::from_xyz(a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(),
                          a.x() * b.y() - a.y() * b.x());
}

std::shared_ptr<Vec3> scaled(const Vec3& a, double s)
{
    return Vec3::from_xyz(a.x() * s, a.y() * s, a.z() * s);
}

} // namespace

std::shared_ptr<Vec3> Vec3::from_xyz(double x, double y, double z)
{
    auto v = std::make_shared<Vec3>();
    v->m_x = x;
    v->m_y = y;
    v->m_z = z;
    return v;
}

std::shared_ptr<Vec3> Vec3::X_AXIS()
{
    return from_xyz(1.0, 0.0, 0.0);
}

std::shared_ptr<Vec3> Vec3::Y_AXIS()
{
    return from_xyz(0.0, 1.0, 0.0);
}

std::shared_ptr<Vec3> Vec3::Z_AXIS()
{
    return from_xyz(0.0, 0.0, 1.0);
}

double Vec3::length()
{
    return lengthOf(*this);
}

// Multiplies by the reciprocal of the length; a zero length leaves the components as they are.
std::shared_ptr<Vec3> Vec3::normal()
{
    const double l = length();
    if (l == 0.0) {
        return from_xyz(m_x, m_y, m_z);
    }
    return scaled(*this, 1.0 / l);
}

double Vec3::dot(std::shared_ptr<Vec3> other)
{
    return dotOf(*this, required(other, "velmora::Math::Vec3::dot", "the vector other"));
}

std::shared_ptr<Vec3> Vec3::cross(std::shared_ptr<Vec3> other)
{
    return crossOf(*this, required(other, "velmora::Math::Vec3::cross", "the vector other"));
}

// Crosses with the basis axis of the smallest component; on a tie z wins over x and y, and y
// over x.
std::shared_ptr<Vec3> Vec3::get_orthogonal_unit_vector()
{
    const double ax = std::abs(m_x);
    const double ay = std::abs(m_y);
    const double az = std::abs(m_z);
    std::shared_ptr<Vec3> axis;
    if (ay > ax) {
        axis = az > ax ? X_AXIS() : Z_AXIS();
    } else {
        axis = az > ay ? Y_AXIS() : Z_AXIS();
    }
    return crossOf(*this, *axis)->normal();
}

// The angle in [-pi, pi] from a to b; the reference axis only chooses the sign. Vectors shorter
// than the square root of the machine epsilon give 0.
double Vec3::angle_between_vectors(std::shared_ptr<Vec3> a, std::shared_ptr<Vec3> b,
                                   std::shared_ptr<Vec3> reference)
{
    constexpr const char* kernel = "velmora::Math::Vec3::angle_between_vectors";
    Vec3& from = required(a, kernel, "the vector a");
    Vec3& to = required(b, kernel, "the vector b");
    const Vec3& axis = required(reference, kernel, "the reference axis");
    const double tolerance = std::sqrt(std::numeric_limits<double>::epsilon());
    if (from.length() < tolerance || to.length() < tolerance) {
        return 0.0;
    }
    const auto unitFrom = from.normal();
    const auto unitTo = to.normal();
    double c = dotOf(*unitFrom, *unitTo);
    if (c < -1.0) {
        c = -1.0;
    }
    if (c > 1.0) {
        c = 1.0;
    }
    const double theta = std::acos(c);
    return dotOf(*crossOf(*unitFrom, *unitTo), axis) < 0.0 ? -theta : theta;
}

std::shared_ptr<Vec3> operator+(std::shared_ptr<Vec3> a, std::shared_ptr<Vec3> b)
{
    constexpr const char* kernel = "velmora::Math::operator+(Vec3,Vec3)";
    const Vec3& l = required(a, kernel, "the left operand");
    const Vec3& r = required(b, kernel, "the right operand");
    return Vec3::from_xyz(l.x() + r.x(), l.y() + r.y(), l.z() + r.z());
}

std::shared_ptr<Vec3> operator-(std::shared_ptr<Vec3> a, std::shared_ptr<Vec3> b)
{
    constexpr const char* kernel = "velmora::Math::operator-(Vec3,Vec3)";
    const Vec3& l = required(a, kernel, "the left operand");
    const Vec3& r = required(b, kernel, "the right operand");
    return Vec3::from_xyz(l.x() - r.x(), l.y() - r.y(), l.z() - r.z());
}

std::shared_ptr<Vec3> operator-(std::shared_ptr<Vec3> a)
{
    const Vec3& v = required(a, "velmora::Math::operator-(Vec3)", "the operand");
    return Vec3::from_xyz(-v.x(), -v.y(), -v.z());
}

std::shared_ptr<Vec3> operator*(std::shared_ptr<Vec3> a, double s)
{
    return scaled(required(a, "velmora::Math::operator*(Vec3,double)", "the left operand"), s);
}

std::shared_ptr<Vec3> operator*(double s, std::shared_ptr<Vec3> a)
{
    return scaled(required(a, "velmora::Math::operator*(double,Vec3)", "the right operand"), s);
}

double operator*(std::shared_ptr<Vec3> a, std::shared_ptr<Vec3> b)
{
    constexpr const char* kernel = "velmora::Math::operator*(Vec3,Vec3)";
    return dotOf(required(a, kernel, "the left operand"), required(b, kernel, "the right operand"));
}

std::shared_ptr<Vec3> operator/(std::shared_ptr<Vec3> a, double s)
{
    const Vec3& v = required(a, "velmora::Math::operator/(Vec3,double)", "the left operand");
    return Vec3::from_xyz(v.x() / s, v.y() / s, v.z() / s);
}

} // namespace velmora::Math
