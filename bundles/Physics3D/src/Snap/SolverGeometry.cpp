/*
 * Carries connectors into a common working frame and supplies the vector operations for measuring
 * and turning there. A caller typically finds a shared frame with commonAncestorOf, places
 * connectors in it with placeIn, and then compares their axes with flat and ang. The direction U
 * passed to these operations is expected to have unit length.
 */
#include "SolverGeometry.h"

#include "Snap.h"
#include "Solvers.h"

#include "velmora/Math/AffineTransform.h"
#include "velmora/Math/Quat.h"
#include "velmora/Math/Vec3.h"
#include "velmora/Physics3D/Charges/MateConnector.h"

#include <cmath>

namespace velmora::Physics3D::Snap {

bool placeIn(const Snap& snap, const std::shared_ptr<Charges::MateConnector>& connector,
             const std::shared_ptr<SnapFrame>& space, PlacedConnector& placed)
{
    if (!connector || !space) {
        return false;
    }
    const auto own = snap.frameOf(*connector);
    const auto position = connector->position();
    const auto mainAxis = connector->main_axis();
    const auto normal = connector->normal();
    // The ancestor test has to come before transformToAncestor, which would climb to the root
    // without complaint if space were not on the chain. On failure, placed is left untouched.
    if (!own || commonAncestor(own, space) != space || !position || !mainAxis || !normal) {
        return false;
    }
    placed.transform = own->transformToAncestor(space);
    placed.point = placed.transform->transform_vec3_point(position);
    placed.axis = placed.transform->transform_vec3_vector(mainAxis);
    placed.normal = placed.transform->transform_vec3_vector(normal);
    return true;
}

std::shared_ptr<SnapFrame> commonAncestorOf(const std::vector<std::shared_ptr<SnapFrame>>& frames)
{
    if (frames.empty()) {
        return nullptr;
    }
    auto result = frames.front();
    for (const auto& frame : frames) {
        // The first round compares the front frame with itself and changes nothing; once the
        // result is empty it stays empty.
        result = commonAncestor(result, frame);
    }
    return result;
}

std::string nameOf(const std::shared_ptr<Charges::MateConnector>& connector)
{
    return connector ? connector->getName() : std::string();
}

std::shared_ptr<Math::Vec3> flat(const std::shared_ptr<Math::Vec3>& v,
                                 const std::shared_ptr<Math::Vec3>& U)
{
    // With U = (1, 0, 0), v = (3, 4, 0) gives (0, 4, 0). A U of length 2 would subtract four times
    // the component.
    return v - U * U->dot(v);
}

// Measured as the arc tangent of the sine (the cross product's length) over the cosine, which
// keeps its precision near 0 and pi, where the arc cosine of the dot product loses half the digits
// (a turn of 1e-8 would read as 2e-8).
double ang(const std::shared_ptr<Math::Vec3>& u, const std::shared_ptr<Math::Vec3>& v,
           const std::shared_ptr<Math::Vec3>& U)
{
    // A vector this short has no reliable direction, so it counts as no turn.
    if (u->length() < circleLimit || v->length() < circleLimit) {
        return 0.0;
    }
    const auto unitU = u->normal();
    const auto unitV = v->normal();
    const auto cross = unitU->cross(unitV);
    const double angle = std::atan2(cross->length(), unitU->dot(unitV));
    // The arc tangent gives 0 to pi, and U supplies the sign: about z, x to y is pi/2 and y to x
    // is -pi/2. Exactly opposite vectors have a zero cross product and give +pi. This is the full
    // angle between u and v, so it is a turn about U only when both are perpendicular to U.
    return cross->dot(U) < 0.0 ? -angle : angle;
}

std::shared_ptr<Math::Vec3> unit(const std::shared_ptr<Math::Vec3>& v)
{
    return v->normal();
}

std::shared_ptr<Math::Vec3> turned(double angle, const std::shared_ptr<Math::Vec3>& U,
                                   const std::shared_ptr<Math::Vec3>& v)
{
    return Math::Quat::angle_axis(angle, U)->rotate(v);
}

} // namespace velmora::Physics3D::Snap
