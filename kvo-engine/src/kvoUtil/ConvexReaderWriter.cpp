/*
 * Makes a convex shape from points that are first transformed and then moved, and returns null
 * when they are too few or not finite.
 */
#include "kvoUtil/ConvexReaderWriter.h"

#include "kvo/Defaults.h"

namespace kvoUtil {

kvoCollide::ConvexRef ConvexReaderWriter::createConvex(const std::vector<kvo::Vec3>& points,
                                                       const kvo::Matrix3x3& transform,
                                                       const kvo::Vec3& translation)
{
    if (points.size() < kvo::defaults::minConvexPoints) {
        return nullptr;
    }
    std::vector<kvo::Vec3> placed;
    placed.reserve(points.size());
    for (const auto& point : points) {
        placed.push_back(transform.preMult(point) + translation);
        // A finite point can overflow in the transform, so the placed point is tested as well.
        if (!point.isFinite() || !placed.back().isFinite()) {
            return nullptr;
        }
    }
    return new kvoCollide::Convex(std::move(placed));
}

} // namespace kvoUtil
