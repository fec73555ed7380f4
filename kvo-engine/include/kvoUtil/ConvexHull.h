#pragma once

#include "kvo/Vec3.h"
#include "kvoUtil/MeshData.h"

#include <cstdint>
#include <vector>

namespace kvoUtil {

// The convex hull of the points: the points themselves as vertices and the hull's triangles,
// wound counter-clockwise seen from outside. No triangle when a point is not finite or the points
// span no volume: fewer than four, or all within a tolerance (1e-9 of their extent) of one plane.
MeshData convexHull(const std::vector<kvo::Vec3>& points);

// The volume a closed mesh encloses, positive when its triangles are wound counter-clockwise
// seen from outside.
double signedVolume(const std::vector<kvo::Vec3>& vertices,
                    const std::vector<std::uint32_t>& indices);

// Whether every edge of the triangles is run once in each direction: the mesh is closed and its
// triangles are wound alike.
bool isClosed(const std::vector<std::uint32_t>& indices);

} // namespace kvoUtil
