// Vectors compared component by component, to the last bits a transform may round.
#pragma once

#include "kvo/Vec3.h"

#include <gtest/gtest.h>

namespace kvo {

inline void expectNear(const Vec3& actual, const Vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
    EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

} // namespace kvo
