/*
 * Compares directions and lines within tolerances, brings angles into the range from -pi to pi,
 * and prepares transforms for calculation. The line test builds on the direction test, and
 * operandOf falls back on copyOf when a transform lacks a part. The functions share no state and
 * leave their arguments unchanged.
 */
#include "Geometry.h"

#include "velmora/Math/AffineTransform.h"
#include "velmora/Math/Quat.h"
#include "velmora/Math/Vec3.h"

#include <cmath>
#include <limits>

namespace velmora::Physics3D::Snap {

namespace {

// A cosine: directions up to about 0.81 degrees apart count as equal.
constexpr double directionTolerance = 0.9999;
constexpr double samePointDistance = 1e-4;
// Beyond this many turns the angle is first reduced by the remainder of a turn.
constexpr double turnsStepped = 64.0;

} // namespace

bool isSameDirection(const std::shared_ptr<Math::Vec3>& a, const std::shared_ptr<Math::Vec3>& b)
{
    return a->normal()->dot(b->normal()) >= directionTolerance;
}

bool isSameLine(const std::shared_ptr<Math::Vec3>& axisA, const std::shared_ptr<Math::Vec3>& pointA,
                const std::shared_ptr<Math::Vec3>& axisB, const std::shared_ptr<Math::Vec3>& pointB)
{
    if (!isSameDirection(axisA, axisB)) {
        return false;
    }
    const auto offset = pointB - pointA;
    // The distance is tested first, so the direction of a nearly zero offset is never consulted.
    return offset->length() < samePointDistance ||
           offset->normal()->dot(axisA->normal()) >= directionTolerance;
}

// Both ends of the range are kept: pi stays pi and -pi stays -pi, while 1.5 pi becomes -0.5 pi. An
// infinite or NaN angle gives NaN.
double wrapToPi(double angle)
{
    if (!std::isfinite(angle)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // The remainder lies within one turn of zero, so one step below then suffices instead of
    // thousands for a huge angle.
    if (std::abs(angle) > turnsStepped * twoPi) {
        angle = std::fmod(angle, twoPi);
    }
    while (angle < -pi) {
        angle += twoPi;
    }
    while (angle > pi) {
        angle -= twoPi;
    }
    return angle;
}

std::shared_ptr<Math::AffineTransform> copyOf(const Math::AffineTransform& transform)
{
    const auto position = transform.position();
    const auto rotation = transform.rotation();
    return Math::AffineTransform::from(
        position ? Math::Vec3::from_xyz(position->x(), position->y(), position->z()) : nullptr,
        rotation ? Math::Quat::from_xyzw(rotation->x(), rotation->y(), rotation->z(), rotation->w())
                 : nullptr);
}

// Returns the caller's own object when both parts are present, so changing the result may change
// the original. The pointer must not be null.
std::shared_ptr<Math::AffineTransform>
operandOf(const std::shared_ptr<Math::AffineTransform>& transform)
{
    return transform->position() && transform->rotation() ? transform : copyOf(*transform);
}

} // namespace velmora::Physics3D::Snap
