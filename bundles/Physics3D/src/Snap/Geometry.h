#pragma once

// The vector and transform helpers of Snap.

#include <memory>

namespace velmora::Math {
class AffineTransform;
class Vec3;
} // namespace velmora::Math

namespace velmora::Physics3D::Snap {

inline constexpr double pi = 3.141592653589793;
inline constexpr double twoPi = 6.283185307179586;

// dot(unit(a), unit(b)) >= 0.9999: a zero vector never has the same direction.
bool isSameDirection(const std::shared_ptr<Math::Vec3>& a, const std::shared_ptr<Math::Vec3>& b);

// The axes have the same direction, and the second point is within 1e-4 of the first or lies
// ahead of it along the first axis (not behind it).
bool isSameLine(const std::shared_ptr<Math::Vec3>& axisA, const std::shared_ptr<Math::Vec3>& pointA,
                const std::shared_ptr<Math::Vec3>& axisB,
                const std::shared_ptr<Math::Vec3>& pointB);

// The angle moved into [-pi, pi] by whole turns; -pi and pi stay as they are. Angles of at
// most 64 turns go one turn at a time, larger ones through the remainder of a turn first; NaN
// and infinities give NaN.
double wrapToPi(double angle);

// A new transform with new parts of the same values; an empty position reads as zero and an
// empty rotation as the identity.
std::shared_ptr<Math::AffineTransform> copyOf(const Math::AffineTransform& transform);

// An operand for the transform operations, which read their operands and make a new transform:
// the transform itself when it has both parts, else its copy.
std::shared_ptr<Math::AffineTransform>
operandOf(const std::shared_ptr<Math::AffineTransform>& transform);

} // namespace velmora::Physics3D::Snap
