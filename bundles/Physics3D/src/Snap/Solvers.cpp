// The three solvers and the circle intersection. Every check comes before the first move, so a
// solver that fails leaves every frame as it was.

#include "Solvers.h"

#include "Geometry.h"
#include "Snap.h"
#include "SolverGeometry.h"

#include "velmora/Log.h"
#include "velmora/Math/AffineTransform.h"
#include "velmora/Math/Vec3.h"
#include "velmora/Physics3D/Charges/MateConnector.h"
#include "velmora/Physics3D/Interactions/Cylindrical.h"
#include "velmora/Physics3D/Interactions/Mate.h"
#include "velmora/Physics3D/Interactions/Prismatic.h"
#include "velmora/Physics3D/Interactions/RotationalRange.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velmora::Physics3D::Snap {

namespace {

using Vec = std::shared_ptr<Math::Vec3>;
using Connector = std::shared_ptr<Charges::MateConnector>;

// The mate's first and second connectors; empty where the mate has fewer.
std::array<Connector, 2> connectorsOf(const Interactions::Mate& mate)
{
    // Connectors are taken by position, so a mate with a single charge yields that charge and an
    // empty second entry.
    const auto charges = mate.charges();
    return {charges.size() > 0 ? charges[0] : nullptr, charges.size() > 1 ? charges[1] : nullptr};
}

std::shared_ptr<SnapFrame> frameOf(const Snap& snap, const Connector& connector)
{
    return connector ? snap.frameOf(*connector) : nullptr;
}

// Places every connector in `space`, in order; false at the first that cannot be placed.
template <std::size_t N>
bool placeAll(const Snap& snap, const std::array<Connector, N>& connectors,
              const std::shared_ptr<SnapFrame>& space, std::array<PlacedConnector, N>& placed)
{
    // On failure the entries before the failing one are already filled in, so callers must not
    // read the array after a false return.
    for (std::size_t i = 0; i < N; ++i) {
        if (!placeIn(snap, connectors[i], space, placed[i])) {
            return false;
        }
    }
    return true;
}

// a . b reaches the parallel limit; a NaN never does.
bool reaches(double dot)
{
    // The limit of 0.9999999 allows about 0.00045 radians (0.026 degrees) between unit axes. Both
    // vectors must be normalised first, since the test knows nothing of their lengths.
    return dot >= parallelLimit;
}

bool isCylindricalOrPrismatic(const Interactions::Mate& mate)
{
    // The casts also accept classes derived from these two kinds.
    return dynamic_cast<const Interactions::Cylindrical*>(&mate) ||
           dynamic_cast<const Interactions::Prismatic*>(&mate);
}

void logRotateFailure(const Interactions::Mate& mate)
{
    VELMORA_LOG_TRACE("SNAP failed to rotated frames for mate: {}", mate.getName());
}

void logRotateTranslateFailure(const Interactions::Mate& mate)
{
    VELMORA_LOG_TRACE("SNAP failed to rotate and translate frames for mate: {}", mate.getName());
}

} // namespace

// Flattens the fixed connector, the moving connector and the centre of rotation onto the plane
// across the rotation axis, and turns the moving offset onto the fixed one. One turn cannot change
// a radius, so both offsets must already be equally long.
bool rotateOneFrame(const Snap& snap, const std::shared_ptr<SnapDOF>& dof,
                    const std::shared_ptr<SnapMate>& snapMate)
{
    const auto& mate = *snapMate->mate;
    const auto [c0, c1] = connectorsOf(mate);
    const auto dofFrame = dof->frame;
    const auto W0 = commonAncestor(frameOf(snap, c0), dofFrame);
    const auto W1 = commonAncestor(frameOf(snap, c1), dofFrame);
    const auto W = commonAncestor(W0, W1);
    // Of the two ancestors shared with the turned frame, the upper one equals W and belongs to the
    // connector that stays still; the other connector is carried by the turn. When both ancestors
    // are the same, the first connector is treated as the fixed one.
    const bool firstFixed = W0 == W;
    std::array<PlacedConnector, 3> placed;
    if (!W ||
        !placeAll(snap, std::array{firstFixed ? c0 : c1, firstFixed ? c1 : c0, dof->connector}, W,
                  placed)) {
        logRotateFailure(mate);
        VELMORA_LOG_TRACE("{}, {} and {} does not have a common ancestor", nameOf(c0), nameOf(c1),
                          nameOf(dof->connector));
        return false;
    }
    // X is the fixed connector and Y the carried one, whatever their order in the mate; the angle
    // below depends on this order.
    const auto& [X, Y, centre] = placed;
    const auto U = unit(centre.axis);
    // The signed dot product is tested, so opposite axes, with a dot product of -1, are refused
    // here, whereas rotateFrames tests absolute values first.
    if (!reaches(unit(X.axis)->dot(unit(Y.axis)))) {
        logRotateFailure(mate);
        VELMORA_LOG_TRACE(
            "Rotation axes of the mate connectors does not point in the same direction");
        return false;
    }
    const auto Pc = flat(centre.point, U);
    const auto rX = flat(X.point, U) - Pc;
    const auto rY = flat(Y.point, U) - Pc;
    const double lengthX = rX->length();
    // Written as a negated comparison so that a NaN length fails too. Radii of 0.5 and 0.50000005
    // pass, being 5e-8 apart, while 0.5 and 0.500001 do not.
    if (!(std::abs(rY->length() - lengthX) <= lengthLimit)) {
        VELMORA_LOG_TRACE(
            "Rotational dof can't satisfy mate: {} since the rotated position would not align.",
            mate.getName());
        return false;
    }
    // A connector on the rotation axis has no direction in the plane, so no angle could be
    // measured. The radii already agree, so testing one of them is enough.
    if (!(lengthX >= lengthLimit)) {
        VELMORA_LOG_TRACE(
            "Rotational dof can't satisfy mate: {}. Can't rotate a zero length vector.",
            mate.getName());
        return false;
    }
    // The angle runs from the moving offset to the fixed one; swapping the arguments would turn
    // the frame away from its goal.
    const double angle = ang(rY, rX, U);
    // Empty entries in the list of ranges are skipped, and the first range that rejects the angle
    // ends the attempt.
    for (const auto& range : snapMate->rotationalRanges) {
        if (range && !validateRotationalRange(*range, X.normal, Y.normal, U, angle)) {
            return false;
        }
    }
    if (!validateDOFRotationalRanges(snap, *dof, angle)) {
        return false;
    }
    snap.rotateFrame(angle, *dof);
    return true;
}

// Works out up to two pairs of angles, a for dof1 and b for dof2, by one of two methods chosen
// from the directions of the connector axes. The pairs then go through the range checks in order,
// and the first that passes is applied.
bool rotateFrames(const Snap& snap, const std::shared_ptr<SnapDOF>& dof1,
                  const std::shared_ptr<SnapDOF>& dof2, const std::shared_ptr<SnapMate>& snapMate)
{
    const auto& mate = *snapMate->mate;
    const auto [c0, c1] = connectorsOf(mate);
    const auto W =
        commonAncestorOf({dof1->frame, dof2->frame, frameOf(snap, c0), frameOf(snap, c1)});
    std::array<PlacedConnector, 4> placed;
    if (!W || !placeAll(snap, std::array{c0, c1, dof1->connector, dof2->connector}, W, placed)) {
        logRotateFailure(mate);
        VELMORA_LOG_TRACE("{}, {}, {} and {} does not have a common ancestor", nameOf(c0),
                          nameOf(c1), nameOf(dof1->connector), nameOf(dof2->connector));
        return false;
    }
    const auto& [first, second, centre1, centre2] = placed;
    const auto U1 = unit(centre1.axis);
    const auto U2 = unit(centre2.axis);
    // The absolute value lets the two rotation axes point opposite ways. That is why each b below
    // is measured about U2 and not U1.
    if (!reaches(std::abs(U1->dot(U2)))) {
        logRotateFailure(mate);
        VELMORA_LOG_TRACE("Rotation axes of the rotational degrees of freedom are not parallel.");
        return false;
    }
    const auto M0 = unit(first.axis);
    const auto M1 = unit(second.axis);
    // The sign is kept because the circle method needs connector axes pointing the same way, while
    // the check that follows accepts opposite ones as well.
    const double sameWay = M0->dot(M1);
    if (!reaches(std::abs(sameWay))) {
        logRotateFailure(mate);
        VELMORA_LOG_TRACE(
            "Rotation axes of the mate connectors does not point in the same direction");
        return false;
    }
    // The circle method applies when the connector axes agree in direction and run along the
    // rotation axes, either way round. Anything else is left to Cylindrical and Prismatic mates.
    const bool aligned = reaches(sameWay) && reaches(std::abs(M0->dot(U2)));
    if (!aligned && !isCylindricalOrPrismatic(mate)) {
        logRotateFailure(mate);
        VELMORA_LOG_TRACE("The mate type can't be solved for this current situation");
        return false;
    }
    // Everything is flattened across U1, which serves the second centre too because U2 is parallel
    // to it. R0 and R1 are the connector offsets from their own centres, and L leads from the
    // first centre to the second.
    const auto Q1 = flat(centre1.point, U1);
    const auto Q2 = flat(centre2.point, U1);
    const auto L = Q2 - Q1;
    const auto R0 = flat(first.point, U1) - Q1;
    const auto R1 = flat(second.point, U1) - Q2;

    std::array<double, 2> a{};
    std::array<double, 2> b{};
    std::array<bool, 2> valid{};
    if (aligned) {
        Vec u1;
        Vec u2;
        const double radius = R0->length();
        if (!try_solve_for_circle_intersection(radius, R1->length(), L, U1, mate, u1, u2)) {
            return false;
        }
        const std::array<Vec, 2> u{u1, u2};
        for (std::size_t k = 0; k < 2; ++k) {
            // Both connectors must land on this point, so the second offset is turned towards the
            // same point as seen from its own centre.
            const auto meeting = Q1 + u[k] * radius;
            a[k] = ang(R0, u[k], U1);
            b[k] = ang(R1, unit(meeting - Q2), U2);
            valid[k] = true;
        }
    } else {
        const auto m0 = flat(M0, U1);
        const auto m1 = flat(M1, U2);
        // Both connector axes are turned to one common direction, either along L or against it, so
        // they end up pointing the same way in each candidate.
        const std::array<Vec, 2> towards{L, -L};
        for (std::size_t k = 0; k < 2; ++k) {
            a[k] = ang(m0, towards[k], U1);
            b[k] = ang(m1, towards[k], U2);
            // Turning the axes into line does not by itself put the connector points on that line,
            // so this candidate needs a check that the circle method does not.
            valid[k] = validateSlideSolution(a[k], b[k], R0, R1, Q1, Q2, U1, U2, *snapMate);
        }
    }
    // The order of candidates is a preference: the second is tried only when the first is invalid
    // or out of range.
    for (std::size_t k = 0; k < 2; ++k) {
        if (valid[k] &&
            validateRotateFramesSolution(snap, a[k], b[k], centre1.transform, centre2.transform,
                                         *snapMate, *dof1, *dof2, *c0, *c1)) {
            snap.rotateFrame(a[k], *dof1);
            snap.rotateFrame(b[k], *dof2);
            return true;
        }
    }
    VELMORA_LOG_TRACE("SNAP failed to rotate frames for mate: {}, due to range limits",
                      mate.getName());
    return false;
}

bool try_solve_for_circle_intersection(double r1, double r2, const std::shared_ptr<Math::Vec3>& L,
                                       const std::shared_ptr<Math::Vec3>& n,
                                       const Interactions::Mate& mate,
                                       std::shared_ptr<Math::Vec3>& u1,
                                       std::shared_ptr<Math::Vec3>& u2)
{
    // The negated comparisons also reject NaN radii. The same form guards the distance between the
    // centres below.
    if (!(r1 >= circleLimit) || !(r2 >= circleLimit)) {
        logRotateFailure(mate);
        VELMORA_LOG_TRACE("Zero radius rotation is not possible");
        return false;
    }
    const double d = L->length();
    if (!(d >= circleLimit)) {
        logRotateFailure(mate);
        VELMORA_LOG_TRACE("Rotate frames failed since both rotation centers are the same");
        return false;
    }
    const auto Lu = L / d;
    // Circles that touch within the length limit still meet, at one point.
    if (std::max(r1, r2) > std::min(r1, r2) + d + lengthLimit) {
        logRotateFailure(mate);
        VELMORA_LOG_TRACE("Rotate frames did not reach, too close to each other");
        return false;
    }
    if (d > r1 + r2 + lengthLimit) {
        VELMORA_LOG_TRACE("Rotate frames did not reach, too far apart");
        return false;
    }
    // g is the distance along L from the first centre to the chord joining the intersections, and
    // h is half that chord. For radii 3 and 4 with centres 5 apart, g = (9 - 16 + 25) / 10 = 1.8,
    // h2 = 9 - 3.24 = 5.76 and h = 2.4.
    double g = (r1 * r1 - r2 * r2 + d * d) / (2.0 * d);
    const double h2 = r1 * r1 - g * g;
    // Very large lengths can pass the comparisons above and still overflow when squared, which
    // leaves an infinity or a NaN here.
    if (!std::isfinite(h2)) {
        logRotateFailure(mate);
        VELMORA_LOG_TRACE("Unsolvable second degree equation");
        return false;
    }
    double h = 0.0;
    if (h2 > 0.0) {
        h = std::sqrt(h2);
    } else {
        // Circles a hair apart give a slightly negative h2. With both radii 1 and centres
        // 2.00000005 apart, g is 1.000000025 and is pulled back to 1; h stays 0, so u1 and u2
        // coincide.
        g = std::clamp(g, -r1, r1);
    }
    const auto p = unit(Lu->cross(n));
    u1 = unit(Lu * g + p * h);
    u2 = unit(Lu * g - p * h);
    return true;
}

// Solves a quadratic for the slide lambda that makes the two in-plane radii equal, then finds the
// turn theta that goes with each root. The first root whose turn points the right way and keeps
// the ranges is applied.
bool rotateTranslateFrames(const Snap& snap, const std::shared_ptr<SnapDOF>& rotDof,
                           const std::shared_ptr<SnapDOF>& transDof,
                           const std::shared_ptr<SnapMate>& snapMate, bool onFirstSide)
{
    const auto& mate = *snapMate->mate;
    const auto [c0, c1] = connectorsOf(mate);
    // A is the side that both degrees of freedom move, and B is the target.
    const auto cA = onFirstSide ? c0 : c1;
    const auto cB = onFirstSide ? c1 : c0;
    const auto W =
        commonAncestorOf({rotDof->frame, transDof->frame, frameOf(snap, cA), frameOf(snap, cB)});
    std::array<PlacedConnector, 4> placed;
    if (!W ||
        !placeAll(snap, std::array{cA, cB, rotDof->connector, transDof->connector}, W, placed)) {
        logRotateTranslateFailure(mate);
        VELMORA_LOG_TRACE("{}, {}, {} and {} does not have a common ancestor", nameOf(cA),
                          nameOf(cB), nameOf(rotDof->connector), nameOf(transDof->connector));
        return false;
    }
    const auto& [carried, target, rotation, slide] = placed;
    const auto& Ar = rotation.axis;
    // The plane of the turn, through the origin across the rotation axis.
    const auto across = unit(Ar);
    const auto e = carried.point - rotation.point;
    const auto Pc = flat(rotation.point, across);
    const auto r = flat(e, across);
    const auto tp = flat(slide.axis, across);
    // How far the connector moves in the plane per unit of slide.
    const double inPlane = tp->length();
    // A slide parallel to the rotation axis leaves nothing in the plane, so it could never change
    // the radius.
    if (!(inPlane >= lengthLimit)) {
        logRotateTranslateFailure(mate);
        VELMORA_LOG_TRACE("There is no vector to move along in the circle plane.");
        return false;
    }
    const auto t = unit(tp);
    const auto b = flat(target.point, across) - Pc;
    const double radius = b->length();
    if (!(radius >= lengthLimit)) {
        logRotateTranslateFailure(mate);
        VELMORA_LOG_TRACE("Vector to rotate has zero radius.");
        return false;
    }
    // When the turn carries the slide (the sliding frame is the turned one or below it), the
    // connector's offset slid by lambda t must have the target's radius and is turned onto it.
    // Otherwise the slide moves the turned frame, centre included: the offset turned as it is
    // must meet the target slid back by lambda t.
    const bool turnCarriesSlide = commonAncestor(transDof->frame, rotDof->frame) == rotDof->frame;
    const auto& moving = turnCarriesSlide ? r : b;
    const auto& fixed = turnCarriesSlide ? b : r;
    // The condition |moving + lambda t| = |fixed|, with t reversed when the slide moves the
    // centre, becomes lambda² + 2 s lambda + (|moving|² - |fixed|²) = 0. For r = (1, 0), t = (1,
    // 0) and b = (0, 3) with the slide carried, s = 1 and disc = 1 - (1 - 9) = 9, giving lambda 2
    // or -4 and slid offsets (3, 0) or (-3, 0).
    const double s = turnCarriesSlide ? r->dot(t) : -b->dot(t);
    const double disc = s * s - (moving->dot(moving) - fixed->dot(fixed));
    // A negative value means the line of the slide passes outside the circle: r = (0, 5), t = (1,
    // 0) and a target radius of 3 give -16.
    if (!(disc >= 0.0)) {
        logRotateTranslateFailure(mate);
        VELMORA_LOG_TRACE(" Translational dof does not cut circle of rotational dof.");
        return false;
    }
    const double root = std::sqrt(disc);
    const std::array<double, 2> lambda{root - s, -s - root};
    std::array<double, 2> theta{};
    std::array<bool, 2> eligible{};
    for (std::size_t k = 0; k < 2; ++k) {
        if (turnCarriesSlide) {
            const auto v = unit(r + t * lambda[k]);
            theta[k] = ang(v, b, Ar);
            // The first solution turns the full offset, the second the unit slid offset.
            eligible[k] = turned(theta[k], Ar, k == 0 ? e : v)->dot(b) > 0.0;
        } else {
            const auto towards = b - t * lambda[k];
            theta[k] = ang(r, towards, Ar);
            // A positive dot product confirms that the turned offset points towards its goal and
            // not away from it.
            eligible[k] = turned(theta[k], Ar, r)->dot(towards) > 0.0;
        }
    }
    // The slide of the frame: lambda in the plane; along the slide axis the joint moves by the
    // slide times the axis's length.
    const double axisLength = slide.axis->length();
    for (std::size_t k = 0; k < 2; ++k) {
        // translateFrame takes multiples of the slide axis, while the range check takes true
        // length. With a slide axis (3, 0, 4) and rotation about z, inPlane is 3 and lambda 6
        // gives distance 2, checked as a length of 10.
        const double distance = lambda[k] / inPlane;
        if (eligible[k] && validateRotateTranslateSolution(
                               snap, theta[k], distance * axisLength, carried.transform,
                               target.transform, *snapMate, *rotDof, *transDof, *cA, *cB)) {
            snap.rotateFrame(theta[k], *rotDof);
            snap.translateFrame(distance, *transDof);
            return true;
        }
    }
    VELMORA_LOG_TRACE(
        "SNAP failed to rotate and translate frames for mate: {}, due to range limits",
        mate.getName());
    return false;
}

} // namespace velmora::Physics3D::Snap
