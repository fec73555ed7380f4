// Quat kernels: the Hamilton product, inverse, normalisation, rotation, angle-axis and
// from-to construction, and all 24 Euler-angle orders against the rotations they stand for.

#include "MathTestSupport.h"

#include <limits>
#include <string>

namespace velmora::Math {
namespace {

using test::pi;

using test::components;
using test::exactly;
using test::near;
using test::quat;
using test::vec;

// The two values differ in the last digit because the sine and cosine of the rounded angle round
// differently. Exact comparisons need both, so they cannot be merged into one constant.
constexpr double half = 0.7071067811865475;    // sin(pi/4)
constexpr double halfCos = 0.7071067811865476; // cos(pi/4)

TEST(QuatKernels, AngleAxis)
{
    struct Case {
        double angle;
        std::array<double, 3> axis;
        std::array<double, 4> expected;
    };
    // The result is the unit axis times sin(angle / 2), with cos(angle / 2) as w. An axis of
    // length 5 must give the same bits as the unit axis, so it is normalised first. A zero axis,
    // or one as short as 1e-17, has no usable direction and gives the identity whatever the angle.
    const Case cases[] = {
        {pi / 2, {0, 0, 1}, {0, 0, half, halfCos}},
        {pi / 2, {0, 0, 5}, {0, 0, half, halfCos}},
        {1, {0, 0, 0}, {0, 0, 0, 1}},
        {1, {1e-17, 0, 0}, {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        const auto q = Quat::angle_axis(c.angle, vec(c.axis[0], c.axis[1], c.axis[2]));
        EXPECT_TRUE(exactly(components(*q), c.expected)) << c.axis[2];
    }
}

TEST(QuatKernels, FromTo)
{
    struct Case {
        std::array<double, 3> from, to;
        std::array<double, 4> expected;
    };
    // Lengths do not matter: (2, 0, 0) is parallel to (1, 0, 0) and gives the identity. Opposite
    // vectors have a zero cross product, so the axis has to come from elsewhere. Their w is
    // exactly 0, whereas cos(pi / 2) in doubles is about 6e-17, so they cannot go through the
    // general angle formula. A zero vector gives four zeros, which callers must not take for a
    // rotation.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, half, halfCos}},
        {{1, 0, 0}, {2, 0, 0}, {0, 0, 0, 1}},
        {{1, 0, 0}, {-1, 0, 0}, {0, -1, 0, 0}}, // half turn about the orthogonal axis
        {{0, 0, 1}, {0, 0, -1}, {-1, 0, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 0, 0}}, // not a unit quaternion
    };
    for (const auto& c : cases) {
        const auto q =
            Quat::from_to(vec(c.from[0], c.from[1], c.from[2]), vec(c.to[0], c.to[1], c.to[2]));
        EXPECT_TRUE(exactly(components(*q), c.expected)) << c.from[0] << " " << c.to[0];
    }
    // fmax turns a NaN cosine into -1, so the angle is pi and w = cos(pi/2), not NaN.
    const auto fromNan =
        Quat::from_to(vec(std::numeric_limits<double>::quiet_NaN(), 0, 0), vec(1, 0, 0));
    // The expected value is the computed cosine, about 6e-17 and not 0, because the double pi is
    // not exactly pi.
    EXPECT_EQ(fromNan->w(), std::cos(pi / 2));
}

TEST(QuatKernels, NormalReturnsItsArgumentWhenTheNormIsNotPositive)
{
    const auto zero = quat(0, 0, 0, 0);
    // Compares pointers: the caller gets its own object back, so the result may share state with
    // the argument.
    EXPECT_EQ(Quat::normal(zero), zero);
    const auto notANumber = quat(std::numeric_limits<double>::quiet_NaN(), 0, 0, 1);
    // A NaN norm fails a "greater than zero" test just as a zero norm does, so it takes the same
    // way out.
    EXPECT_EQ(Quat::normal(notANumber), notANumber);
    const auto scaled = quat(0, 0, 0, 2);
    const auto unit = Quat::normal(scaled);
    // With a positive norm the result is a new object, and the argument must keep its value, as
    // checked below.
    EXPECT_NE(unit, scaled);
    EXPECT_TRUE(exactly(components(*unit), {0, 0, 0, 1}));
    EXPECT_TRUE(exactly(components(*scaled), {0, 0, 0, 2}));
}

TEST(QuatKernels, AlgebraConjugateAndInverse)
{
    const auto q = quat(1, 2, 3, 4);
    const auto r = quat(-2, 0.5, 1, 3);
    // The inverse is the conjugate divided by the squared norm, 1 + 4 + 9 + 16 = 30.
    EXPECT_TRUE(exactly(components(*q->inverse()), {-1.0 / 30, -2.0 / 30, -3.0 / 30, 4.0 / 30}));
    // For a zero quaternion that division is 0 / 0, so the expected result is NaN in all four
    // components and no exception.
    EXPECT_TRUE(exactly(
        components(*quat(0, 0, 0, 0)->inverse()),
        {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(),
         std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()}));
    EXPECT_TRUE(exactly(components(*q->conj()), {-1, -2, -3, 4}));
    EXPECT_TRUE(exactly(components(*(-q)), {-1, -2, -3, -4}));
    EXPECT_TRUE(near(components(*(q / q)), {0, 0, 0, 1}, 1e-15));
    // Hamilton product, q first, r applied first.
    EXPECT_TRUE(exactly(components(*(q * r)), {-4.5, 1, 17.5, 10}));
    // In unit quaternions, k * i = j. Swapping the factors would give -j, so this row catches a
    // reversed product.
    EXPECT_TRUE(exactly(components(*(quat(0, 0, 1, 0) * quat(1, 0, 0, 0))), {0, 1, 0, 0}));
    EXPECT_TRUE(exactly(components(*(q * 2.0)), {2, 4, 6, 8}));
    EXPECT_TRUE(exactly(components(*(2.0 * q)), {2, 4, 6, 8}));
    EXPECT_TRUE(exactly(components(*(q / 2.0)), {0.5, 1, 1.5, 2}));
    EXPECT_TRUE(exactly(components(*(q + r)), {-1, 2.5, 4, 7}));
    EXPECT_TRUE(exactly(components(*(q - r)), {3, 1.5, 2, 1}));
    // With a tolerance of 0, division must equal multiplication by the inverse to the last bit.
    EXPECT_TRUE(near(components(*(q / r)), components(*(q * r->inverse())), 0));
}

TEST(QuatKernels, RotateDoesNotNormalise)
{
    const auto quarter = quat(0, 0, half, halfCos);
    EXPECT_TRUE(near(components(*quarter->rotate(vec(1, 0, 0))), {0, 1, 0}, 1e-15));
    // Twice a unit quaternion has a squared norm of 4, and rotate applies it as it is, so the
    // rotated vector comes out four times as long. The tolerance is wider than above to suit the
    // larger value.
    const auto doubled = quat(0, 0, 2 * half, 2 * halfCos);
    EXPECT_TRUE(near(components(*doubled->rotate(vec(1, 0, 0))), {0, 4, 0}, 1e-14));
}

// One row per order code: the named kernel, its code and the product it stands for, written as
// axis letters with the index of their angle, left factor first ("z3y2x1" is
// qz(t3) ⊗ qy(t2) ⊗ qx(t1)).
struct EulerRow {
    // Three axis letters and a final 's' for static or 'r' for rotating axes. staticTwin and the
    // main test read these letters by position.
    const char* name;
    std::shared_ptr<Quat> (*kernel)(double, double, double);
    // The number that makes from_euler_angles_ordered choose this same order.
    int code;
    // Read two characters at a time by productOfRotations, so a letter must be followed by its
    // digit from 1 to 3.
    const char* rotation;
};

// Even codes are static orders and odd codes rotating ones. A static order abc multiplies as c3 b2
// a1, a rotating one as a1 b2 c3. The rotating row after a static row has the same axis letters in
// its product with the angle indexes reversed: "z3y2x1" is followed by "z1y2x3".
const EulerRow eulerRows[] = {
    {"xyzs", &Quat::from_euler_angles_xyzs, 0, "z3y2x1"},
    {"zyxr", &Quat::from_euler_angles_zyxr, 1, "z1y2x3"},
    {"xyxs", &Quat::from_euler_angles_xyxs, 2, "x3y2x1"},
    {"xyxr", &Quat::from_euler_angles_xyxr, 3, "x1y2x3"},
    {"xzys", &Quat::from_euler_angles_xzys, 4, "y3z2x1"},
    {"yzxr", &Quat::from_euler_angles_yzxr, 5, "y1z2x3"},
    {"xzxs", &Quat::from_euler_angles_xzxs, 6, "x3z2x1"},
    {"xzxr", &Quat::from_euler_angles_xzxr, 7, "x1z2x3"},
    {"yzxs", &Quat::from_euler_angles_yzxs, 8, "x3z2y1"},
    {"xzyr", &Quat::from_euler_angles_xzyr, 9, "x1z2y3"},
    {"yzys", &Quat::from_euler_angles_yzys, 10, "y3z2y1"},
    {"yzyr", &Quat::from_euler_angles_yzyr, 11, "y1z2y3"},
    {"yxzs", &Quat::from_euler_angles_yxzs, 12, "z3x2y1"},
    {"zxyr", &Quat::from_euler_angles_zxyr, 13, "z1x2y3"},
    {"yxys", &Quat::from_euler_angles_yxys, 14, "y3x2y1"},
    {"yxyr", &Quat::from_euler_angles_yxyr, 15, "y1x2y3"},
    {"zxys", &Quat::from_euler_angles_zxys, 16, "y3x2z1"},
    {"yxzr", &Quat::from_euler_angles_yxzr, 17, "y1x2z3"},
    {"zxzs", &Quat::from_euler_angles_zxzs, 18, "z3x2z1"},
    {"zxzr", &Quat::from_euler_angles_zxzr, 19, "z1x2z3"},
    {"zyxs", &Quat::from_euler_angles_zyxs, 20, "x3y2z1"},
    {"xyzr", &Quat::from_euler_angles_xyzr, 21, "x1y2z3"},
    {"zyzs", &Quat::from_euler_angles_zyzs, 22, "z3y2z1"},
    {"zyzr", &Quat::from_euler_angles_zyzr, 23, "z1y2z3"},
};

// Letters other than 'x' and 'y' fall through to the z axis, so the table must use just these
// three.
std::shared_ptr<Vec3> axisNamed(char letter)
{
    return letter == 'x' ? Vec3::X_AXIS() : letter == 'y' ? Vec3::Y_AXIS() : Vec3::Z_AXIS();
}

// Builds the reference value from angle_axis and the quaternion product alone, independently of
// the Euler kernels. The array is taken by reference to keep its length of 3 in the type.
std::shared_ptr<Quat> productOfRotations(const std::string& rotation, const double (&t)[3])
{
    std::shared_ptr<Quat> result;
    for (std::size_t n = 0; n < rotation.size(); n += 2) {
        // The digit counts from 1 and the array from 0: in "z3y2x1" the first pair picks t[2] and
        // the z axis.
        const auto factor = Quat::angle_axis(t[rotation[n + 1] - '1'], axisNamed(rotation[n]));
        // New factors go on the right, which keeps the written order. The empty starting pointer
        // stands for "no factor yet", because a product with it would raise an error.
        result = result ? result * factor : factor;
    }
    return result;
}

// The rotating order named abc is the static order cba with the angles reversed.
const EulerRow& staticTwin(const EulerRow& row)
{
    const std::string name = row.name;
    // For "zyxr" this gives "xyzs".
    const std::string twin = {name[2], name[1], name[0], 's'};
    for (const auto& candidate : eulerRows) {
        if (twin == candidate.name) {
            return candidate;
        }
    }
    // A missing twin means the table itself is incomplete, so it ends the test with an exception
    // instead of comparing against some other row.
    throw std::logic_error("no static twin for " + name);
}

TEST(QuatEulerAngles, EveryOrderIsItsProductOfRotations)
{
    // The angles differ within a set, so swapped arguments show up, and some exceed pi / 2, so the
    // kernels are not tried on small rotations alone.
    const double angleSets[][3] = {{0.3, -0.7, 1.1}, {2.5, 1.2, -3.0}, {-0.1, 3.1, 0.4}};
    for (const auto& row : eulerRows) {
        for (const auto& t : angleSets) {
            const auto q = row.kernel(t[0], t[1], t[2]);
            // Components are compared with their sign. The negated quaternion would be the same
            // rotation but fails here, so the kernels must also agree on the sign of the product.
            EXPECT_TRUE(
                near(components(*q), components(*productOfRotations(row.rotation, t)), 1e-15))
                << row.name << " at " << t[0] << ", " << t[1] << ", " << t[2];
            // Choosing the order by code must give the same bits as the named kernel, hence no
            // tolerance.
            EXPECT_TRUE(exactly(components(*q), components(*Quat::from_euler_angles_ordered(
                                                    t[0], t[1], t[2], row.code))))
                << row.name;
            // For example, zyxr(0.3, -0.7, 1.1) must equal xyzs(1.1, -0.7, 0.3) exactly.
            if (row.name[3] == 'r') {
                EXPECT_TRUE(
                    exactly(components(*q), components(*staticTwin(row).kernel(t[2], t[1], t[0]))))
                    << row.name;
            }
        }
    }
}

TEST(QuatEulerAngles, KnownValues)
{
    // With a single non-zero angle, the result shows which axis the first argument belongs to: x
    // for xyzs and, below, z for zyxr.
    EXPECT_TRUE(
        exactly(components(*Quat::from_euler_angles_xyzs(pi / 2, 0, 0)), {half, 0, 0, halfCos}));
    EXPECT_TRUE(
        exactly(components(*Quat::from_euler_angles_zyxr(pi / 2, 0, 0)), {0, 0, half, halfCos}));
    // Fixed numbers do not depend on angle_axis or the product, so an error shared by those and
    // the Euler kernels would still show. The same angles in static and rotating order give
    // different rotations.
    EXPECT_TRUE(
        near(components(*Quat::from_euler_angles_xyzs(0.3, -0.7, 1.1)),
             {0.29689154005806323, -0.21567241009038496, 0.5291698089444968, 0.7650621793484506},
             1e-15));
    EXPECT_TRUE(
        near(components(*Quat::from_euler_angles_xyzr(0.3, -0.7, 1.1)),
             {-0.057539988180335386, -0.3624200943552256, 0.4417996722272436, 0.8186292656554958},
             1e-15));
}

} // namespace
} // namespace velmora::Math
