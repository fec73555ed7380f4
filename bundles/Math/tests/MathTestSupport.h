/*
 * Kernel results arrive as shared pointers to objects, and the helpers here turn them into plain
 * arrays that can be compared in one expectation. A test builds its operands with vec and quat,
 * flattens the result with components, and passes it with the expected array to exactly or near.
 * Both comparisons stop at the first differing component and name its index. The functions are
 * inline or templates, so several test sources can include them.
 */
#pragma once

// Builders and comparisons shared by the Math kernel tests.

#include "velmora/Math/Quat.h"
#include "velmora/Math/Vec3.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace velmora::Math::test {

constexpr double pi = 3.141592653589793;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

inline std::shared_ptr<Vec3> vec(double x, double y, double z)
{
    return Vec3::from_xyz(x, y, z);
}

inline std::shared_ptr<Quat> quat(double x, double y, double z, double w)
{
    return Quat::from_xyzw(x, y, z, w);
}

// Elements follow the argument order of the builders, so expected arrays are written as x, y, z
// and, for a quaternion, w last.
inline std::array<double, 3> components(const Vec3& v)
{
    return {v.x(), v.y(), v.z()};
}

inline std::array<double, 4> components(const Quat& q)
{
    return {q.x(), q.y(), q.z(), q.w()};
}

// Every component equal to the expected one, bit for bit up to the sign of zero; NaN matches NaN.
template <std::size_t N>
::testing::AssertionResult exactly(const std::array<double, N>& actual,
                                   const std::array<double, N>& expected)
{
    for (std::size_t i = 0; i < N; ++i) {
        const bool same =
            std::isnan(expected[i]) ? std::isnan(actual[i]) : actual[i] == expected[i];
        if (!same) {
            return ::testing::AssertionFailure()
                   << "component " << i << " is " << actual[i] << ", expected " << expected[i];
        }
    }
    return ::testing::AssertionSuccess();
}

template <std::size_t N>
::testing::AssertionResult near(const std::array<double, N>& actual,
                                const std::array<double, N>& expected, double tolerance)
{
    for (std::size_t i = 0; i < N; ++i) {
        // The negated <= makes a NaN difference fail, which a plain > test would let through. A
        // tolerance of 0 demands equality.
        if (!(std::abs(actual[i] - expected[i]) <= tolerance)) {
            return ::testing::AssertionFailure()
                   << "component " << i << " is " << actual[i] << ", expected " << expected[i]
                   << " within " << tolerance;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace velmora::Math::test
