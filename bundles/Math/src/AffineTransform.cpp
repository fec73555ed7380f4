// AffineTransform kernels: p maps to R·p + position, with R the matrix of the normalised
// rotation. Applying, inverting and composing go through the 4x4 affine matrix.

#include "MatrixElements.h"

#include "velmora/Math/AffineTransform.h"
#include "velmora/Math/Quat.h"
#include "velmora/Math/Vec3.h"

#include <cmath>
#include <limits>
#include <string>

namespace velmora::Math {

namespace {

// The affine matrix of a transform whose position and rotation are both set; `which` names the
// transform in the error raised otherwise.
Elements4x4 matrixOf(const AffineTransform& transform, const char* kernel, const std::string& which)
{
    auto position = transform.position();
    auto rotation = transform.rotation();
    required(position, kernel, which + "'s position");
    required(rotation, kernel, which + "'s rotation");
    return elementsOf(*Matrix4x4::from_vec3_quat(position, rotation));
}

std::shared_ptr<Vec3> apply(const Elements4x4& e, const Vec3& v, bool point)
{
    const Values::Vector3 result = Values::apply(e, {v.x(), v.y(), v.z()}, point);
    return Vec3::from_xyz(result.x, result.y, result.z);
}

} // namespace

std::shared_ptr<AffineTransform> AffineTransform::create()
{
    return from(nullptr, nullptr);
}

// Holds the given objects; an empty one is replaced by the identity's part.
std::shared_ptr<AffineTransform> AffineTransform::from(std::shared_ptr<Vec3> origin,
                                                       std::shared_ptr<Quat> orientation)
{
    auto transform = std::make_shared<AffineTransform>();
    transform->m_position = origin ? std::move(origin) : Vec3::from_xyz(0.0, 0.0, 0.0);
    transform->m_rotation =
        orientation ? std::move(orientation) : Quat::from_xyzw(0.0, 0.0, 0.0, 1.0);
    return transform;
}

// The z axis along the main axis, the x axis along the part of the normal orthogonal to it.
// A normal along the main axis (either way) leaves the rotation that turns z onto the main
// axis.
std::shared_ptr<AffineTransform> AffineTransform::from_axes(std::shared_ptr<Vec3> main_axis,
                                                            std::shared_ptr<Vec3> normal,
                                                            std::shared_ptr<Vec3> origin)
{
    constexpr const char* kernel = "velmora::Math::AffineTransform::from_axes";
    Vec3& mainAxis = required(main_axis, kernel, "the main axis");
    Vec3& normalAxis = required(normal, kernel, "the normal");
    const auto m = mainAxis.normal();
    const auto q0 = Quat::from_to(Vec3::Z_AXIS(), m);
    const double g = normalAxis.normal()->dot(m);
    if (std::abs(g - 1.0) < std::numeric_limits<double>::epsilon()) {
        return from(std::move(origin), q0);
    }
    const auto t = (normal - m * normal->dot(m))->normal();
    const auto xc = q0->rotate(Vec3::X_AXIS())->normal();
    const double theta = Vec3::angle_between_vectors(xc, t, m);
    return from(std::move(origin), Quat::angle_axis(theta, m) * q0);
}

std::shared_ptr<AffineTransform> AffineTransform::inverse_of(std::shared_ptr<Vec3> origin,
                                                             std::shared_ptr<Quat> orientation)
{
    return from(std::move(origin), std::move(orientation))->inverse();
}

// Position -Rᵀ·position; rotation the conjugate of the stored one, not normalised.
std::shared_ptr<AffineTransform> AffineTransform::inverse()
{
    const Elements4x4 e =
        matrixOf(*this, "velmora::Math::AffineTransform::inverse", "the transform");
    const auto column = [&](std::size_t j) {
        return -((e[j] * e[3] + e[4 + j] * e[7]) + e[8 + j] * e[11]);
    };
    return from(Vec3::from_xyz(column(0), column(1), column(2)), m_rotation->conj());
}

std::shared_ptr<Vec3> AffineTransform::transform_vec3_point(std::shared_ptr<Vec3> point)
{
    constexpr const char* kernel = "velmora::Math::AffineTransform::transform_vec3_point";
    const Elements4x4 e = matrixOf(*this, kernel, "the transform");
    return apply(e, required(point, kernel, "the point"), true);
}

std::shared_ptr<Vec3> AffineTransform::transform_vec3_vector(std::shared_ptr<Vec3> vector)
{
    constexpr const char* kernel = "velmora::Math::AffineTransform::transform_vec3_vector";
    const Elements4x4 e = matrixOf(*this, kernel, "the transform");
    return apply(e, required(vector, kernel, "the vector"), false);
}

// B first, then A, through the product of their affine matrices: the rotation is read back
// from the matrix, so its w is never negative.
std::shared_ptr<AffineTransform> operator*(std::shared_ptr<AffineTransform> a,
                                           std::shared_ptr<AffineTransform> b)
{
    constexpr const char* kernel = "velmora::Math::operator*(AffineTransform,AffineTransform)";
    const auto l =
        fromElements(matrixOf(required(a, kernel, "the left operand"), kernel, "the left operand"));
    const auto r = fromElements(
        matrixOf(required(b, kernel, "the right operand"), kernel, "the right operand"));
    const auto m = l * r;
    return AffineTransform::from(m->get_affine_translation(), m->get_affine_rotation());
}

} // namespace velmora::Math
