#pragma once

// The solvers that satisfy a mate by moving frames along the degrees of freedom earlier mates
// left open, and the range checks they make before they move anything.
//
// A solver works out the values of its degrees of freedom, checks them against the ranges of
// the mate and of the degrees of freedom's own mates, and only then turns and slides the frames
// with Snap::rotateFrame and Snap::translateFrame. It returns true when it moved the frames;
// false (with trace lines saying why) when it found no acceptable solution, and then no frame
// has changed. The solvers neither resolve degrees of freedom nor mark the mate done.
//
// Geometry is done in the interior of the nearest frame above every frame involved. Every
// message goes to the default logger at trace level; a range check that rejects logs its line
// before the solver's own.

#include <memory>

namespace velmora::Math {
class AffineTransform;
class Vec3;
} // namespace velmora::Math
namespace velmora::Physics3D::Charges {
class MateConnector;
}
namespace velmora::Physics3D::Interactions {
class LinearRange;
class Mate;
class RotationalRange;
} // namespace velmora::Physics3D::Interactions

namespace velmora::Physics3D::Snap {

class Snap;
struct SnapDOF;
struct SnapMate;

// Two unit axes count as parallel when their dot product (or its absolute value) reaches this.
inline constexpr double parallelLimit = 0.9999999;
// Zero lengths, equal radii, and the slack of every range check.
inline constexpr double lengthLimit = 1e-7;
// Connectors closer than this meet.
inline constexpr double meetingDistance = 1e-6;
// Zero radius and coincident centres in the circle intersection: the square root of the
// double machine epsilon.
inline constexpr double circleLimit = 1.4901161193847656e-08;

// Turns the rotational degree of freedom `dof` until the mate's connector on its side reaches
// the other connector. The offsets along the axis and the normals are not compared.
bool rotateOneFrame(const Snap& snap, const std::shared_ptr<SnapDOF>& dof,
                    const std::shared_ptr<SnapMate>& snapMate);

// Turns `dof1` (found on the first connector's side) and `dof2` (on the second's), whose axes
// are parallel, until the connectors meet (circle intersection), or, for a Cylindrical or
// Prismatic mate whose connector axes are across the degrees of freedom's axes, until both
// connector axes point along the line between the two centres.
bool rotateFrames(const Snap& snap, const std::shared_ptr<SnapDOF>& dof1,
                  const std::shared_ptr<SnapDOF>& dof2, const std::shared_ptr<SnapMate>& snapMate);

// Turns `rotDof` and slides `transDof`, both on the side of one connector (the first when
// `onFirstSide`), until that connector reaches the other.
bool rotateTranslateFrames(const Snap& snap, const std::shared_ptr<SnapDOF>& rotDof,
                           const std::shared_ptr<SnapDOF>& transDof,
                           const std::shared_ptr<SnapMate>& snapMate, bool onFirstSide);

// Intersects the circle of radius r1 about the origin with the circle of radius r2 about `L`,
// both in the plane with normal `n`. True with the unit directions u1, u2 from the first centre
// towards the intersection points (u1 on the side of L x n; both along L when the circles touch);
// false with trace lines naming `mate`.
bool try_solve_for_circle_intersection(double r1, double r2, const std::shared_ptr<Math::Vec3>& L,
                                       const std::shared_ptr<Math::Vec3>& n,
                                       const Interactions::Mate& mate,
                                       std::shared_ptr<Math::Vec3>& u1,
                                       std::shared_ptr<Math::Vec3>& u2);

// The angle about `axis` from nA to nB, turned further by `delta`, lies within the range (its
// bounds in either order, with a slack of lengthLimit, measured round the circle).
bool validateRotationalRange(const Interactions::RotationalRange& range,
                             const std::shared_ptr<Math::Vec3>& nA,
                             const std::shared_ptr<Math::Vec3>& nB,
                             const std::shared_ptr<Math::Vec3>& axis, double delta);

// The current offset of the mate's second connector from its first, along the first's main axis
// in their common ancestor's space, moved by `delta`, lies within the range (bounds in either
// order, slack lengthLimit).
bool validateLinearRange(const Snap& snap, const Interactions::LinearRange& range,
                         const SnapMate& snapMate, double delta);

// Turning `dof` by `angle` keeps every rotational range of the degree of freedom's own mate.
bool validateDOFRotationalRanges(const Snap& snap, const SnapDOF& dof, double angle);

// The turns a of dof1 and b of dof2 keep the ranges of the mate and of both degrees of freedom.
// T1, T2 map the frames of dof1's and dof2's connectors into the working frame.
bool validateRotateFramesSolution(const Snap& snap, double a, double b,
                                  const std::shared_ptr<Math::AffineTransform>& T1,
                                  const std::shared_ptr<Math::AffineTransform>& T2,
                                  const SnapMate& snapMate, const SnapDOF& dof1,
                                  const SnapDOF& dof2, const Charges::MateConnector& c0,
                                  const Charges::MateConnector& c1);

// The turn theta of rotDof and the slide lambda of transDof keep the ranges of transDof's mate,
// of the mate and of rotDof's mate. TA, TB map the frames of cA and cB into the working frame.
bool validateRotateTranslateSolution(const Snap& snap, double theta, double lambda,
                                     const std::shared_ptr<Math::AffineTransform>& TA,
                                     const std::shared_ptr<Math::AffineTransform>& TB,
                                     const SnapMate& snapMate, const SnapDOF& rotDof,
                                     const SnapDOF& transDof, const Charges::MateConnector& cA,
                                     const Charges::MateConnector& cB);

// After turning R0 by a about U1 and R1 by b about U2, the connector points (Q1 + R0', Q2 + R1')
// lie on the line of the centres Q1, Q2, and their signed separation along it lies within the
// mate's linear ranges. Logs nothing.
bool validateSlideSolution(double a, double b, const std::shared_ptr<Math::Vec3>& R0,
                           const std::shared_ptr<Math::Vec3>& R1,
                           const std::shared_ptr<Math::Vec3>& Q1,
                           const std::shared_ptr<Math::Vec3>& Q2,
                           const std::shared_ptr<Math::Vec3>& U1,
                           const std::shared_ptr<Math::Vec3>& U2, const SnapMate& snapMate);

} // namespace velmora::Physics3D::Snap
