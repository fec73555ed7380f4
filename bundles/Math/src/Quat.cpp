// Quat kernels: (x, y, z) is the vector part, w the scalar part; products are Hamilton
// products, and every sum is taken in the order written.

#include "Operand.h"

#include "velmora/Math/Quat.h"
#include "velmora/Math/Values.h"
#include "velmora/Math/Vec3.h"

#include <cmath>
#include <limits>

namespace velmora::Math {

namespace {

constexpr double epsilon = std::numeric_limits<double>::epsilon();

std::shared_ptr<Quat> product(const Quat& q, const Quat& r)
{
    return Quat::from_xyzw(((q.x() * r.w() + q.w() * r.x()) + q.y() * r.z()) - q.z() * r.y(),
                           ((q.w() * r.y() - q.x() * r.z()) + q.y() * r.w()) + q.z() * r.x(),
                           ((q.x() * r.y() + q.w() * r.z()) - q.y() * r.x()) + q.z() * r.w(),
                           ((q.w() * r.w() - q.x() * r.x()) - q.y() * r.y()) - q.z() * r.z());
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

std::shared_ptr<Quat> identity()
{
    return Quat::from_xyzw(0.0, 0.0, 0.0, 1.0);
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
    Vec3& a = required(axis, "velmora::Math::Quat::angle_axis", "the axis");
    const double l = a.length();
    if (l < epsilon) {
        return identity();
    }
    const double r = 1.0 / l;
    const double h = angle * 0.5;
    const double s = std::sin(h);
    const double c = std::cos(h);
    return from_xyzw((a.x() * s) * r, (a.y() * s) * r, (a.z() * s) * r, c);
}

// Parallel vectors (or a zero vector) give the identity when they point the same way, else the
// half turn about an axis orthogonal to `from`.
std::shared_ptr<Quat> Quat::from_to(std::shared_ptr<Vec3> from, std::shared_ptr<Vec3> to)
{
    constexpr const char* kernel = "velmora::Math::Quat::from_to";
    Vec3& a = required(from, kernel, "the vector from");
    required(to, kernel, "the vector to");
    const double la = a.length();
    const double lb = to->length();
    const auto c = a.cross(to);
    if (c->length() < epsilon) {
        if (a.dot(to) > 0.0) {
            return identity();
        }
        const auto o = a.get_orthogonal_unit_vector();
        return from_xyzw(o->x(), o->y(), o->z(), 0.0);
    }
    const double d = std::fmin(1.0, std::fmax(-1.0, a.dot(to) / (lb * la)));
    return angle_axis(std::acos(d), c);
}

// The unit quaternion; when the norm is 0 or NaN, q itself.
std::shared_ptr<Quat> Quat::normal(std::shared_ptr<Quat> q)
{
    const Quat& v = required(q, "velmora::Math::Quat::normal", "the quaternion q");
    const double n = Values::norm({v.x(), v.y(), v.z(), v.w()});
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
    const Vec3& p = required(v, "velmora::Math::Quat::rotate", "the vector v");
    const double vx = p.x();
    const double vy = p.y();
    const double vz = p.z();
    const double tx = (m_y * vz + m_w * vx) - m_z * vy;
    const double ty = (m_w * vy + m_z * vx) - m_x * vz;
    const double tz = (m_w * vz + m_x * vy) - m_y * vx;
    const double tw = (-m_x * vx - m_y * vy) - m_z * vz;
    return Vec3::from_xyz(((tx * m_w - tw * m_x) - ty * m_z) + m_y * tz,
                          ((ty * m_w - tw * m_y) - tz * m_x) + m_z * tx,
                          ((tz * m_w - tw * m_z) - tx * m_y) + m_x * ty);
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
