#include "kvo/Quat.h"

#include <cmath>
#include <limits>

namespace kvo {

Quat Quat::fromAxisAngle(const Vec3& axis, double angle)
{
    const double length = axis.length();
    if (!(length > 0.0) || !std::isfinite(length)) {
        return {};
    }
    const double s = std::sin(angle / 2.0) / length;
    return Quat(axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2.0)).normalized();
}

Quat Quat::normalized() const
{
    const double length = std::sqrt(x * x + y * y + z * z + w * w);
    if (!(length > 0.0) || !std::isfinite(length)) {
        return {};
    }
    // A quaternion whose length is 1 up to rounding is kept as it is, so that normalising a
    // normalised one changes nothing. The same rotation with w >= 0; adding 0.0 turns a
    // negative zero into a positive one.
    const bool unit = std::abs(length - 1.0) <= 4.0 * std::numeric_limits<double>::epsilon();
    const double s = (w < 0.0 ? -1.0 : 1.0) / (unit ? 1.0 : length);
    return {x * s + 0.0, y * s + 0.0, z * s + 0.0, w * s + 0.0};
}

Quat Quat::operator*(const Quat& o) const
{
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

} // namespace kvo
