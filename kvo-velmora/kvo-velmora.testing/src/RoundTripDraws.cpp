/*
 * Turns seeded draws and computed frames into model text. The vector and quaternion operators
 * carry the Placement operators, which chain and invert frames, and the random functions feed the
 * text functions. They share the state of one Draw, so adding, dropping or reordering a draw
 * changes whatever the same seed yields afterwards.
 */
#include "RoundTripDraws.h"

#include <fmt/format.h>

#include <array>

namespace kvovelmora::testing::roundtrip {

namespace {

// A computed value as written: a magnitude below 1e-8 would lose digits in the exported text,
// and 0 is as good for a placement.
double written(double value)
{
    return std::abs(value) < 1e-8 ? 0.0 : value;
}

} // namespace

std::string vec3(double x, double y, double z)
{
    return fmt::format("Math.Vec3.from_xyz({}, {}, {})", x, y, z);
}

Vec operator+(const Vec& a, const Vec& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator-(const Vec& a, const Vec& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator*(double s, const Vec& v)
{
    return {s * v.x, s * v.y, s * v.z};
}
double dot(const Vec& a, const Vec& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec cross(const Vec& a, const Vec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(const Vec& v)
{
    return std::sqrt(dot(v, v));
}

Quat operator*(const Quat& a, const Quat& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
Quat inverse(const Quat& q)
{
    // The conjugate, which is the inverse only for a unit quaternion.
    return {-q.x, -q.y, -q.z, q.w};
}
Vec rotate(const Quat& q, const Vec& v)
{
    const Vec u{q.x, q.y, q.z};
    // Expands q v q⁻¹ for a unit q without building a matrix. A quarter turn about z on (1, 0, 0)
    // has u = (0, 0, 0.707), t = (0, 1.414, 0), and the sum below gives (0, 1, 0).
    const Vec t = 2.0 * cross(u, v);
    return v + q.w * t + cross(u, t);
}

Placement operator*(const Placement& a, const Placement& b)
{
    return {a.position + rotate(a.rotation, b.position), a.rotation * b.rotation};
}
Placement inverse(const Placement& p)
{
    const Quat turn = inverse(p.rotation);
    // Solves rotation p + position = 0 for p, so the old origin is turned back as well as negated.
    return {rotate(turn, -1.0 * p.position), turn};
}

Vec randomVector(Draw& draw, double low, double high)
{
    // Braced initialisers are evaluated left to right, so x, y and z take successive draws on
    // every compiler; function arguments would not promise that.
    const std::array<double, 3> v{draw.real(low, high), draw.real(low, high), draw.real(low, high)};
    return {v[0], v[1], v[2]};
}

std::string vec3(const Vec& v)
{
    return vec3(v.x, v.y, v.z);
}

std::string randomVec3(Draw& draw, double low, double high)
{
    return vec3(randomVector(draw, low, high));
}

Quat randomRotation(Draw& draw)
{
    const double angle = draw.real(-3.0, 3.0);
    Vec axis = randomVector(draw, -1, 1);
    // Guards the division by the length below; the fallback draws nothing more, so the count of
    // draws stays at four.
    if (length(axis) < 0.1) {
        axis = {0, 0, 1};
    }
    // Half the angle goes in: a turn of 2 about z gives (0, 0, sin 1, cos 1).
    const Vec part = (std::sin(angle / 2) / length(axis)) * axis;
    return {part.x, part.y, part.z, std::cos(angle / 2)};
}

std::string transform(const Placement& p)
{
    return fmt::format("Math.AffineTransform.from(Math.Vec3.from_xyz({:.17g}, {:.17g}, {:.17g}), "
                       "Math.Quat.from_xyzw({:.17f}, {:.17f}, {:.17f}, {:.17f}))",
                       written(p.position.x), written(p.position.y), written(p.position.z),
                       written(p.rotation.x), written(p.rotation.y), written(p.rotation.z),
                       written(p.rotation.w));
}

std::string transform(Draw& draw, double reach)
{
    const Vec position = randomVector(draw, -reach, reach);
    return transform({position, randomRotation(draw)});
}

std::string becomes(const std::string& indent, const std::string& name, const std::string& type,
                    const std::string& lines)
{
    // The lines must bring their own deeper indentation and final newline; without any, the colon
    // is left out too.
    return fmt::format("{}{} becomes {}{}", indent, name, type,
                       lines.empty() ? "\n" : ":\n" + lines);
}

} // namespace kvovelmora::testing::roundtrip
