// Vec2 kernels: the Vec3 family without a cross product, an orthogonal vector or an angle.

#include "Operand.h"

#include "velmora/Math/Vec2.h"

#include <cmath>

namespace velmora::Math {

namespace {

// Takes references, so callers holding pointers must pass them through required first.
double dotOf(const Vec2& a, const Vec2& b)
{
    return a.x() * b.x() + a.y() * b.y();
}

std::shared_ptr<Vec2> scaled(const Vec2& a, double s)
{
    return Vec2::from_xy(a.x() * s, a.y() * s);
}

} // namespace

// Each call makes a new object, including those behind the axis functions, so no two callers share
// one.
std::shared_ptr<Vec2> Vec2::from_xy(double x, double y)
{
    auto v = std::make_shared<Vec2>();
    v->m_x = x;
    v->m_y = y;
    return v;
}

std::shared_ptr<Vec2> Vec2::X_AXIS()
{
    return from_xy(1.0, 0.0);
}

std::shared_ptr<Vec2> Vec2::Y_AXIS()
{
    return from_xy(0.0, 1.0);
}

// The square root of the vector's dot product with itself: (3, 4) gives 5.
double Vec2::length()
{
    return std::sqrt(dotOf(*this, *this));
}

// Multiplies by the reciprocal of the length; a zero length leaves the components as they are.
std::shared_ptr<Vec2> Vec2::normal()
{
    const double l = length();
    // Guards against 1 / 0, which would turn the zero components into NaN. The result is a new
    // object here too, not this one. A vector (3, 4) skips the branch and becomes (0.6, 0.8).
    if (l == 0.0) {
        return from_xy(m_x, m_y);
    }
    return scaled(*this, 1.0 / l);
}

double Vec2::dot(std::shared_ptr<Vec2> other)
{
    return dotOf(*this, required(other, "velmora::Math::Vec2::dot", "the vector other"));
}

std::shared_ptr<Vec2> operator+(std::shared_ptr<Vec2> a, std::shared_ptr<Vec2> b)
{
    constexpr const char* kernel = "velmora::Math::operator+(Vec2,Vec2)";
    // The left operand is checked first, so when both are missing the error names the left one.
    const Vec2& l = required(a, kernel, "the left operand");
    const Vec2& r = required(b, kernel, "the right operand");
    return Vec2::from_xy(l.x() + r.x(), l.y() + r.y());
}

std::shared_ptr<Vec2> operator-(std::shared_ptr<Vec2> a, std::shared_ptr<Vec2> b)
{
    constexpr const char* kernel = "velmora::Math::operator-(Vec2,Vec2)";
    const Vec2& l = required(a, kernel, "the left operand");
    const Vec2& r = required(b, kernel, "the right operand");
    return Vec2::from_xy(l.x() - r.x(), l.y() - r.y());
}

std::shared_ptr<Vec2> operator-(std::shared_ptr<Vec2> a)
{
    const Vec2& v = required(a, "velmora::Math::operator-(Vec2)", "the operand");
    return Vec2::from_xy(-v.x(), -v.y());
}

std::shared_ptr<Vec2> operator*(std::shared_ptr<Vec2> a, double s)
{
    return scaled(required(a, "velmora::Math::operator*(Vec2,double)", "the left operand"), s);
}

// Same result as the overload with the scalar on the right; it is separate so that the error names
// the right operand.
std::shared_ptr<Vec2> operator*(double s, std::shared_ptr<Vec2> a)
{
    return scaled(required(a, "velmora::Math::operator*(double,Vec2)", "the right operand"), s);
}

double operator*(std::shared_ptr<Vec2> a, std::shared_ptr<Vec2> b)
{
    constexpr const char* kernel = "velmora::Math::operator*(Vec2,Vec2)";
    // The two checks are function arguments, whose evaluation order C++ leaves open, so with both
    // operands missing the error may name either.
    return dotOf(required(a, kernel, "the left operand"), required(b, kernel, "the right operand"));
}

std::shared_ptr<Vec2> operator/(std::shared_ptr<Vec2> a, double s)
{
    const Vec2& v = required(a, "velmora::Math::operator/(Vec2,double)", "the left operand");
    // Divides each component directly, which rounds once, where multiplying by 1 / s would round
    // twice. s is not checked: dividing by 0 gives infinities, or NaN for a zero component.
    return Vec2::from_xy(v.x() / s, v.y() / s);
}

} // namespace velmora::Math
