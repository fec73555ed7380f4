// Gathering: the ranges, mates and frames of a system tree, in listing order.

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

namespace velmora::Physics3D::Snap {

namespace {

template <typename T>
void appendOnce(std::vector<std::shared_ptr<T>>& list, const std::vector<std::shared_ptr<T>>& items)
{
    for (const auto& item : items) {
        if (std::find(list.begin(), list.end(), item) == list.end()) {
            list.push_back(item);
        }
    }
}

// The same objects in the same positions and number; compared as whole objects, whatever
// class the lists hold them as.
template <typename A, typename B>
bool sameObjects(const std::vector<std::shared_ptr<A>>& a, const std::vector<std::shared_ptr<B>>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x && y && dynamic_cast<const void*>(x.get()) == dynamic_cast<const void*>(y.get());
    });
}

// The ranges of `candidates` whose charges are `charges`, in their order.
template <typename Range, typename Charge>
std::vector<std::shared_ptr<Range>> rangesOf(const std::vector<std::shared_ptr<Charge>>& charges,
                                             const std::vector<std::shared_ptr<Range>>& candidates)
{
    std::vector<std::shared_ptr<Range>> matching;
    for (const auto& range : candidates) {
        if (sameObjects(range->charges(), charges)) {
            matching.push_back(range);
        }
    }
    return matching;
}

void warnLeftOut(const Core::Object& object)
{
    VELMORA_LOG_WARN("Snap leaves {} where it is: it has no local transform", object.getName());
}

} // namespace

void Snap::collectRanges(const System& system, RotationalRanges& rotational,
                         LinearRanges& linear) const
{
    std::unordered_set<const System*> visited;
    collectRanges(system, rotational, linear, visited);
}

void Snap::collectRanges(const System& system, RotationalRanges& rotational, LinearRanges& linear,
                         std::unordered_set<const System*>& visited) const
{
    if (!visited.insert(&system).second) {
        return;
    }
    appendOnce(rotational, system.findObjectFieldsOfType<Interactions::RotationalRange>());
    appendOnce(linear, system.findObjectFieldsOfType<Interactions::LinearRange>());
    for (const auto& subSystem : system.findObjectFieldsOfType<System>()) {
        collectRanges(*subSystem, rotational, linear, visited);
    }
}

void Snap::collectFramesAndMates(const System& system, FixedList& fixed,
                                 const RotationalRanges& rotational, const LinearRanges& linear)
{
    m_system = &system;
    std::unordered_set<const System*> visited;
    collectFramesAndMates(system, fixed, rotational, linear, visited);
}

void Snap::collectFramesAndMates(const System& system, FixedList& fixed,
                                 const RotationalRanges& rotational, const LinearRanges& linear,
                                 std::unordered_set<const System*>& visited)
{
    if (!visited.insert(&system).second) {
        return;
    }
    auto systemFrame = makeSystemFrame(system);
    if (!systemFrame) {
        return;
    }
    const auto mates = system.findObjectFieldsOfType<Interactions::Mate>();
    const auto subSystems = system.findObjectFieldsOfType<System>();
    const auto bodies = system.findObjectFieldsOfType<Bodies::Body>();
    for (const auto& mate : mates) {
        collectMate(mate, rotational, linear);
    }
    for (const auto& body : bodies) {
        auto frame = makeBodyFrame(*body);
        if (!frame) {
            continue;
        }
        m_frames.insertOrAssign(body.get(), std::move(frame));
        const auto rigidBody = std::dynamic_pointer_cast<Bodies::RigidBody>(body);
        if (rigidBody && !rigidBody->is_dynamic()) {
            fixed.push_back(body.get());
        }
    }
    m_frames.insertOrAssign(&system, std::move(systemFrame));
    for (const auto& subSystem : subSystems) {
        collectFramesAndMates(*subSystem, fixed, rotational, linear, visited);
    }
    for (const auto& entry : system.kinematically_controlled()) {
        if (entry) {
            fixed.push_back(entry.get());
        }
    }
}

void Snap::collectMate(const std::shared_ptr<Interactions::Mate>& mate,
                       const RotationalRanges& rotational, const LinearRanges& linear)
{
    const auto charges = mate->charges();
    const bool complete =
        charges.size() >= 2 && std::all_of(charges.begin(), charges.end(), [](const auto& charge) {
            return charge && charge->position() && charge->main_axis() && charge->normal();
        });
    if (!complete) {
        return;
    }
    for (const auto& charge : charges) {
        if (!m_worldFrame && isWorldConnector(*charge)) {
            m_worldFrame =
                SnapFrame::create(Math::AffineTransform::create(), charge->getName(), false);
            m_worldFrame->fixed = true;
            m_worldFrame->placed = true;
        }
    }
    auto snapMate = SnapMate::create(mate);
    snapMate->first = charges[0];
    snapMate->second = charges[1];
    snapMate->redirected = isA<Charges::RedirectedMateConnector>(charges[0]) ||
                           isA<Charges::RedirectedMateConnector>(charges[1]);
    snapMate->adaptive = isA<Charges::AdaptiveMateConnector>(charges[0]) ||
                         isA<Charges::AdaptiveMateConnector>(charges[1]);
    snapMate->rotationalRanges = rangesOf(charges, rotational);
    snapMate->linearRanges = rangesOf(charges, linear);
    m_mates.insertOrAssign(mate.get(), std::move(snapMate));
}

std::shared_ptr<SnapFrame> Snap::makeBodyFrame(const Bodies::Body& body) const
{
    const auto kinematics = body.Bodies::Body::kinematics();
    auto transform = kinematics ? kinematics->local_transform() : nullptr;
    if (!transform) {
        warnLeftOut(body);
        return nullptr;
    }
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
