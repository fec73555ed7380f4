// Bodies the model places where their connectors already meet.
//
// Snap holds a body whose transform the model gives where it stands, and leaves a joint between
// two held sides as it finds it. Where such a joint's connectors meet but the joint stands away
// from its starting value (its initial angle or position; without one, inside its ranges),
// holding the body would start the joint where the placement puts it and leave the starting
// value unused. Snap then releases the body and places it by its mates as it places a body the
// model leaves where it is, and every body placed on it the same way with it, so that a chain
// laid out straight follows its first link. Their joints start at their starting values, every
// other joint of theirs at the value the placement shows, so a body placed at its starting
// values stays where it is.
//
// Only joints between two sides that Snap holds at the start count, and a body is released only
// when every such joint of its meets: a placement that leaves a joint open is held as before.

#include "Geometry.h"
#include "Snap.h"
#include "SolverGeometry.h"
#include "Solvers.h"

#include "velmora/Log.h"
#include "velmora/Math/AffineTransform.h"
#include "velmora/Math/Vec3.h"
#include "velmora/Physics3D/Bodies/Body.h"
#include "velmora/Physics3D/Charges/MateConnector.h"
#include "velmora/Physics3D/Interactions/Cylindrical.h"
#include "velmora/Physics3D/Interactions/Hinge.h"
#include "velmora/Physics3D/Interactions/LinearRange.h"
#include "velmora/Physics3D/Interactions/Mate.h"
#include "velmora/Physics3D/Interactions/Prismatic.h"
#include "velmora/Physics3D/Interactions/RotationalRange.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace velmora::Physics3D::Snap {

namespace {

// Normals closer than this, in radians, point the same way.
constexpr double meetingAngle = 1e-6;

bool turns(const Interactions::Mate& mate)
{
    return dynamic_cast<const Interactions::Hinge*>(&mate) ||
           dynamic_cast<const Interactions::Cylindrical*>(&mate);
}

bool slides(const Interactions::Mate& mate)
{
    return dynamic_cast<const Interactions::Prismatic*>(&mate) ||
           dynamic_cast<const Interactions::Cylindrical*>(&mate);
}

// Where a joint's connectors stand as the model places them, in their common ancestor's space:
// whether they meet for the joint's kind, and its value there (the turn from the first
// connector's normal to the second's about the first's main axis, the slide of the second
// along that axis), with the vectors the range checks read.
struct Standing {
    bool meets = false;
    double angle = 0.0;
    double position = 0.0;
    std::shared_ptr<Math::Vec3> firstNormal;
    std::shared_ptr<Math::Vec3> secondNormal;
    std::shared_ptr<Math::Vec3> axis;
};

// Nothing between the frame and the ancestor (excluded) is left for Snap to place.
bool standsStill(std::shared_ptr<SnapFrame> frame, const std::shared_ptr<SnapFrame>& ancestor)
{
    for (; frame && frame != ancestor; frame = frame->parent) {
        if (frame->defaultTransform && !frame->fixed) {
            return false;
        }
    }
    return true;
}

// A joint between held sides, with where it stands and the frames of its two connectors.
struct HeldJoint {
    std::shared_ptr<SnapMate> mate;
    Standing standing;
    std::array<std::shared_ptr<SnapFrame>, 2> frames;
};

// What a body's frame takes part in: the held joints on it, and whether a joint on it rules
// out its release (a joint between held sides that does not meet, or one whose connector
// Snap redirects or adapts).
struct FrameJoints {
    std::vector<std::size_t> joints;
    bool kept = false;
};

Standing standingOf(const Snap& snap, const SnapMate& snapMate)
{
    const auto into0 = snap.frameOf(*snapMate.first)->transformToAncestor(snapMate.ancestor);
    const auto into1 = snap.frameOf(*snapMate.second)->transformToAncestor(snapMate.ancestor);
    const auto axis = unit(into0->transform_vec3_vector(snapMate.first->main_axis()));
    const auto otherAxis = unit(into1->transform_vec3_vector(snapMate.second->main_axis()));
    const auto gap = into1->transform_vec3_point(snapMate.second->position()) -
                     into0->transform_vec3_point(snapMate.first->position());
    Standing standing;
    standing.axis = axis;
    standing.firstNormal = flat(into0->transform_vec3_vector(snapMate.first->normal()), axis);
    standing.secondNormal = flat(into1->transform_vec3_vector(snapMate.second->normal()), axis);
    standing.angle = ang(standing.firstNormal, standing.secondNormal, axis);
    standing.position = gap->dot(axis);
    const auto& mate = *snapMate.mate;
    standing.meets = axis->dot(otherAxis) >= parallelLimit &&
                     flat(gap, axis)->length() <= meetingDistance &&
                     (slides(mate) || std::abs(standing.position) <= meetingDistance) &&
                     (turns(mate) || std::abs(standing.angle) <= meetingAngle);
    return standing;
}

// The placed angle, resp. position, lies within every range of the joint.
bool angleInRanges(const SnapMate& snapMate, const Standing& standing)
{
    for (const auto& range : snapMate.rotationalRanges) {
        if (range && !validateRotationalRange(*range, standing.firstNormal, standing.secondNormal,
                                              standing.axis, 0.0)) {
            return false;
        }
    }
    return true;
}

bool positionInRanges(const Snap& snap, const SnapMate& snapMate)
{
    for (const auto& range : snapMate.linearRanges) {
        if (range && !validateLinearRange(snap, *range, snapMate, 0.0)) {
            return false;
        }
    }
    return true;
}

// The joint stands away from its starting value: its initial value, or without one a bound of
// a range it lies outside of.
bool awayFromStart(const Snap& snap, const SnapMate& snapMate, const Standing& standing)
{
    const auto& mate = *snapMate.mate;
    if (turns(mate)) {
        const auto angle = initialAngle(mate);
        if (angle ? !(std::abs(wrapToPi(*angle - standing.angle)) <= meetingAngle)
                  : !angleInRanges(snapMate, standing)) {
            return true;
        }
    }
    if (slides(mate)) {
        const auto position = initialPosition(mate);
        if (position ? !(std::abs(*position - standing.position) <= meetingDistance)
                     : !positionInRanges(snap, snapMate)) {
            return true;
        }
    }
    return false;
}

} // namespace

void Snap::releasePlacedFrames()
{
    std::vector<HeldJoint> joints;
    std::unordered_map<const SnapFrame*, FrameJoints> onFrame;
    for (const auto& [mate, snapMate] : m_mates) {
        if (!mate->enable_snap() || !snapMate->ancestor) {
            continue;
        }
        const std::array frames{frameOf(*snapMate->first), frameOf(*snapMate->second)};
        if (snapMate->redirected || snapMate->adaptive) {
            onFrame[frames[0].get()].kept = true;
            onFrame[frames[1].get()].kept = true;
            continue;
        }
        if (!standsStill(frames[0], snapMate->ancestor) ||
            !standsStill(frames[1], snapMate->ancestor)) {
            continue;
        }
        const auto standing = standingOf(*this, *snapMate);
        for (const auto& frame : frames) {
            auto& on = onFrame[frame.get()];
            on.joints.push_back(joints.size());
            on.kept = on.kept || !standing.meets;
        }
        joints.push_back({snapMate, standing, frames});
    }

    // A body's frame the model places and Snap would hold, whose held joints all meet.
    const auto releasable = [&](const std::shared_ptr<SnapFrame>& frame) {
        const auto found = onFrame.find(frame.get());
        return found != onFrame.end() && !found->second.kept && !frame->released &&
               !frame->defaultTransform && !frame->fixed &&
               dynamic_cast<const Bodies::Body*>(objectOf(frame));
    };
    std::vector<std::shared_ptr<SnapFrame>> released;
    const auto release = [&](const std::shared_ptr<SnapFrame>& frame, const char* why) {
        if (releasable(frame)) {
            VELMORA_LOG_TRACE("Releasing {}: {}", frame->holderName, why);
            frame->released = true;
            released.push_back(frame);
        }
    };
    for (const auto& joint : joints) {
        if (joint.standing.meets && awayFromStart(*this, *joint.mate, joint.standing)) {
            for (const auto& frame : joint.frames) {
                release(frame, "its connectors meet away from a starting value");
            }
        }
    }
    // The bodies placed on a released one follow it.
    for (std::size_t next = 0; next < released.size(); ++next) {
        for (const std::size_t k : onFrame[released[next].get()].joints) {
            for (const auto& frame : joints[k].frames) {
                release(frame, "it is placed on a released body");
            }
        }
    }

    for (const auto& joint : joints) {
        if (!joint.frames[0]->released && !joint.frames[1]->released) {
            continue;
        }
        auto& snapMate = *joint.mate;
        const auto& mate = *snapMate.mate;
        if (turns(mate) && angleInRanges(snapMate, joint.standing)) {
            snapMate.placedAngle = joint.standing.angle;
        }
        if (slides(mate) && positionInRanges(*this, snapMate)) {
            snapMate.placedPosition = joint.standing.position;
        }
    }
}

} // namespace velmora::Physics3D::Snap
