// Line kernel.

#include "velmora/Math/Line.h"

namespace velmora::Math {

// The line shares the point objects with the caller; empty points are stored as given.
std::shared_ptr<Line> Line::from_points(std::shared_ptr<Vec3> first, std::shared_ptr<Vec3> last)
{
    auto line = std::make_shared<Line>();
    line->m_start = std::move(first);
    line->m_end = std::move(last);
    return line;
}

} // namespace velmora::Math
