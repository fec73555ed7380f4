#include "kvovelmora/testing/RoundTripModels.h"

#include <fmt/format.h>

#include <cmath>
#include <iterator>
#include <random>

namespace kvovelmora::testing {

namespace {

constexpr std::size_t materialCount = 3;

// Draws from a 64-bit Mersenne twister, whose sequence the standard fixes, so that a seed gives
// the same text everywhere (the standard distributions may differ between libraries).
class Draw {
public:
    explicit Draw(std::uint64_t seed)
        : m_engine(seed)
    {}

    // Uniform in [low, high), rounded to three decimals: short text, and nothing tiny but 0.
    double real(double low, double high)
    {
        const double unit = static_cast<double>(m_engine() >> 11) * 0x1.0p-53;
        return std::round((low + (high - low) * unit) * 1000.0) / 1000.0;
    }
    std::size_t below(std::size_t count) { return static_cast<std::size_t>(m_engine() % count); }
    bool chance(unsigned percent) { return m_engine() % 100 < percent; }

private:
    std::mt19937_64 m_engine;
};

std::string vec3(double x, double y, double z)
{
    return fmt::format("Math.Vec3.from_xyz({}, {}, {})", x, y, z);
}

std::string randomVec3(Draw& draw, double low, double high)
{
    return vec3(draw.real(low, high), draw.real(low, high), draw.real(low, high));
}

// A placement with a unit rotation about a drawn axis; the quaternion is written in full so
// that it stays a unit one.
std::string transform(Draw& draw, double reach)
{
    const double angle = draw.real(-3.0, 3.0);
    double axis[3] = {draw.real(-1, 1), draw.real(-1, 1), draw.real(-1, 1)};
    double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    if (length < 0.1) {
        axis[0] = 0, axis[1] = 0, axis[2] = 1, length = 1;
    }
    const double s = std::sin(angle / 2) / length;
    return fmt::format("Math.AffineTransform.from({}, Math.Quat.from_xyzw({:.17f}, {:.17f}, "
                       "{:.17f}, {:.17f}))",
                       randomVec3(draw, -reach, reach), axis[0] * s, axis[1] * s, axis[2] * s,
                       std::cos(angle / 2));
}

void writeGeometry(std::string& text, Draw& draw, const std::string& name, const char* indent)
{
    auto out = std::back_inserter(text);
    switch (draw.below(4)) {
    case 0:
        fmt::format_to(out, "{0}{1} is Physics3D.Charges.Box:\n{0}    size: {2}\n", indent, name,
                       randomVec3(draw, 0.1, 2.0));
        break;
    case 1:
        fmt::format_to(out,
                       "{0}{1} is Physics3D.Charges.Cylinder:\n{0}    radius: {2}\n"
                       "{0}    height: {3}\n",
                       indent, name, draw.real(0.05, 1.0), draw.real(0.1, 2.0));
        break;
    case 2:
        fmt::format_to(out, "{0}{1} is Physics3D.Charges.Sphere:\n{0}    radius: {2}\n", indent,
                       name, draw.real(0.05, 1.0));
        break;
    default:
        fmt::format_to(out,
                       "{0}{1} is Physics3D.Charges.TriMesh:\n{0}    vertices: [{2}, {3}, {4}, "
                       "{5}]\n{0}    indices: [0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2]\n",
                       indent, name, vec3(0, 0, 0), randomVec3(draw, 0.5, 1.0),
                       vec3(0, draw.real(0.5, 1.0), 0), vec3(0, 0, draw.real(0.5, 1.0)));
        break;
    }
    if (draw.chance(60)) {
        fmt::format_to(out, "{}    local_transform: {}\n", indent, transform(draw, 0.5));
    }
    if (const std::size_t material = draw.below(materialCount + 1); material < materialCount) {
        fmt::format_to(out, "{}    material: M{}\n", indent, material);
    }
    if (draw.chance(20)) {
        fmt::format_to(out, "{}    enable_collisions: false\n", indent);
    }
}

void writeBody(std::string& text, Draw& draw, std::size_t index)
{
    auto out = std::back_inserter(text);
    const std::string name = fmt::format("b{}", index);
    fmt::format_to(out, "    {} is Physics3D.Bodies.RigidBody:\n", name);
    if (draw.chance(20)) {
        fmt::format_to(out, "        is_dynamic: false\n");
    }
    fmt::format_to(out, "        kinematics:\n            local_transform: {}\n",
                   transform(draw, 5.0));
    if (draw.chance(30)) {
        fmt::format_to(out, "            local_cm_transform: {}\n", transform(draw, 0.2));
    }
    if (draw.chance(50)) {
        fmt::format_to(out, "            initial_local_linear_velocity: {}\n",
                       randomVec3(draw, -2, 2));
        fmt::format_to(out, "            initial_local_angular_velocity: {}\n",
                       randomVec3(draw, -2, 2));
    }
    const bool mass = draw.chance(70);
    const bool tensor = draw.chance(50);
    if (mass || tensor) {
        fmt::format_to(out, "        inertia:\n");
    }
    if (mass) {
        fmt::format_to(out, "            mass: {}\n", draw.real(0.5, 20));
    }
    if (tensor) {
        // Diagonally dominant, so positive definite.
        const double a = draw.real(-0.1, 0.1);
        const double b = draw.real(-0.1, 0.1);
        const double c = draw.real(-0.1, 0.1);
        fmt::format_to(out,
                       "            tensor: Math.Matrix3x3.from_row_major({}, {}, {}, {}, {}, {}, "
                       "{}, {}, {})\n",
                       draw.real(0.5, 3), a, b, a, draw.real(0.5, 3), c, b, c, draw.real(0.5, 3));
    }
    const std::size_t geometries = 1 + draw.below(3);
    for (std::size_t g = 0; g < geometries; ++g) {
        writeGeometry(text, draw, fmt::format("g{}", g), "        ");
    }
}

} // namespace

std::string roundTripSystem(std::uint64_t seed, std::size_t bodies)
{
    Draw draw(seed);
    std::string text;
    auto out = std::back_inserter(text);
    for (std::size_t m = 0; m < materialCount; ++m) {
        fmt::format_to(out, "const M{} is Physics.Charges.Material:\n    density: {}\n\n", m,
                       draw.real(500, 9000));
    }
    fmt::format_to(out, "{} is Physics3D.System:\n", roundTripSystemName);
    for (std::size_t i = 0; i < bodies; ++i) {
        writeBody(text, draw, i);
    }
    writeGeometry(text, draw, "ground", "    ");
    return text;
}

} // namespace kvovelmora::testing
