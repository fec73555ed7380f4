#pragma once

// What the round trip's model generator draws and writes with: the seeded draw, the small
// vector algebra that places bodies where their connectors meet, and the text of values.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace kvovelmora::testing::roundtrip {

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
    template <typename T, std::size_t N>
    const T& pick(const T (&options)[N])
    {
        return options[below(N)];
    }

private:
    std::mt19937_64 m_engine;
};

struct Vec {
    double x = 0, y = 0, z = 0;
};

Vec operator+(const Vec& a, const Vec& b);
Vec operator-(const Vec& a, const Vec& b);
Vec operator*(double s, const Vec& v);
double dot(const Vec& a, const Vec& b);
Vec cross(const Vec& a, const Vec& b);
double length(const Vec& v);

struct Quat {
    double x = 0, y = 0, z = 0, w = 1;
};

Quat operator*(const Quat& a, const Quat& b);
Quat inverse(const Quat& q);
Vec rotate(const Quat& q, const Vec& v);

// A frame: a point and a unit rotation; a point p of the frame lies at rotation p + position.
struct Placement {
    Vec position;
    Quat rotation;
};

// a then b: b's frame given in a's.
Placement operator*(const Placement& a, const Placement& b);
Placement inverse(const Placement& p);

Vec randomVector(Draw& draw, double low, double high);
// A unit rotation about a drawn axis.
Quat randomRotation(Draw& draw);

// "Math.Vec3.from_xyz(x, y, z)".
std::string vec3(double x, double y, double z);
std::string vec3(const Vec& v);
std::string randomVec3(Draw& draw, double low, double high);
// An affine transform written with every digit, so that frames computed from each other still
// meet when read.
std::string transform(const Placement& p);
// A placement within `reach` of the origin, with a unit rotation about a drawn axis.
std::string transform(Draw& draw, double reach);

// `name becomes type:` with the given lines one level deeper, at `indent`.
std::string becomes(const std::string& indent, const std::string& name, const std::string& type,
                    const std::string& lines);

} // namespace kvovelmora::testing::roundtrip
