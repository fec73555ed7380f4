// Vec3, Vec2 and Line kernels: summation order, the unit-vector rule, the axis choice of the
// orthogonal vector, the signed angle and the objects a line shares.

#include "MathTestSupport.h"

#include "velmora/Math/Line.h"
#include "velmora/Math/Vec2.h"

#include <cmath>
#include <limits>

namespace velmora::Math {
namespace {

using test::inf;
using test::nan;
using test::pi;

using test::components;
using test::exactly;
using test::vec;

// The tests feed small tables and single values to the vector and line kernels and compare most
// results bit for bit, so they fix the order of the floating-point steps as well as the
// mathematical result. Components are compared through exactly or plain EXPECT_EQ, with no
// tolerance. Where shared pointers themselves are compared, the check is about identity: whether a
// call returned a new object or kept the one it was given.
TEST(Vec3Kernels, UnitVectorMultipliesByTheReciprocal)
{
    struct Case {
        std::array<double, 3> v;
        std::array<double, 3> expected;
    };
    // A zero squared length skips the scaling, which would otherwise give NaN or infinity. For
    // 1e-170 the square would be 1e-340, below the smallest double. A NaN length is not caught by
    // that rule, so it spreads to all three components.
    const Case cases[] = {
        {{3, 4, 0}, {0.6000000000000001, 0.8, 0}}, // 3 * (1/5), not 3 / 5
        {{0, 0, 0}, {0, 0, 0}},
        {{1e-170, 0, 0}, {1e-170, 0, 0}}, // squared length underflows to 0: unchanged
        {{0, -2, 0}, {0, -1, 0}},
        {{nan, 1, 0}, {nan, nan, nan}},
    };
    for (const auto& c : cases) {
        const auto v = vec(c.v[0], c.v[1], c.v[2]);
        const auto n = v->normal();
        // The result is a separate object even when its components equal the input's, as in the
        // zero and underflow rows.
        EXPECT_NE(n, v);
        EXPECT_TRUE(exactly(components(*n), c.expected)) << c.v[0] << " " << c.v[1];
    }
    EXPECT_TRUE(exactly(components(*vec(3, 4, 0)), {3, 4, 0})) << "operand unchanged";
}

TEST(Vec3Kernels, LengthDotCrossAndOperators)
{
    const auto a = vec(1, 2, 3);
    const auto b = vec(4, 5, 6);
    EXPECT_EQ(a * b, 32.0);
    EXPECT_EQ(a->dot(b), 32.0);
    EXPECT_EQ(vec(2, 3, 6)->length(), 7.0);
    EXPECT_TRUE(exactly(components(*a->cross(b)), {-3, 6, -3}));
    EXPECT_TRUE(exactly(components(*Vec3::X_AXIS()->cross(Vec3::Y_AXIS())), {0, 0, 1}));
    EXPECT_TRUE(exactly(components(*(a + b)), {5, 7, 9}));
    EXPECT_TRUE(exactly(components(*(a - b)), {-3, -3, -3}));
    EXPECT_TRUE(exactly(components(*(-a)), {-1, -2, -3}));
    EXPECT_TRUE(exactly(components(*(a * 2.0)), {2, 4, 6}));
    EXPECT_TRUE(exactly(components(*(2.0 * a)), {2, 4, 6}));
    EXPECT_TRUE(exactly(components(*(a / 2.0)), {0.5, 1, 1.5}));
    // Division by zero does not throw; it follows IEEE arithmetic, so 1/0 is infinity and 0/0 is
    // NaN.
    EXPECT_TRUE(exactly(components(*(Vec3::X_AXIS() / 0.0)), {inf, nan, nan}));
    // (x·x + y·y) + z·z: a different order rounds differently here.
    EXPECT_EQ(vec(1, 1e16, -1e16)->dot(vec(1, 1, 1)), 0.0);
    // 1 + 1e16 rounds back to 1e16, and taking 1e16 away leaves 0. Adding the last two terms first
    // would leave 1. The operator has to keep the same order as dot.
    EXPECT_EQ(vec(1, 1e16, -1e16) * vec(1, 1, 1), 0.0);
}

TEST(Vec3Kernels, AxisConstantsAreFreshObjects)
{
    // Two calls give two objects, so an axis constant has to be recognised by its components, not
    // by its pointer.
    EXPECT_NE(Vec3::X_AXIS(), Vec3::X_AXIS());
    EXPECT_TRUE(exactly(components(*Vec3::X_AXIS()), {1, 0, 0}));
    EXPECT_TRUE(exactly(components(*Vec3::Y_AXIS()), {0, 1, 0}));
    EXPECT_TRUE(exactly(components(*Vec3::Z_AXIS()), {0, 0, 1}));
}

TEST(Vec3Kernels, OrthogonalUnitVectorTakesTheAxisOfTheSmallestComponent)
{
    struct Case {
        std::array<double, 3> v;
        std::array<double, 3> expected;
    };
    // The expected vector is v × axis, scaled to unit length. For (2, 3, 1) the axis is z, the
    // cross product is (3, -2, 0), and dividing by √13 gives about (0.832, -0.555, 0). Changing
    // the tie rule or swapping the operands would change signs or axes here. The zero vector has
    // no direction and stays zero.
    const Case cases[] = {
        {{1, 0, 0}, {0, -1, 0}},                                   // tie of y and z: z
        {{0, 1, 0}, {1, 0, 0}},                                    // tie of x and z: z
        {{0, 0, 1}, {-1, 0, 0}},                                   // tie of x and y: y
        {{1, 1, 1}, {0.7071067811865475, -0.7071067811865475, 0}}, // three-way tie: z
        {{0, 0, 0}, {0, 0, 0}},
        {{2, 3, 1}, {0.8320502943378437, -0.5547001962252291, 0}}, // z smallest
        {{1, 3, 2}, {0, 0.5547001962252291, -0.8320502943378437}}, // x smallest
        {{3, 1, 2}, {-0.5547001962252291, 0, 0.8320502943378437}}, // y smallest
    };
    for (const auto& c : cases) {
        const auto o = vec(c.v[0], c.v[1], c.v[2])->get_orthogonal_unit_vector();
        EXPECT_TRUE(exactly(components(*o), c.expected))
            << c.v[0] << " " << c.v[1] << " " << c.v[2];
    }
}

TEST(Vec3Kernels, SignedAngleBetweenVectors)
{
    struct Case {
        std::array<double, 3> a, b, reference;
        double expected;
    };
    // The sign comes from a × b against the reference, and only a negative result flips the angle.
    // A zero reference therefore leaves it positive, and so do opposite vectors, whose cross
    // product is zero: the result is pi even with the reference along -z. A vector of length 1e-9
    // on either side counts as having no direction and gives 0. Without the clamp in the last row,
    // the arc cosine of a value above 1 would be NaN.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1.5707963267948966},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}, -1.5707963267948966},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}, 1.5707963267948966},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1e-300}, 1.5707963267948966}, // only the sign counts
        {{1, 0, 0}, {-2, 0, 0}, {0, 0, -1}, pi},
        {{1e-9, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0},
        {{0, 1, 0}, {1e-9, 0, 0}, {0, 0, 1}, 0},
        {{1, 1, 1}, {1, 1, 1}, {0, 0, 1}, 0}, // the unit vectors' dot rounds to 1 + 2^-52: clamped
    };
    for (const auto& c : cases) {
        const double angle =
            Vec3::angle_between_vectors(vec(c.a[0], c.a[1], c.a[2]), vec(c.b[0], c.b[1], c.b[2]),
                                        vec(c.reference[0], c.reference[1], c.reference[2]));
        EXPECT_EQ(angle, c.expected) << c.a[0] << " " << c.b[0] << " " << c.reference[2];
    }
    // NaN input must come out as NaN and not be turned into 0 or pi by the short-vector rule or
    // the clamp.
    EXPECT_TRUE(
        std::isnan(Vec3::angle_between_vectors(vec(nan, 0, 0), vec(1, 0, 0), vec(0, 0, 1))));
}

TEST(Vec2Kernels, SameFamilyAsVec3)
{
    const auto a = Vec2::from_xy(3, 4);
    const auto b = Vec2::from_xy(1, 2);
    EXPECT_EQ(a->length(), 5.0);
    EXPECT_EQ(a->dot(b), 11.0);
    EXPECT_EQ(a * b, 11.0);
    const auto n = a->normal();
    // The reciprocal rule of Vec3 applies here too: 3 * 0.2 gives 0.6000000000000001, while 3 / 5
    // would give 0.6.
    EXPECT_EQ(n->x(), 0.6000000000000001);
    EXPECT_EQ(n->y(), 0.8);
    const auto zero = Vec2::from_xy(0, 0)->normal();
    EXPECT_EQ(zero->x(), 0.0);
    EXPECT_EQ(zero->y(), 0.0);
    const auto sum = a + b;
    const auto difference = a - b;
    const auto negated = -a;
    const auto left = a * 2.0;
    const auto right = 2.0 * a;
    const auto quotient = a / 2.0;
    EXPECT_EQ(std::make_pair(sum->x(), sum->y()), std::make_pair(4.0, 6.0));
    EXPECT_EQ(std::make_pair(difference->x(), difference->y()), std::make_pair(2.0, 2.0));
    EXPECT_EQ(std::make_pair(negated->x(), negated->y()), std::make_pair(-3.0, -4.0));
    EXPECT_EQ(std::make_pair(left->x(), left->y()), std::make_pair(6.0, 8.0));
    EXPECT_EQ(std::make_pair(right->x(), right->y()), std::make_pair(6.0, 8.0));
    EXPECT_EQ(std::make_pair(quotient->x(), quotient->y()), std::make_pair(1.5, 2.0));
    EXPECT_NE(Vec2::X_AXIS(), Vec2::X_AXIS());
    EXPECT_EQ(std::make_pair(Vec2::Y_AXIS()->x(), Vec2::Y_AXIS()->y()), std::make_pair(0.0, 1.0));
}

TEST(LineKernels, FromPointsSharesThePoints)
{
    const auto start = vec(1, 2, 3);
    const auto end = vec(4, 5, 6);
    const auto line = Line::from_points(start, end);
    // These compare addresses: the line hands back the very point objects it was given, not
    // copies.
    EXPECT_EQ(line->start(), start);
    EXPECT_EQ(line->end(), end);
    const auto open = Line::from_points(nullptr, end);
    // A null end point is accepted and reads back as null; no default point takes its place.
    EXPECT_EQ(open->start(), nullptr);
    EXPECT_EQ(open->end(), end);
}

} // namespace
} // namespace velmora::Math
