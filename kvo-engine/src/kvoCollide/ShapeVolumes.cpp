/*
 * Measures volumes from surfaces: a convex shape by its hull, a mesh by its own triangles if
 * closed and by its hull otherwise. The absolute value makes a closed mesh's winding irrelevant.
 * Groups add up their members, counting an overlap once for each.
 */
#include "kvoCollide/Convex.h"
#include "kvoCollide/ShapeGroup.h"
#include "kvoCollide/Trimesh.h"
#include "kvoUtil/ConvexHull.h"

#include <cmath>

namespace kvoCollide {

double Convex::getVolume() const
{
    const auto hull = kvoUtil::convexHull(m_points);
    return kvoUtil::signedVolume(hull.vertices, hull.indices);
}

double Trimesh::getVolume() const
{
    if (kvoUtil::isClosed(m_indices)) {
        return std::abs(kvoUtil::signedVolume(m_vertices, m_indices));
    }
    const auto hull = kvoUtil::convexHull(m_vertices);
    return kvoUtil::signedVolume(hull.vertices, hull.indices);
}

double ShapeGroup::getVolume() const
{
    double volume = 0.0;
    for (const auto& shape : m_shapes) {
        volume += shape->getVolume();
    }
    return volume;
}

} // namespace kvoCollide
