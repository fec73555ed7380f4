// Vec3 kernels: every sum is taken in the order written, x first.

#include "Operand.h"
#include "ValueObjects.h"

#include "velmora/Math/Vec3.h"

namespace velmora::Math {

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
    return Values::length(valueOf(*this));
}

// Multiplies by the reciprocal of the length; a zero length leaves the components as they are.
std::shared_ptr<Vec3> Vec3::normal()
{
    return objectOf(Values::normal(valueOf(*this)));
}

double Vec3::dot(std::shared_ptr<Vec3> other)
{
    return Values::dot(valueOf(*this),
                       valueOf(required(other, "velmora::Math::Vec3::dot", "the vector other")));
}

std::shared_ptr<Vec3> Vec3::cross(std::shared_ptr<Vec3> other)
{
    return objectOf(
        Values::cross(valueOf(*this),
                      valueOf(required(other, "velmora::Math::Vec3::cross", "the vector other"))));
}

// Crosses with the basis axis of the smallest component; on a tie z wins over x and y, and y
// over x.
std::shared_ptr<Vec3> Vec3::get_orthogonal_unit_vector()
{
    return objectOf(Values::orthogonalUnitVector(valueOf(*this)));
}

// The angle in [-pi, pi] from a to b; the reference axis only chooses the sign. Vectors shorter
// than the square root of the machine epsilon give 0.
double Vec3::angle_between_vectors(std::shared_ptr<Vec3> a, std::shared_ptr<Vec3> b,
                                   std::shared_ptr<Vec3> reference)
{
    constexpr const char* kernel = "velmora::Math::Vec3::angle_between_vectors";
    return Values::angleBetweenVectors(valueOf(required(a, kernel, "the vector a")),
                                       valueOf(required(b, kernel, "the vector b")),
                                       valueOf(required(reference, kernel, "the reference axis")));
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
    return objectOf(Values::difference(valueOf(required(a, kernel, "the left operand")),
                                       valueOf(required(b, kernel, "the right operand"))));
}

std::shared_ptr<Vec3> operator-(std::shared_ptr<Vec3> a)
{
    const Vec3& v = required(a, "velmora::Math::operator-(Vec3)", "the operand");
    return Vec3::from_xyz(-v.x(), -v.y(), -v.z());
}

std::shared_ptr<Vec3> operator*(std::shared_ptr<Vec3> a, double s)
{
    return objectOf(Values::scaled(
        valueOf(required(a, "velmora::Math::operator*(Vec3,double)", "the left operand")), s));
}

std::shared_ptr<Vec3> operator*(double s, std::shared_ptr<Vec3> a)
{
    return objectOf(Values::scaled(
        valueOf(required(a, "velmora::Math::operator*(double,Vec3)", "the right operand")), s));
}

double operator*(std::shared_ptr<Vec3> a, std::shared_ptr<Vec3> b)
{
    constexpr const char* kernel = "velmora::Math::operator*(Vec3,Vec3)";
    return Values::dot(valueOf(required(a, kernel, "the left operand")),
                       valueOf(required(b, kernel, "the right operand")));
}

std::shared_ptr<Vec3> operator/(std::shared_ptr<Vec3> a, double s)
{
    const Vec3& v = required(a, "velmora::Math::operator/(Vec3,double)", "the left operand");
    return Vec3::from_xyz(v.x() / s, v.y() / s, v.z() / s);
}

} // namespace velmora::Math
