// Matrix3x3 and Matrix4x4 kernels: construction from lists, products in their summation order,
// the affine matrix of a translation and a quaternion, and the quaternion read back from it.

#include "MathTestSupport.h"

#include "velmora/Math/Matrix3x3.h"
#include "velmora/Math/Matrix4x4.h"

namespace velmora::Math {
namespace {

using test::components;
using test::exactly;
using test::quat;
using test::vec;

// Row by row, with the row as the first index digit, so an expected list reads like the written
// matrix.
std::array<double, 9> elements(const Matrix3x3& m)
{
    return {m.e00(), m.e01(), m.e02(), m.e10(), m.e11(), m.e12(), m.e20(), m.e21(), m.e22()};
}

std::array<double, 16> elements(const Matrix4x4& m)
{
    return {m.e00(), m.e01(), m.e02(), m.e03(), m.e10(), m.e11(), m.e12(), m.e13(),
            m.e20(), m.e21(), m.e22(), m.e23(), m.e30(), m.e31(), m.e32(), m.e33()};
}

// The four values land at positions 0, 5, 10 and 15 of the row-major list.
std::shared_ptr<Matrix4x4> diagonal4(double a, double b, double c, double d)
{
    return Matrix4x4::from_row_major(a, 0, 0, 0, 0, b, 0, 0, 0, 0, c, 0, 0, 0, 0, d);
}

TEST(Matrix3x3Kernels, ConstructionAndProducts)
{
    const auto rows = Matrix3x3::from_rows({1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    EXPECT_TRUE(exactly(elements(*rows), {1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Multiplying by the x axis must give the first column. A row-vector convention would give the
    // first row, {1, 2, 3}, instead.
    EXPECT_TRUE(exactly(components(*(rows * vec(1, 0, 0))), {1, 4, 7}));
    // The same three lists taken as columns are the transpose of the matrix they make as rows.
    EXPECT_TRUE(exactly(elements(*Matrix3x3::from_columns({1, 2, 3}, {4, 5, 6}, {7, 8, 9})),
                        elements(*Matrix3x3::from_rows({1, 4, 7}, {2, 5, 8}, {3, 6, 9}))));
    // Elements beyond the third are ignored: the two 99s change nothing. Lists that are too short
    // are an error instead.
    EXPECT_TRUE(exactly(elements(*Matrix3x3::from_rows({1, 2, 3, 99}, {4, 5, 6}, {7, 8, 9, 99})),
                        elements(*rows)));
    EXPECT_TRUE(exactly(components(*(Matrix3x3::diag(1, 2, 3) * vec(1, 1, 1))), {1, 2, 3}));
    EXPECT_TRUE(exactly(elements(*Matrix3x3::diag(1, 2, 3)), {1, 0, 0, 0, 2, 0, 0, 0, 3}));
    EXPECT_TRUE(exactly(elements(*(rows + rows)), {2, 4, 6, 8, 10, 12, 14, 16, 18}));
    EXPECT_TRUE(exactly(elements(*(rows - rows)), {0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The first element is 1*1 + 2*4 + 3*7 = 30.
    EXPECT_TRUE(exactly(elements(*(rows * rows)), {30, 36, 42, 66, 81, 96, 102, 126, 150}));
    // Terms added from k = 0 up: (1e16 + 1) - 1e16 is 0, any other order gives 1.
    const auto big = Matrix3x3::from_rows({1, 1e16, -1e16}, {0, 0, 0}, {0, 0, 0});
    // The first column is all ones, so element e00 of the product adds up the first row of big
    // unchanged, term by term.
    const auto ones = Matrix3x3::from_rows({1, 0, 0}, {1, 0, 0}, {1, 0, 0});
    EXPECT_EQ((big * ones)->e00(), 0.0);
    EXPECT_EQ((big * vec(1, 1, 1))->x(), 0.0);
}

TEST(Matrix4x4Kernels, ConstructionCopyTransposeAndProducts)
{
    // The last row has a fifth element, 17, which must be ignored.
    const auto rows =
        Matrix4x4::from_rows({1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16, 17});
    EXPECT_TRUE(exactly(elements(*rows), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    const auto columns =
        Matrix4x4::from_columns({1, 5, 9, 13}, {2, 6, 10, 14}, {3, 7, 11, 15}, {4, 8, 12, 16});
    EXPECT_TRUE(exactly(elements(*columns), elements(*rows)));
    const auto copy = rows->copy();
    // Compares the pointers: copy has to return a new object with equal elements, not a second
    // handle on the same one.
    EXPECT_NE(copy, rows);
    EXPECT_TRUE(exactly(elements(*copy), elements(*rows)));
    EXPECT_TRUE(exactly(elements(*rows->transpose()),
                        {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}));
    // The translation sits in the top three elements of the last column, e03, e13 and e23.
    EXPECT_TRUE(exactly(components(*rows->get_affine_translation()), {4, 8, 12}));
    EXPECT_TRUE(exactly(elements(*(rows + rows)),
                        {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32}));
    // The empty braces value-initialise the expected array to sixteen zeros; its size is deduced
    // from the first argument alone.
    EXPECT_TRUE(exactly(elements(*(rows - copy)), {}));
    // The first element is 1*1 + 2*5 + 3*9 + 4*13 = 90.
    EXPECT_TRUE(exactly(elements(*(rows * rows)), {90, 100, 110, 120, 202, 228, 254, 280, 314, 356,
                                                   398, 440, 426, 484, 542, 600}));
    const auto big =
        Matrix4x4::from_rows({1, 1e16, -1e16, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0});
    // Same check of the summation order as for 3x3. The fourth term is 0 * 1 and does not affect
    // the rounding.
    const auto ones = Matrix4x4::from_rows({1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0});
    EXPECT_EQ((big * ones)->e00(), 0.0);
}

TEST(Matrix4x4Kernels, FromVec3QuatNormalisesTheRotation)
{
    // A quaternion of norm 2 along w must give the identity rotation, with the translation in the
    // last column and 0, 0, 0, 1 as the bottom row.
    const auto scaled = Matrix4x4::from_vec3_quat(vec(1, 2, 3), quat(0, 0, 0, 2));
    EXPECT_TRUE(exactly(elements(*scaled), {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}));
    // A zero quaternion cannot be normalised. It has to act as the identity rotation and not fill
    // the matrix with NaN.
    const auto zero = Matrix4x4::from_vec3_quat(vec(1, 2, 3), quat(0, 0, 0, 0));
    EXPECT_TRUE(exactly(elements(*zero), elements(*scaled)));
    // A quarter turn about z sends x to y, so the first column is (0, 1, 0). The entries come from
    // rounded factors, hence the tolerance.
    const auto quarter =
        Matrix4x4::from_vec3_quat(vec(0, 0, 0), quat(0, 0, 0.7071067811865475, 0.7071067811865476));
    EXPECT_TRUE(
        test::near(elements(*quarter), {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1e-15));
}

TEST(Matrix4x4Kernels, AffineRotationBranchesAndSign)
{
    struct Case {
        const char* description;
        std::shared_ptr<Matrix4x4> matrix;
        std::array<double, 4> expected;
    };
    // The matrices are chosen by their diagonal, which decides the component the quaternion is
    // computed from. With a trace of 0, w is sqrt(1 + 0) / 2 = 0.5, the zero matrix row. In the
    // last row the trace is -0.6, x is sqrt(1 + 1 + 0.8 + 0.8) / 2 = 0.9487 and w is (-0.6 - 0.6)
    // / (4 * 0.9487) = -0.3162; both then change sign.
    const Case cases[] = {
        {"identity", diagonal4(1, 1, 1, 1), {0, 0, 0, 1}},
        {"half turn about x", diagonal4(1, -1, -1, 1), {1, 0, 0, 0}},
        {"half turn about y", diagonal4(-1, 1, -1, 1), {0, 1, 0, 0}},
        {"half turn about z", diagonal4(-1, -1, 1, 1), {0, 0, 1, 0}},
        {"zero matrix", diagonal4(0, 0, 0, 0), {0, 0, 0, 0.5}},
        {"from w = -1", Matrix4x4::from_vec3_quat(vec(1, 2, 3), quat(0, 0, 0, -1)), {0, 0, 0, 1}},
        {"w negative in the quaternion",
         Matrix4x4::from_vec3_quat(vec(0, 0, 0),
                                   quat(0, 0, -0.7071067811865475, -0.7071067811865476)),
         {0, 0, 0.7071067811865475, 0.7071067811865476}},
        // x branch with e21 - e12 < 0: the sign turns every component over.
        {"x branch, negative w",
         Matrix4x4::from_row_major(1, 0, 0, 0, 0, -0.8, 0.6, 0, 0, -0.6, -0.8, 0, 0, 0, 0, 1),
         {-0.9486832980505138, 0, 0, 0.31622776601683794}},
    };
    for (const auto& c : cases) {
        const auto q = c.matrix->get_affine_rotation();
        EXPECT_TRUE(test::near(components(*q), c.expected, 1e-15)) << c.description;
        // A quaternion and its negative give the same matrix, so the sign cannot be recovered from
        // it. The kernel settles this by returning the one whose w is not negative.
        EXPECT_GE(q->w(), 0.0) << c.description;
    }
}

} // namespace
} // namespace velmora::Math
