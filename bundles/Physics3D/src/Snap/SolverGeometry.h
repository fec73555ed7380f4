#pragma once

// What the solvers and their range checks share: a connector placed in a working frame, and the
// plane operations they are written in.

#include <memory>
#include <string>
#include <vector>

namespace velmora::Math {
class AffineTransform;
class Vec3;
} // namespace velmora::Math
namespace velmora::Physics3D::Charges {
class MateConnector;
}

namespace velmora::Physics3D::Snap {

class Snap;
struct SnapFrame;

// A connector carried into the working frame: the transform from its own frame, its point, its
// main axis and its normal (the axes as vectors, not made unit).
struct PlacedConnector {
    std::shared_ptr<Math::AffineTransform> transform;
    std::shared_ptr<Math::Vec3> point;
    std::shared_ptr<Math::Vec3> axis;
    std::shared_ptr<Math::Vec3> normal;
};

// Places `connector` in `space`: false when it has no frame, `space` is not its frame or an
// ancestor of it, or its position, main axis or normal is missing.
bool placeIn(const Snap& snap, const std::shared_ptr<Charges::MateConnector>& connector,
             const std::shared_ptr<SnapFrame>& space, PlacedConnector& placed);

// The nearest frame that is every one of `frames` or above it; empty when one is empty or the
// chains do not meet.
std::shared_ptr<SnapFrame> commonAncestorOf(const std::vector<std::shared_ptr<SnapFrame>>& frames);

// The connector's name; empty for a missing connector.
std::string nameOf(const std::shared_ptr<Charges::MateConnector>& connector);

// v without its component along U: v - U (U . v).
std::shared_ptr<Math::Vec3> flat(const std::shared_ptr<Math::Vec3>& v,
                                 const std::shared_ptr<Math::Vec3>& U);
// The turn about U that takes u to v, in [-pi, pi]: negative when unit(u) x unit(v) points
// against U; 0 when either is shorter than the circle limit.
double ang(const std::shared_ptr<Math::Vec3>& u, const std::shared_ptr<Math::Vec3>& v,
           const std::shared_ptr<Math::Vec3>& U);
// The unit vector along v; a zero vector stays zero.
std::shared_ptr<Math::Vec3> unit(const std::shared_ptr<Math::Vec3>& v);
// Turns v by `angle` about U.
std::shared_ptr<Math::Vec3> turned(double angle, const std::shared_ptr<Math::Vec3>& U,
                                   const std::shared_ptr<Math::Vec3>& v);

} // namespace velmora::Physics3D::Snap
