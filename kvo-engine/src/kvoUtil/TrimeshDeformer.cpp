/*
 * Ties a collision mesh and its geometry, both required, to a pair of frames and an axis, which
 * are stored together or not at all and read back by index.
 */
#include "kvoUtil/TrimeshDeformer.h"

#include <stdexcept>

namespace kvoUtil {

TrimeshDeformer::TrimeshDeformer(kvoCollide::Trimesh* trimesh, kvoCollide::Geometry* geometry)
    : m_trimesh(trimesh)
    , m_geometry(geometry)
{
    if (!trimesh || !geometry) {
        throw std::invalid_argument("A mesh deformer needs a mesh and its geometry");
    }
}

bool TrimeshDeformer::activateDualFrameInterapolation(kvo::Frame* first, kvo::Frame* second,
                                                      const kvo::Vec3& axis)
{
    // A refused call returns before any assignment, so earlier frames and axis stay.
    if (!first || !second || !axis.isFinite()) {
        return false;
    }
    m_first = first;
    m_second = second;
    m_axis = axis;
    return true;
}

kvo::Frame* TrimeshDeformer::getInterapolationFrame(std::size_t index) const
{
    return index == 0 ? m_first.get() : (index == 1 ? m_second.get() : nullptr);
}

} // namespace kvoUtil
