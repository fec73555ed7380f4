// Gathering: the ranges, mates and frames of a system tree, in listing order.

#include "RangesByCharges.h"
#include "Snap.h"

#include "velmora/Log.h"
#include "velmora/Math/AffineTransform.h"
#include "velmora/Physics3D/Bodies/Body.h"
#include "velmora/Physics3D/Bodies/Kinematics.h"
#include "velmora/Physics3D/Bodies/RigidBody.h"
#include "velmora/Physics3D/Charges/AdaptiveMateConnector.h"
#include "velmora/Physics3D/Charges/MateConnector.h"
#include "velmora/Physics3D/Charges/RedirectedMateConnector.h"
#include "velmora/Physics3D/Interactions/LinearRange.h"
#include "velmora/Physics3D/Interactions/Mate.h"
#include "velmora/Physics3D/Interactions/RotationalRange.h"
#include "velmora/Physics3D/Placement.h"
#include "velmora/Physics3D/System.h"

#include <algorithm>
#include <unordered_set>

namespace velmora::Physics3D::Snap {

namespace {

// Appends items to a list, each object once, also when the list held it before.
template <typename T>
class AppendOnce {
public:
    // Seeds the set from what the list already holds. The list is kept by reference and must
    // outlive this object.
    explicit AppendOnce(std::vector<std::shared_ptr<T>>& list)
        : m_list(list)
    {
        for (const auto& item : list) {
            m_held.insert(item.get());
        }
    }

    void append(const std::vector<std::shared_ptr<T>>& items)
    {
        for (const auto& item : items) {
            if (m_held.insert(item.get()).second) {
                m_list.push_back(item);
            }
        }
    }

private:
    std::vector<std::shared_ptr<T>>& m_list;
    // Plain addresses suffice as keys, because the list's shared pointers keep the objects alive
    // and no address can be reused meanwhile.
    std::unordered_set<const T*> m_held;
};

// One pair serves the whole recursion, so a range that several systems list is still gathered
// once.
struct RangeLists {
    AppendOnce<Interactions::RotationalRange> rotational;
    AppendOnce<Interactions::LinearRange> linear;
};

// Takes a system's own ranges before those of its subsystems, depth first. The visited set ends
// the recursion when a system is reached again, through a second parent or a cycle.
void appendRanges(const System& system, RangeLists& ranges,
                  std::unordered_set<const System*>& visited)
{
    if (!visited.insert(&system).second) {
        return;
    }
    ranges.rotational.append(system.findObjectFieldsOfType<Interactions::RotationalRange>());
    ranges.linear.append(system.findObjectFieldsOfType<Interactions::LinearRange>());
    for (const auto& subSystem : system.findObjectFieldsOfType<System>()) {
        appendRanges(*subSystem, ranges, visited);
    }
}

void warnLeftOut(const Core::Object& object)
{
    VELMORA_LOG_WARN("Snap leaves {} where it is: it has no local transform", object.getName());
}

} // namespace

void Snap::collectRanges(const System& system, RotationalRanges& rotational,
                         LinearRanges& linear) const
{
    RangeLists ranges{AppendOnce(rotational), AppendOnce(linear)};
    std::unordered_set<const System*> visited;
    appendRanges(system, ranges, visited);
}

// Built once per gathering and then queried for each mate, so the range lists are not handed down
// the tree.
struct Snap::RangeIndex {
    RangesByCharges<Interactions::RotationalRange> rotational;
    RangesByCharges<Interactions::LinearRange> linear;
};

void Snap::collectFramesAndMates(const System& system, FixedList& fixed,
                                 const RotationalRanges& rotational, const LinearRanges& linear)
{
    m_system = &system;
    const RangeIndex ranges{RangesByCharges(rotational), RangesByCharges(linear)};
    std::unordered_set<const System*> visited;
    collectFramesAndMates(system, fixed, ranges, visited);
}

// Gathers one system: its mates, then its bodies, then itself, then its subsystems in turn. The
// order matters, since prepareVisits later numbers the mates as it walks m_mates, and that number
// decides which is visited or forced first.
void Snap::collectFramesAndMates(const System& system, FixedList& fixed, const RangeIndex& ranges,
                                 std::unordered_set<const System*>& visited)
{
    if (!visited.insert(&system).second) {
        return;
    }
    auto systemFrame = makeSystemFrame(system);
    // Without a frame for the system its whole subtree is skipped, including mates, bodies and
    // controlled entries, although collectRanges has still taken its ranges.
    if (!systemFrame) {
        return;
    }
    const auto mates = system.findObjectFieldsOfType<Interactions::Mate>();
    const auto subSystems = system.findObjectFieldsOfType<System>();
    const auto bodies = system.findObjectFieldsOfType<Bodies::Body>();
    for (const auto& mate : mates) {
        collectMate(mate, ranges);
    }
    for (const auto& body : bodies) {
        auto frame = makeBodyFrame(*body);
        // The body gets no entry in m_frames; a mate with a charge for which no frame is found is
        // dropped later by excludeMates.
        if (!frame) {
            continue;
        }
        m_frames.insertOrAssign(body.get(), std::move(frame));
        const auto rigidBody = std::dynamic_pointer_cast<Bodies::RigidBody>(body);
        // A rigid body that is not dynamic must stay put, so it joins the list that snap passes to
        // fixFrames. The same object may be listed again by the controlled entries below.
        if (rigidBody && !rigidBody->is_dynamic()) {
            fixed.push_back(body.get());
        }
    }
    m_frames.insertOrAssign(&system, std::move(systemFrame));
    for (const auto& subSystem : subSystems) {
        collectFramesAndMates(*subSystem, fixed, ranges, visited);
    }
    for (const auto& entry : system.kinematically_controlled()) {
        if (entry) {
            fixed.push_back(entry.get());
        }
    }
}

void Snap::collectMate(const std::shared_ptr<Interactions::Mate>& mate, const RangeIndex& ranges)
{
    const auto charges = mate->charges();
    // Every charge is checked, not just the two that are used: a third one without a normal also
    // makes the mate incomplete, and it is then skipped without a warning.
    const bool complete =
        charges.size() >= 2 && std::all_of(charges.begin(), charges.end(), [](const auto& charge) {
            return charge && charge->position() && charge->main_axis() && charge->normal();
        });
    if (!complete) {
        return;
    }
    for (const auto& charge : charges) {
        // The first world connector met creates the one world frame, and later ones reuse it. It
        // is not entered in m_frames, which is why holdFrames constrains it separately.
        if (!m_worldFrame && isWorldConnector(*charge)) {
            m_worldFrame =
                SnapFrame::create(Math::AffineTransform::create(), charge->getName(), false);
            m_worldFrame->fixed = true;
            m_worldFrame->placed = true;
        }
    }
    auto snapMate = SnapMate::create(mate);
    // The order of the charges fixes the sides: the first becomes side 0 of a visit, the second
    // side 1.
    snapMate->first = charges[0];
    snapMate->second = charges[1];
    snapMate->redirected = isA<Charges::RedirectedMateConnector>(charges[0]) ||
                           isA<Charges::RedirectedMateConnector>(charges[1]);
    // One adaptive connector on either side is enough; the rows that place a single free frame
    // then pass the mate over.
    snapMate->adaptive = isA<Charges::AdaptiveMateConnector>(charges[0]) ||
                         isA<Charges::AdaptiveMateConnector>(charges[1]);
    // Looked up by the mate's charges; updateDOFs later hands these ranges to the degrees of
    // freedom the joint leaves.
    snapMate->rotationalRanges = ranges.rotational.find(charges);
    snapMate->linearRanges = ranges.linear.find(charges);
    // Keyed by the mate, so one listed by two systems keeps a single entry, holding the later
    // record.
    m_mates.insertOrAssign(mate.get(), std::move(snapMate));
}

std::shared_ptr<SnapFrame> Snap::makeBodyFrame(const Bodies::Body& body) const
{
    // The qualified call runs Body's own kinematics() even if a derived class overrides it.
    const auto kinematics = body.Bodies::Body::kinematics();
    auto transform = kinematics ? kinematics->local_transform() : nullptr;
    if (!transform) {
        warnLeftOut(body);
        return nullptr;
    }
    // Must be read before the transform is moved into the frame. The answer matters in holdFrames:
    // a frame whose transform is not the default is held where it is unless it was released.
    const bool isDefault = isDefaultTransform(transform.get());
    return SnapFrame::create(std::move(transform), kinematics->getName(), isDefault);
}

std::shared_ptr<SnapFrame> Snap::makeSystemFrame(const System& system) const
{
    auto transform = system.local_transform();
    if (!transform) {
        warnLeftOut(system);
        return nullptr;
    }
    const bool isDefault = isDefaultTransform(transform.get());
    return SnapFrame::create(std::move(transform), system.getName(), isDefault);
}

} // namespace velmora::Physics3D::Snap
