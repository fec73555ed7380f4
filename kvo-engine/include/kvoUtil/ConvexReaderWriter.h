#pragma once

#include "kvo/Matrix3x3.h"
#include "kvo/Vec3.h"
#include "kvoCollide/Convex.h"

#include <vector>

namespace kvoUtil {

class ConvexReaderWriter {
public:
    // A convex shape of the points, each v · transform + translation, kept as they are (no
    // hull); null for fewer than kvo::defaults::minConvexPoints points or a non-finite one.
    static kvoCollide::ConvexRef createConvex(const std::vector<kvo::Vec3>& points,
                                              const kvo::Matrix3x3& transform = kvo::Matrix3x3(),
                                              const kvo::Vec3& translation = kvo::Vec3());
};

} // namespace kvoUtil
