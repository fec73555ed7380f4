// AffineTransform kernels: identity and construction sharing their objects, applying,
// inverting and composing through the affine matrix, and frames from two axes.

#include "MathTestSupport.h"

#include "velmora/Math/AffineTransform.h"

namespace velmora::Math {
namespace {

using test::pi;

using test::components;
using test::exactly;
using test::near;
using test::quat;
using test::vec;

// The tests build transforms from a position and a rotation, then compare the parts read back, the
// mapped points and vectors, and the composed or inverted transforms with expected numbers.
// Rotations are listed as x, y, z, w, so {0, 0, 0, 1} is the identity. Sharing is checked by
// comparing pointers; numbers are checked by exactly or, where rounding enters, by near with a
// tolerance of 1e-15. The helper here makes a new quarter turn about z at position (1, 2, 3) on
// each call.
std::shared_ptr<AffineTransform> quarterTurnAt123()
{
    return AffineTransform::from(vec(1, 2, 3), Quat::angle_axis(pi / 2, vec(0, 0, 1)));
}

TEST(TransformKernels, CreateAndFrom)
{
    const auto identity = AffineTransform::create();
    EXPECT_TRUE(exactly(components(*identity->position()), {0, 0, 0}));
    EXPECT_TRUE(exactly(components(*identity->rotation()), {0, 0, 0, 1}));
    EXPECT_TRUE(exactly(components(*identity->transform_vec3_point(vec(1, 2, 3))), {1, 2, 3}));

    // Null selects a default: a missing position reads back as the origin, a missing rotation as
    // the identity.
    const auto defaults = AffineTransform::from(nullptr, nullptr);
    EXPECT_TRUE(exactly(components(*defaults->position()), {0, 0, 0}));
    EXPECT_TRUE(exactly(components(*defaults->rotation()), {0, 0, 0, 1}));

    const auto p = vec(1, 2, 3);
    const auto r = quat(0, 0, 0, 2);
    const auto shared = AffineTransform::from(p, r);
    // EXPECT_EQ on shared pointers compares addresses, so a copy with equal components would fail,
    // and so would a normalised copy of r.
    EXPECT_EQ(shared->position(), p);
    EXPECT_EQ(shared->rotation(), r);
}

TEST(TransformKernels, ApplyInvertAndCompose)
{
    const auto a = quarterTurnAt123();
    const auto b = AffineTransform::from(vec(1, 0, 0), quat(0, 0, 0, 1));

    // The right operand acts first: b moves the origin to (1, 0, 0), the quarter turn takes that
    // to (0, 1, 0), and adding (1, 2, 3) gives (1, 3, 3).
    const auto composed = a * b;
    EXPECT_TRUE(near(components(*composed->position()), {1, 3, 3}, 1e-15));
    EXPECT_TRUE(near(components(*composed->rotation()),
                     {0, 0, 0.7071067811865475, 0.7071067811865476}, 1e-15));
    EXPECT_TRUE(near(components(*a->transform_vec3_point(vec(1, 0, 0))), {1, 3, 3}, 1e-15));
    // A vector is only turned; the position is not added, unlike for the point above.
    EXPECT_TRUE(near(components(*a->transform_vec3_vector(vec(1, 0, 0))), {0, 1, 0}, 1e-15));

    const auto inverse = a->inverse();
    // The position is turned back and then negated: (1, 2, 3) turned by -90 degrees about z is (2,
    // -1, 3), hence (-2, 1, -3).
    EXPECT_TRUE(near(components(*inverse->position()), {-2, 1, -3}, 1e-15));
    EXPECT_TRUE(
        exactly(components(*inverse->rotation()), {0, 0, -0.7071067811865475, 0.7071067811865476}));
    const auto roundTrip = a * inverse;
    EXPECT_TRUE(near(components(*roundTrip->position()), {0, 0, 0}, 1e-15));
    EXPECT_TRUE(near(components(*roundTrip->rotation()), {0, 0, 0, 1}, 1e-15));

    const auto inverseOf = AffineTransform::inverse_of(a->position(), a->rotation());
    EXPECT_TRUE(exactly(components(*inverseOf->position()), components(*inverse->position())));
    EXPECT_TRUE(exactly(components(*AffineTransform::inverse_of(nullptr, nullptr)->rotation()),
                        {0, 0, 0, 1}));
}

TEST(TransformKernels, RotationIsNormalisedBeforeUseButTheInverseKeepsItsScale)
{
    const auto scaled = AffineTransform::from(vec(0, 0, 0), quat(0, 0, 0, 2));
    EXPECT_TRUE(exactly(components(*scaled->transform_vec3_point(vec(1, 2, 3))), {1, 2, 3}));
    // The inverse rotation is the conjugate: x, y and z change sign and w stays 2. Dividing by the
    // squared length, 4, would give 0.5 instead.
    EXPECT_TRUE(exactly(components(*scaled->inverse()->rotation()), {-0.0, -0.0, -0.0, 2}));
}

TEST(TransformKernels, CompositionNeverHasANegativeW)
{
    // Two turns of 3 radians about z: the quaternion product has w < 0, the composition not.
    const auto turn = AffineTransform::from(vec(0, 0, 0), Quat::angle_axis(3.0, vec(0, 0, 1)));
    // The half angles add up to 3 radians, so w is cos 3, about -0.99. Negating all four
    // components keeps the same rotation and makes w positive.
    const auto product = turn->rotation() * turn->rotation();
    ASSERT_LT(product->w(), 0.0);
    const auto composed = (turn * turn)->rotation();
    EXPECT_GE(composed->w(), 0.0);
    EXPECT_TRUE(near(components(*composed), components(*(-product)), 1e-15));
}

TEST(TransformKernels, FromAxes)
{
    struct Case {
        std::array<double, 3> mainAxis, normal;
        std::array<double, 4> expected;
    };
    // The main axis becomes the frame's z and the normal its x, with y = z × x. In the third row z
    // goes to x, x to y and y to z, a turn of 120 degrees about (1, 1, 1), hence four halves.
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 0, 0, 1}},
        {{0, 0, 1}, {0, 1, 0}, {0, 0, 0.7071067811865475, 0.7071067811865476}},
        {{1, 0, 0}, {0, 1, 0}, {0.5, 0.5, 0.5, 0.5}},
        {{0, 0, 1}, {0, 0, 2}, {0, 0, 0, 1}},  // normal along the main axis
        {{0, 0, 1}, {0, 0, -1}, {0, 0, 0, 1}}, // normal opposite: no x direction left
    };
    for (const auto& c : cases) {
        const auto p = vec(4, 5, 6);
        const auto frame =
            AffineTransform::from_axes(vec(c.mainAxis[0], c.mainAxis[1], c.mainAxis[2]),
                                       vec(c.normal[0], c.normal[1], c.normal[2]), p);
        EXPECT_TRUE(near(components(*frame->rotation()), c.expected, 1e-15))
            << c.mainAxis[0] << " " << c.normal[1];
        EXPECT_EQ(frame->position(), p);
    }
    const auto frame = AffineTransform::from_axes(vec(1, 0, 0), vec(0, 1, 0), vec(0, 0, 0));
    EXPECT_TRUE(near(components(*frame->transform_vec3_vector(vec(1, 0, 0))), {0, 1, 0}, 1e-15));
    EXPECT_TRUE(near(components(*frame->transform_vec3_vector(vec(0, 0, 1))), {1, 0, 0}, 1e-15));
    EXPECT_TRUE(exactly(
        components(*AffineTransform::from_axes(vec(0, 0, 1), vec(1, 0, 0), nullptr)->position()),
        {0, 0, 0}));
}

} // namespace
} // namespace velmora::Math
