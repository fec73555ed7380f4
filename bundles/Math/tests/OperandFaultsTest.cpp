// Kernels given an empty operand or a list too short raise a runtime error that names the
// kernel and what is missing, instead of reading through an empty pointer or past a list.

#include "MathTestSupport.h"

#include "velmora/Math/AffineTransform.h"
#include "velmora/Math/Matrix3x3.h"
#include "velmora/Math/Matrix4x4.h"
#include "velmora/Math/Vec2.h"

#include <functional>
#include <stdexcept>
#include <string>

namespace velmora::Math {
namespace {

using test::quat;
using test::vec;

// Pairs the complete message with a call that must raise it. The calls return nothing, so kernels
// with different result types fit in one table.
struct FaultCase {
    std::string expected;
    std::function<void()> call;
};

// Runs the call and compares the whole text, so a kernel that blames the wrong operand fails even
// though it throws. An exception that is not a runtime_error is not caught here and is left to
// GoogleTest to report.
void expectFault(const FaultCase& c)
{
    try {
        c.call();
        // Reached only when the call returned without throwing.
        ADD_FAILURE() << "no error for " << c.expected;
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), c.expected);
    }
}

TEST(OperandFaults, EmptyOperandsNameKernelAndOperand)
{
    // The empty pointers are typed because overload resolution picks the operator by operand type;
    // a bare nullptr would not say which kernel is meant.
    const std::shared_ptr<Vec3> noVec3;
    const std::shared_ptr<Vec2> noVec2;
    const std::shared_ptr<Quat> noQuat;
    const std::shared_ptr<Matrix3x3> noMatrix3;
    const std::shared_ptr<Matrix4x4> noMatrix4;
    const std::shared_ptr<AffineTransform> noTransform;
    // Valid partners for the empty operands, so that a case has one thing missing and its message
    // can name nothing else.
    const auto v = vec(1, 2, 3);
    const auto w = Vec2::from_xy(1, 2);
    const auto q = quat(0, 0, 0, 1);
    const auto m3 = Matrix3x3::diag(1, 1, 1);
    const auto m4 = Matrix4x4::from_vec3_quat(v, q);
    const auto t = AffineTransform::create();
    // Operator messages carry the operand types, since several kernels share one symbol, and say
    // left or right. Named functions use the role of the argument instead, such as "the reference
    // axis" for the third argument of angle_between_vectors. The lambdas capture by reference,
    // which holds because they run before this function returns.
    const FaultCase cases[] = {
        {"velmora::Math::Vec3::dot: the vector other is missing", [&] { v->dot(noVec3); }},
        {"velmora::Math::Vec3::cross: the vector other is missing", [&] { v->cross(noVec3); }},
        {"velmora::Math::Vec3::angle_between_vectors: the vector b is missing",
         [&] { Vec3::angle_between_vectors(v, noVec3, v); }},
        {"velmora::Math::Vec3::angle_between_vectors: the reference axis is missing",
         [&] { Vec3::angle_between_vectors(v, v, noVec3); }},
        {"velmora::Math::operator+(Vec3,Vec3): the right operand is missing", [&] { v + noVec3; }},
        {"velmora::Math::operator-(Vec3,Vec3): the left operand is missing", [&] { noVec3 - v; }},
        {"velmora::Math::operator-(Vec3): the operand is missing", [&] { -noVec3; }},
        {"velmora::Math::operator*(double,Vec3): the right operand is missing",
         [&] { 2.0 * noVec3; }},
        {"velmora::Math::operator*(Vec3,Vec3): the left operand is missing", [&] { noVec3* v; }},
        {"velmora::Math::operator/(Vec3,double): the left operand is missing",
         [&] { noVec3 / 2.0; }},
        {"velmora::Math::Vec2::dot: the vector other is missing", [&] { w->dot(noVec2); }},
        {"velmora::Math::operator*(Vec2,double): the left operand is missing",
         [&] { noVec2 * 2.0; }},
        {"velmora::Math::Quat::angle_axis: the axis is missing",
         [&] { Quat::angle_axis(1, noVec3); }},
        {"velmora::Math::Quat::from_to: the vector to is missing",
         [&] { Quat::from_to(v, noVec3); }},
        {"velmora::Math::Quat::normal: the quaternion q is missing", [&] { Quat::normal(noQuat); }},
        {"velmora::Math::Quat::rotate: the vector v is missing", [&] { q->rotate(noVec3); }},
        {"velmora::Math::operator/(Quat,Quat): the right operand is missing", [&] { q / noQuat; }},
        {"velmora::Math::operator*(Quat,Quat): the left operand is missing", [&] { noQuat* q; }},
        {"velmora::Math::operator*(Matrix3x3,Vec3): the vector is missing", [&] { m3* noVec3; }},
        {"velmora::Math::operator*(Matrix3x3,Matrix3x3): the right operand is missing",
         [&] { m3* noMatrix3; }},
        {"velmora::Math::operator+(Matrix4x4,Matrix4x4): the left operand is missing",
         [&] { noMatrix4 + m4; }},
        {"velmora::Math::Matrix4x4::from_vec3_quat: the rotation is missing",
         [&] { Matrix4x4::from_vec3_quat(v, noQuat); }},
        {"velmora::Math::AffineTransform::from_axes: the normal is missing",
         [&] { AffineTransform::from_axes(v, noVec3, v); }},
        {"velmora::Math::AffineTransform::transform_vec3_point: the point is missing",
         [&] { t->transform_vec3_point(noVec3); }},
        {"velmora::Math::operator*(AffineTransform,AffineTransform): the right operand is missing",
         [&] { t* noTransform; }},
    };
    for (const auto& c : cases) {
        expectFault(c);
    }
}

TEST(OperandFaults, TransformWithoutPositionOrRotation)
{
    // A transform whose parts were never set, as the factory makes it.
    const auto unset = std::make_shared<AffineTransform>();
    // A complete transform for the right-hand side, so that the product can fail on its left
    // operand alone.
    const auto t = AffineTransform::create();
    // Both parts are missing, yet the expected text names the position, so the kernels have to
    // check it before the rotation. This holds for transform_vec3_vector as well, although its
    // argument is a direction. For the product, the message also says which operand is incomplete.
    const FaultCase cases[] = {
        {"velmora::Math::AffineTransform::inverse: the transform's position is missing",
         [&] { unset->inverse(); }},
        {"velmora::Math::AffineTransform::transform_vec3_vector: the transform's position is "
         "missing",
         [&] { unset->transform_vec3_vector(vec(1, 0, 0)); }},
        {"velmora::Math::operator*(AffineTransform,AffineTransform): the left operand's position "
         "is missing",
         [&] { unset* t; }},
    };
    for (const auto& c : cases) {
        expectFault(c);
    }
}

TEST(OperandFaults, ShortListsAreNotReadPastTheirEnd)
{
    // Indexes in the messages count from 0: {4, 5} is row 1 and lacks element 2. When several
    // elements are missing the lowest index is named, so the one-element list in column 2 gives
    // element 1 and the empty list gives element 0. The short list stands in different places,
    // first, middle and last, so a check of a single row or column would not pass.
    const FaultCase cases[] = {
        {"velmora::Math::Matrix3x3::from_rows: element 2 of row 1 is missing",
         [] {
             Matrix3x3::from_rows({1, 2, 3}, {4, 5}, {7, 8, 9});
         }},
        {"velmora::Math::Matrix3x3::from_columns: element 0 of column 0 is missing",
         [] {
             Matrix3x3::from_columns({}, {4, 5, 6}, {7, 8, 9});
         }},
        {"velmora::Math::Matrix4x4::from_rows: element 3 of row 3 is missing",
         [] {
             Matrix4x4::from_rows({1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3});
         }},
        {"velmora::Math::Matrix4x4::from_columns: element 1 of column 2 is missing",
         [] {
             Matrix4x4::from_columns({1, 2, 3, 4}, {1, 2, 3, 4}, {1}, {1, 2, 3, 4});
         }},
    };
    for (const auto& c : cases) {
        expectFault(c);
    }
}

} // namespace
} // namespace velmora::Math
