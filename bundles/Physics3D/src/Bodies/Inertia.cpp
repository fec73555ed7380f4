#include "velmora/Physics3D/Bodies/Inertia.h"

#include "velmora/Math/Matrix3x3.h"
#include "velmora/Math/Vec3.h"

#include <stdexcept>

namespace velmora::Physics3D::Bodies {

// The symmetric matrix with the diagonal d and the elements a (row 0, column 1), b (0, 2) and
// c (1, 2).
std::shared_ptr<Math::Matrix3x3> Inertia::symmetric_tensor(std::shared_ptr<Math::Vec3> d, double a,
                                                           double b, double c)
{
    if (!d) {
        throw std::runtime_error(
            "Physics3D::Bodies::Inertia::symmetric_tensor expects a Math.Vec3 as its diagonal");
    }
    return Math::Matrix3x3::from_row_major(d->x(), a, b, a, d->y(), c, b, c, d->z());
}

} // namespace velmora::Physics3D::Bodies
