// Quat kernels: (x, y, z) is the vector part, w the scalar part; products are Hamilton
// products, and every sum is taken in the order written.

#include "Operand.h"
#include "ValueObjects.h"

#include "velmora/Math/Quat.h"
#include "velmora/Math/Values.h"
#include "velmora/Math/Vec3.h"

namespace velmora::Math {

namespace {

std::shared_ptr<Quat> product(const Quat& q, const Quat& r)
{
    return objectOf(Values::product(valueOf(q), valueOf(r)));
}

// The conjugate divided by the squared norm, each component by its own division.
std::shared_ptr<Quat> inverseOf(const Quat& q)
{
    const double sq = ((q.x() * q.x() + q.y() * q.y()) + q.z() * q.z()) + q.w() * q.w();
    return Quat::from_xyzw(-q.x() / sq, -q.y() / sq, -q.z() / sq, q.w() / sq);
}

std::shared_ptr<Quat> scaled(const Quat& q, double s)
{
    return Quat::from_xyzw(q.x() * s, q.y() * s, q.z() * s, q.w() * s);
}

} // namespace

std::shared_ptr<Quat> Quat::from_xyzw(double x, double y, double z, double w)
{
    auto q = std::make_shared<Quat>();
    q->m_x = x;
    q->m_y = y;
    q->m_z = z;
    q->m_w = w;
    return q;
}

// The rotation by `angle` about `axis`; an axis shorter than the machine epsilon gives the
// identity.
std::shared_ptr<Quat> Quat::angle_axis(double angle, std::shared_ptr<Vec3> axis)
{
    return objectOf(Values::angleAxis(
        angle, valueOf(required(axis, "velmora::Math::Quat::angle_axis", "the axis"))));
}

// Parallel vectors (or a zero vector) give the identity when they point the same way, else the
// half turn about an axis orthogonal to `from`.
std::shared_ptr<Quat> Quat::from_to(std::shared_ptr<Vec3> from, std::shared_ptr<Vec3> to)
{
    constexpr const char* kernel = "velmora::Math::Quat::from_to";
    return objectOf(Values::fromTo(valueOf(required(from, kernel, "the vector from")),
                                   valueOf(required(to, kernel, "the vector to"))));
}

// The unit quaternion; when the norm is 0 or NaN, q itself.
std::shared_ptr<Quat> Quat::normal(std::shared_ptr<Quat> q)
{
    const Quat& v = required(q, "velmora::Math::Quat::normal", "the quaternion q");
    const double n = Values::norm(valueOf(v));
    if (n > 0.0) {
        return scaled(v, 1.0 / n);
    }
    return q;
}

std::shared_ptr<Quat> Quat::conj()
{
    return from_xyzw(-m_x, -m_y, -m_z, m_w);
}

std::shared_ptr<Quat> Quat::inverse()
{
    return inverseOf(*this);
}

// q (v, 0) conj(q) without normalising q first: a quaternion of norm m also scales by m^2.
std::shared_ptr<Vec3> Quat::rotate(std::shared_ptr<Vec3> v)
{
    return objectOf(Values::rotate(
        valueOf(*this), valueOf(required(v, "velmora::Math::Quat::rotate", "the vector v"))));
}

std::shared_ptr<Quat> operator*(std::shared_ptr<Quat> q, std::shared_ptr<Quat> r)
{
    constexpr const char* kernel = "velmora::Math::operator*(Quat,Quat)";
    return product(required(q, kernel, "the left operand"),
                   required(r, kernel, "the right operand"));
}

std::shared_ptr<Quat> operator*(std::shared_ptr<Quat> q, double s)
{
    return scaled(required(q, "velmora::Math::operator*(Quat,double)", "the left operand"), s);
}

std::shared_ptr<Quat> operator*(double s, std::shared_ptr<Quat> q)
{
    return scaled(required(q, "velmora::Math::operator*(double,Quat)", "the right operand"), s);
}

std::shared_ptr<Quat> operator/(std::shared_ptr<Quat> q, double s)
{
    const Quat& v = required(q, "velmora::Math::operator/(Quat,double)", "the left operand");
    return Quat::from_xyzw(v.x() / s, v.y() / s, v.z() / s, v.w() / s);
}

std::shared_ptr<Quat> operator/(std::shared_ptr<Quat> q, std::shared_ptr<Quat> r)
{
    constexpr const char* kernel = "velmora::Math::operator/(Quat,Quat)";
    const Quat& left = required(q, kernel, "the left operand");
    return product(left, *inverseOf(required(r, kernel, "the right operand")));
}

std::shared_ptr<Quat> operator+(std::shared_ptr<Quat> q, std::shared_ptr<Quat> r)
{
    constexpr const char* kernel = "velmora::Math::operator+(Quat,Quat)";
    const Quat& a = required(q, kernel, "the left operand");
    const Quat& b = required(r, kernel, "the right operand");
    return Quat::from_xyzw(a.x() + b.x(), a.y() + b.y(), a.z() + b.z(), a.w() + b.w());
}

std::shared_ptr<Quat> operator-(std::shared_ptr<Quat> q, std::shared_ptr<Quat> r)
{
    constexpr const char* kernel = "velmora::Math::operator-(Quat,Quat)";
    const Quat& a = required(q, kernel, "the left operand");
    const Quat& b = required(r, kernel, "the right operand");
    return Quat::from_xyzw(a.x() - b.x(), a.y() - b.y(), a.z() - b.z(), a.w() - b.w());
}

std::shared_ptr<Quat> operator-(std::shared_ptr<Quat> q)
{
    const Quat& v = required(q, "velmora::Math::operator-(Quat)", "the operand");
    return Quat::from_xyzw(-v.x(), -v.y(), -v.z(), -v.w());
}

} // namespace velmora::Math
