// The range checks of the solvers. A range's bounds may come in either order: the smaller is the
// lower bound.

#include "Geometry.h"
#include "Snap.h"
#include "SolverGeometry.h"
#include "Solvers.h"

#include "velmora/Log.h"
#include "velmora/Math/AffineTransform.h"
#include "velmora/Math/Vec3.h"
#include "velmora/Physics3D/Charges/MateConnector.h"
#include "velmora/Physics3D/Interactions/LinearRange.h"
#include "velmora/Physics3D/Interactions/Mate.h"
#include "velmora/Physics3D/Interactions/RotationalRange.h"

#include <cmath>
#include <limits>
#include <utility>

namespace velmora::Physics3D::Snap {

namespace {

// Tells the solvers whether a candidate solution keeps the joints inside their ranges. Most checks
// measure the joint's present value from its two connectors, add the change the candidate would
// make, and compare the sum with the ordered bounds; validateSlideSolution computes the solved
// separation directly. A value that cannot be measured becomes NaN, which no range accepts. The
// checks that walk a list of ranges skip null entries and stop at the first range that fails.
// Nothing is moved here, so the frames must still stand as they did before the candidate is
// applied.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// The lower and the upper bound of a range.
template <typename Range>
std::pair<double, double> boundsOf(const Range& range)
{
    const double start = range.start();
    const double end = range.end();
    // Bounds given as 2 and -1 come back as -1 and 2. If either is NaN the comparison is false and
    // the pair passes through unchanged, so callers still see the NaN.
    return end < start ? std::pair{end, start} : std::pair{start, end};
}

// `value` lies within the bounds, widened by the length limit; a NaN never does.
bool within(double value, double lower, double upper)
{
    return value >= lower - lengthLimit && value <= upper + lengthLimit;
}

// The angle `angle` (before wrapping) lies within the rotational range, measured round the
// circle from the range's middle. A range a full turn wide or wider, an unbounded one included,
// leaves every turn free; a non-finite angle or a bound that is not a number lies in no range.
bool withinRotationalRange(const Interactions::RotationalRange& range, double angle)
{
    const double a = wrapToPi(angle);
    const auto [lower, upper] = boundsOf(range);
    const double width = upper - lower;
    // Two equal infinite bounds make the width NaN and are refused, while a range open on one side
    // has infinite width and accepts every finite angle.
    bool inside = std::isfinite(a) && !std::isnan(width);
    if (inside && width < twoPi) {
        const double mid = (lower + upper) / 2.0;
        const double half = upper - mid + lengthLimit;
        // Measuring from the middle lets a range cross the seam at pi. For [3, 3.5] the middle
        // 3.25 wraps to about -3.033; an angle of 3.1 is then 6.133 away, which the next step
        // turns into 0.15, within the half width of 0.25.
        double distance = std::fmod(std::abs(a - wrapToPi(mid)), twoPi);
        if (distance > pi) {
            distance = twoPi - distance;
        }
        inside = distance <= half;
    }
    if (!inside) {
        VELMORA_LOG_TRACE("{} radian solution not within range: {}  [{}, {}] \xC2\xB4", a,
                          range.getName(), range.start(), range.end());
    }
    return inside;
}

bool isSame(const std::shared_ptr<Charges::MateConnector>& a, const Charges::MateConnector& b)
{
    return a.get() == &b;
}

} // namespace

// The delta is added before wrapping, so a measured 3.0 with a delta of 0.5 is tested as 3.5, the
// same as about -2.783. Callers pass the normals as they stand now and leave the planned turn to
// delta; a delta of 0 tests the present placement.
bool validateRotationalRange(const Interactions::RotationalRange& range,
                             const std::shared_ptr<Math::Vec3>& nA,
                             const std::shared_ptr<Math::Vec3>& nB,
                             const std::shared_ptr<Math::Vec3>& axis, double delta)
{
    return withinRotationalRange(range, ang(nA, nB, axis) + delta);
}

bool validateLinearRange(const Snap& snap, const Interactions::LinearRange& range,
                         const SnapMate& snapMate, double delta)
{
    const auto charges = snapMate.mate->charges();
    // Stays NaN when the mate has fewer than two charges or a connector cannot be placed, so even
    // an unbounded range then fails.
    double offset = notANumber;
    if (charges.size() >= 2) {
        const auto space = commonAncestor(charges[0] ? snap.frameOf(*charges[0]) : nullptr,
                                          charges[1] ? snap.frameOf(*charges[1]) : nullptr);
        PlacedConnector first;
        PlacedConnector second;
        if (placeIn(snap, charges[0], space, first) && placeIn(snap, charges[1], space, second)) {
            // The signed distance of the second connector from the first along the first's axis,
            // with both taken in their common ancestor's space; sideways offset does not count.
            offset = (second.point - first.point)->dot(unit(first.axis));
        }
    }
    const double value = offset + delta;
    const auto [lower, upper] = boundsOf(range);
    if (std::isnan(lower) || std::isnan(upper) || !within(value, lower, upper)) {
        VELMORA_LOG_TRACE("{} solution not within range: {}  [{}, {}] for {}", value,
                          range.getName(), range.start(), range.end(), snapMate.mate->getName());
        return false;
    }
    return true;
}

bool validateDOFRotationalRanges(const Snap& snap, const SnapDOF& dof, double angle)
{
    // Leaving early matters for the result too: without ranges the angle is accepted even if the
    // connectors could not be placed.
    if (dof.rotationalRanges.empty()) {
        return true;
    }
    const auto charges = dof.mate->mate->charges();
    PlacedConnector first;
    PlacedConnector second;
    bool placed = false;
    if (charges.size() >= 2) {
        const auto space = commonAncestor(charges[0] ? snap.frameOf(*charges[0]) : nullptr,
                                          charges[1] ? snap.frameOf(*charges[1]) : nullptr);
        placed =
            placeIn(snap, charges[0], space, first) && placeIn(snap, charges[1], space, second);
    }
    // The range measures the second connector against the first.
    const double turn = placed && dof.connector == charges[0] ? -angle : angle;
    // Turning the first connector by 0.3 changes the measured angle by -0.3, hence the sign chosen
    // above. If the connectors were not placed, the NaN makes the first range that is present
    // fail.
    for (const auto& range : dof.rotationalRanges) {
        if (!range) {
            continue;
        }
        const bool inside =
            placed ? validateRotationalRange(*range, first.normal, second.normal, first.axis, turn)
                   : withinRotationalRange(*range, notANumber);
        if (!inside) {
            return false;
        }
    }
    return true;
}

// Tests a solution that turns the first side by a and the second by b. The mate itself sees only
// the relative turn: a = 0.2 and b = 0.5 add 0.3 to the angle between the normals. That difference
// holds only if both angles run about the same axis direction. Each freedom's own ranges are then
// tested with its own angle.
bool validateRotateFramesSolution(const Snap& snap, double a, double b,
                                  const std::shared_ptr<Math::AffineTransform>& T1,
                                  const std::shared_ptr<Math::AffineTransform>& T2,
                                  const SnapMate& snapMate, const SnapDOF& dof1,
                                  const SnapDOF& dof2, const Charges::MateConnector& c0,
                                  const Charges::MateConnector& c1)
{
    if (!snapMate.rotationalRanges.empty()) {
        const auto axis = T1->transform_vec3_vector(dof1.connector->main_axis());
        const auto na = T1->transform_vec3_vector(c0.normal());
        const auto nb = T2->transform_vec3_vector(c1.normal());
        for (const auto& range : snapMate.rotationalRanges) {
            if (range && !validateRotationalRange(*range, na, nb, axis, b - a)) {
                return false;
            }
        }
    }
    return validateDOFRotationalRanges(snap, dof1, a) && validateDOFRotationalRanges(snap, dof2, b);
}

bool validateRotateTranslateSolution(const Snap& snap, double theta, double lambda,
                                     const std::shared_ptr<Math::AffineTransform>& TA,
                                     const std::shared_ptr<Math::AffineTransform>& TB,
                                     const SnapMate& snapMate, const SnapDOF& rotDof,
                                     const SnapDOF& transDof, const Charges::MateConnector& cA,
                                     const Charges::MateConnector& cB)
{
    const auto transCharges = transDof.mate->mate->charges();
    // A linear range measures the second connector relative to the first. A slide of 0.4 therefore
    // adds 0.4 when the sliding connector is the second of its mate, and takes 0.4 away when it is
    // the first.
    const bool secondOfItsMate =
        transCharges.size() >= 2 && isSame(transCharges[1], *transDof.connector);
    for (const auto& range : transDof.linearRanges) {
        if (range && !validateLinearRange(snap, *range, *transDof.mate,
                                          secondOfItsMate ? lambda : -lambda)) {
            return false;
        }
    }
    if (!snapMate.rotationalRanges.empty()) {
        const auto nA = TA->transform_vec3_vector(cA.normal());
        const auto nB = TB->transform_vec3_vector(cB.normal());
        // The axis comes from cB, so theta has to be counted about that direction, as the turn of
        // the second normal away from the first.
        const auto axis = TB->transform_vec3_vector(cB.main_axis());
        for (const auto& range : snapMate.rotationalRanges) {
            if (range && !validateRotationalRange(*range, nA, nB, axis, theta)) {
                return false;
            }
        }
    }
    return validateDOFRotationalRanges(snap, rotDof, theta);
}

// Tests a solution in which two turns, a and b, bring the mate's points to a new separation. Only
// the direction of that separation and the mate's linear ranges are tested; the ranges of the
// turning joints are not read here.
bool validateSlideSolution(double a, double b, const std::shared_ptr<Math::Vec3>& R0,
                           const std::shared_ptr<Math::Vec3>& R1,
                           const std::shared_ptr<Math::Vec3>& Q1,
                           const std::shared_ptr<Math::Vec3>& Q2,
                           const std::shared_ptr<Math::Vec3>& U1,
                           const std::shared_ptr<Math::Vec3>& U2, const SnapMate& snapMate)
{
    const auto J = (Q2 + turned(b, U2, R1)) - (Q1 + turned(a, U1, R0));
    const auto along = unit(Q2 - Q1);
    // The solved separation must stay parallel to Q2 - Q1, in either sense. The negated comparison
    // also turns away a NaN.
    if (!(std::abs(unit(J)->dot(along)) >= parallelLimit)) {
        return false;
    }
    // The sign is kept: if Q2 - Q1 points along +x and J is 2 long along -x, the separation is -2,
    // which [-3, 0] accepts and [0, 3] does not.
    const double separation = J->dot(along);
    for (const auto& range : snapMate.linearRanges) {
        if (!range) {
            continue;
        }
        const auto [lower, upper] = boundsOf(*range);
        if (!within(separation, lower, upper)) {
            return false;
        }
    }
    return true;
}

} // namespace velmora::Physics3D::Snap
