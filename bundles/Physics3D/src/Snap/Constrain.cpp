// Placing a frame so that a mate's connectors meet, the joint's starting values, and the two
// elementary frame moves.

#include "Geometry.h"
#include "Snap.h"
#include "Solvers.h"

#include "velmora/Log.h"
#include "velmora/Math/AffineTransform.h"
#include "velmora/Math/Quat.h"
#include "velmora/Math/Vec3.h"
#include "velmora/Physics3D/Charges/MateConnector.h"
#include "velmora/Physics3D/Interactions/Cylindrical.h"
#include "velmora/Physics3D/Interactions/Hinge.h"
#include "velmora/Physics3D/Interactions/LinearRange.h"
#include "velmora/Physics3D/Interactions/Mate.h"
#include "velmora/Physics3D/Interactions/Prismatic.h"
#include "velmora/Physics3D/Interactions/RotationalRange.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace velmora::Physics3D::Snap {

namespace {

// The connector's frame in its frame's space: origin at its position, z along its main axis,
// x along the part of its normal across the main axis. Empty when a part is missing.
std::shared_ptr<Math::AffineTransform> connectorTransform(const Charges::MateConnector& connector)
{
    const auto position = connector.position();
    const auto mainAxis = connector.main_axis();
    const auto normal = connector.normal();
    if (!position || !mainAxis || !normal) {
        return nullptr;
    }
    return Math::AffineTransform::from_axes(mainAxis, normal, position);
}

// A starting value the model sets: present when the mate's type has the field and the model
// assigned it (a value that is still its typed declaration's counts as none).
template <typename Joint, typename Read>
std::optional<double> setValue(const Interactions::Mate& mate, const char* field, Read read)
{
    const auto* joint = dynamic_cast<const Joint*>(&mate);
    if (!joint || mate.hasDeclaredMember(field)) {
        return std::nullopt;
    }
    return read(*joint);
}

template <typename Charge>
bool firstIs(const std::vector<std::shared_ptr<Charge>>& charges,
             const std::shared_ptr<Charges::MateConnector>& connector)
{
    return !charges.empty() && charges.front() &&
           dynamic_cast<const void*>(charges.front().get()) ==
               dynamic_cast<const void*>(connector.get());
}

// The bound nearest to zero of the first range (in the given order) that excludes zero,
// negated when the range's first charge is `from`; 0 when every range holds zero. `bounds`
// gives a range's lower and upper bound.
template <typename Range, typename Bounds>
double rangeValue(const std::vector<std::shared_ptr<Range>>& ranges,
                  const std::shared_ptr<Charges::MateConnector>& from, Bounds bounds)
{
    for (const auto& range : ranges) {
        if (range->start() <= 0.0 && 0.0 <= range->end()) {
            continue;
        }
        const auto [lower, upper] = bounds(range->start(), range->end());
        if (lower <= 0.0 && 0.0 <= upper) {
            continue;
        }
        const double value = lower > 0.0 ? lower : upper;
        return firstIs(range->charges(), from) ? -value : value;
    }
    return 0.0;
}

std::pair<double, double> wrappedBounds(double start, double end)
{
    const double s = wrapToPi(start);
    const double e = wrapToPi(end);
    return s > e ? std::pair{e, s} : std::pair{s, e};
}

std::pair<double, double> orderedBounds(double start, double end)
{
    return end < start ? std::pair{end, start} : std::pair{start, end};
}

// Warns when the model's initial value lies outside one of the ranges (bounds in either
// order, with the slack of the range checks); the first such range is named.
template <typename Range>
void warnOutside(const char* what, double value, const std::vector<std::shared_ptr<Range>>& ranges,
                 const Interactions::Mate& mate)
{
    for (const auto& range : ranges) {
        const auto [lower, upper] = orderedBounds(range->start(), range->end());
        if (value < lower - lengthLimit || value > upper + lengthLimit) {
            VELMORA_LOG_WARN("The initial {} {} of {} lies outside its range {} [{}, {}]", what,
                             value, mate.getName(), range->getName(), range->start(), range->end());
            return;
        }
    }
}

} // namespace

std::optional<double> initialAngle(const Interactions::Mate& mate)
{
    if (auto value = setValue<Interactions::Hinge>(
            mate, "initial_angle", [](const auto& joint) { return joint.initial_angle(); })) {
        return value;
    }
    return setValue<Interactions::Cylindrical>(
        mate, "initial_angle", [](const auto& joint) { return joint.initial_angle(); });
}

std::optional<double> initialPosition(const Interactions::Mate& mate)
{
    if (auto value = setValue<Interactions::Prismatic>(
            mate, "initial_position", [](const auto& joint) { return joint.initial_position(); })) {
        return value;
    }
    return setValue<Interactions::Cylindrical>(
        mate, "initial_position", [](const auto& joint) { return joint.initial_position(); });
}

void Snap::warnAboutStartingValues(const SnapMate& snapMate) const
{
    const auto& mate = *snapMate.mate;
    if (const auto angle = initialAngle(mate)) {
        warnOutside("angle", *angle, snapMate.rotationalRanges, mate);
    }
    if (const auto position = initialPosition(mate)) {
        warnOutside("position", *position, snapMate.linearRanges, mate);
    }
}

void Snap::constrain(const std::shared_ptr<SnapFrame>& frame,
                     const std::shared_ptr<SnapMate>& snapMate,
                     const std::shared_ptr<Charges::MateConnector>& from,
                     const std::shared_ptr<Charges::MateConnector>& to)
{
    VELMORA_LOG_TRACE("Constraining from {} to {} by {}", from->getName(), to->getName(),
                      frame->transform->getName());
    const auto fromFrame = frameOf(*from);
    const auto toFrame = frameOf(*to);
    const auto& ancestor = snapMate->ancestor;
    const auto fromConnector = connectorTransform(*from);
    const auto toConnector = connectorTransform(*to);
    if (!fromFrame || !toFrame || !fromConnector || !toConnector) {
        return;
    }
    const auto intoFrom = fromConnector->inverse() * fromFrame->transformFromAncestor(frame);
    const auto fromTo = toFrame->transformToAncestor(ancestor) * toConnector;
    const auto intoParent = frame->parent ? frame->parent->transformFromAncestor(ancestor)
                                          : Math::AffineTransform::create();
    frame->updateTransform(intoParent * fromTo * intoFrom);

    auto dofs = updateDOFs(snapMate, from, frame);
    const auto top = topFrameBelowAncestor(*to, *from);
    addConstraint(frame, SnapConstraint::ByMate);
    if (!dofs.empty()) {
        applyStartingValues(snapMate, from, to, top, std::move(dofs));
    }
}

void Snap::applyStartingValues(const std::shared_ptr<SnapMate>& snapMate,
                               const std::shared_ptr<Charges::MateConnector>& from,
                               const std::shared_ptr<Charges::MateConnector>& to,
                               const std::shared_ptr<SnapFrame>& top, DOFs dofs)
{
    const auto& mate = *snapMate->mate;
    // A joint on a released frame starts, where the model sets no value, where it was placed.
    auto angle = initialAngle(mate);
    if (!angle) {
        angle = snapMate->placedAngle;
    }
    auto position = initialPosition(mate);
    if (!position) {
        position = snapMate->placedPosition;
    }
    if (!isChainSettled(top, snapMate->ancestor)) {
        for (const auto& dof : updateDOFs(snapMate, to, top)) {
            const bool valueSet =
                dof->kind == SnapDOF::Rotational ? angle.has_value() : position.has_value();
            if (valueSet) {
                resolve(*dof);
            } else {
                dofs.push_back(dof);
            }
        }
    }
    const double rangeAngle =
        angle ? 0.0 : rangeValue(snapMate->rotationalRanges, from, wrappedBounds);
    const double rangePosition =
        position ? 0.0 : rangeValue(snapMate->linearRanges, from, orderedBounds);

    // Moves every free degree of freedom of the kind by the set value (with the sign of the
    // DOF's own mate) or the range value; a set value resolves it. The number moved.
    const auto move = [&](int kind, const std::optional<double>& value, double fromRange,
                          auto apply) {
        int moved = 0;
        for (const auto& dof : dofs) {
            if (dof->resolved || dof->kind != kind) {
                continue;
            }
            double amount = value.value_or(fromRange);
            if (value && firstIs(dof->mate->mate->charges(), from)) {
                amount = -amount;
            }
            apply(amount, *dof);
            if (value) {
                resolve(*dof);
            }
            ++moved;
        }
        return moved;
    };
    if (angle || rangeAngle != 0.0) {
        const int rotated =
            move(SnapDOF::Rotational, angle, rangeAngle,
                 [this](double amount, const SnapDOF& dof) { rotateFrame(amount, dof); });
        if (rotated == 0) {
            VELMORA_LOG_TRACE(
                "Initial angle of {} could not be satisfied. Could not find a DOF to rotate",
                mate.getName());
        }
    }
    if (position || rangePosition != 0.0) {
        move(SnapDOF::Translational, position, rangePosition,
             [this](double amount, const SnapDOF& dof) { translateFrame(amount, dof); });
    }
}

void Snap::rotateFrame(double angle, const SnapDOF& dof) const
{
    const auto& connector = *dof.connector;
    const auto& frame = dof.frame;
    const auto own = frameOf(connector);
    const auto position = connector.position();
    const auto mainAxis = connector.main_axis();
    if (!own || !position || !mainAxis) {
        return;
    }
    const auto intoParent = own->transformToAncestor(frame->parent);
    const auto centre = intoParent->transform_vec3_point(position);
    const auto axis = intoParent->transform_vec3_vector(mainAxis);
    VELMORA_LOG_TRACE("Rotating {} degrees {}", frame->transform->getName(), angle);
    const auto turn = Math::Quat::angle_axis(angle, axis);
    const auto rotation = Math::AffineTransform::from(nullptr, turn);
    const auto shift = Math::AffineTransform::from(centre - turn->rotate(centre), nullptr);
    frame->updateTransform(shift * rotation * operandOf(frame->transform));
}

void Snap::translateFrame(double distance, const SnapDOF& dof) const
{
    const auto& connector = *dof.connector;
    const auto& frame = dof.frame;
    const auto own = frameOf(connector);
    const auto mainAxis = connector.main_axis();
    if (!own || !mainAxis) {
        return;
    }
    const auto axis = own->transformToAncestor(frame->parent)->transform_vec3_vector(mainAxis);
    const auto slide = Math::AffineTransform::from(distance * axis, nullptr);
    frame->updateTransform(slide * operandOf(frame->transform));
}

} // namespace velmora::Physics3D::Snap
