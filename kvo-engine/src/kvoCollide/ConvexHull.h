#pragma once

#include "kvo/Vec3.h"

#include <cstdint>
#include <vector>

namespace kvoCollide::internal {

// The convex hull of a point cloud as triangles, three indices into `points` each, every one
// turned so that (b - a) × (c - a) points out of the hull. Points within a tolerance scaled to
// the cloud's extent of a hull face count as inside. Empty when the points enclose no volume:
// fewer than four, all on one plane or line within that tolerance, or one not finite.
std::vector<std::uint32_t> convexHull(const std::vector<kvo::Vec3>& points);

} // namespace kvoCollide::internal
