// Connectors Snap rewrites: redirected ones, re-expressed in their parent's space, and adaptive
// ones, which take their partner's place.

#include "Snap.h"

#include "velmora/Math/AffineTransform.h"
#include "velmora/Math/Vec3.h"
#include "velmora/Physics3D/Bodies/Body.h"
#include "velmora/Physics3D/Charges/AdaptiveMateConnector.h"
#include "velmora/Physics3D/Charges/MateConnector.h"
#include "velmora/Physics3D/Charges/RedirectedMateConnector.h"
#include "velmora/Physics3D/Interactions/Mate.h"

namespace velmora::Physics3D::Snap {

namespace {

using Connectors = std::vector<std::shared_ptr<Charges::MateConnector>>;

// The first two connectors of the mate; empty entries where it has fewer.
std::pair<std::shared_ptr<Charges::MateConnector>, std::shared_ptr<Charges::MateConnector>>
firstTwo(const Interactions::Mate& mate)
{
    // Held in a local so that both entries are read from the same list.
    const Connectors charges = mate.charges();
    return {charges.size() > 0 ? charges[0] : nullptr, charges.size() > 1 ? charges[1] : nullptr};
}

// The transform that carries a point of `from`'s frame space into `to`'s, through their common
// ancestor, applied after a pure translation to `position`; empty without common ancestor.
std::shared_ptr<Math::AffineTransform> carryInto(const std::shared_ptr<SnapFrame>& from,
                                                 const std::shared_ptr<SnapFrame>& to,
                                                 const std::shared_ptr<Math::Vec3>& position)
{
    const auto ancestor = commonAncestor(from, to);
    if (!ancestor) {
        return nullptr;
    }
    // Read from right to left: out to the position, up to the ancestor, down into `to`. Without
    // rotations, position x = 1 in a frame at 5, seen from a frame at 2, becomes 6 and then 4.
    // That point is the origin of the result, which placeConnector reads as the new position.
    return to->transformFromAncestor(ancestor) * from->transformToAncestor(ancestor) *
           Math::AffineTransform::from(position, nullptr);
}

} // namespace

void Snap::placeConnector(Charges::MateConnector& connector,
                          const std::shared_ptr<Math::AffineTransform>& transform,
                          const std::shared_ptr<Math::Vec3>& mainAxis,
                          const std::shared_ptr<Math::Vec3>& normal) const
{
    const auto position = transform->position();
    // Directions take only the linear part of the transform, so the translation to the position
    // does not disturb them. They are brought back to unit length afterwards.
    const auto newMainAxis = transform->transform_vec3_vector(mainAxis)->normal();
    const auto newNormal = transform->transform_vec3_vector(normal)->normal();
    connector.setDynamic("position", Core::Any(position));
    connector.setDynamic("main_axis", Core::Any(newMainAxis));
    connector.setDynamic("normal", Core::Any(newNormal));
}

// A missing or ordinary connector counts as resolved, as the cast yields null for it.
bool Snap::hasUnresolvedRedirect(const Interactions::Mate& mate) const
{
    const auto [first, second] = firstTwo(mate);
    const auto unresolved = [this](const std::shared_ptr<Charges::MateConnector>& connector) {
        const auto* redirected =
            dynamic_cast<const Charges::RedirectedMateConnector*>(connector.get());
        return redirected && !m_resolvedRedirects.count(redirected);
    };
    return unresolved(first) || unresolved(second);
}

// Returns true also for a mate without redirected connectors. A mate can be half done: one
// connector is resolved now and the other in a later call.
bool Snap::resolveRedirects(const Interactions::Mate& mate)
{
    const auto [first, second] = firstTwo(mate);
    for (const auto& connector : {first, second}) {
        auto* redirected = dynamic_cast<Charges::RedirectedMateConnector*>(connector.get());
        // The set keeps a connector from being resolved twice, which would carry its already
        // rewritten position a second time. It is marked only after success, so a failed one can
        // be tried again.
        if (redirected && !m_resolvedRedirects.count(redirected) && resolveRedirect(*redirected)) {
            m_resolvedRedirects.insert(redirected);
        }
    }
    return !hasUnresolvedRedirect(mate);
}

// Rewrites the connector from its own frame into that of its redirected parent. Each false return
// comes before the first write, so the connector is then unchanged.
bool Snap::resolveRedirect(Charges::RedirectedMateConnector& connector)
{
    const auto own = frameOf(connector, true);
    const auto parent = connector.redirected_parent();
    const auto target = parent ? frameFor(*parent) : nullptr;
    const auto position = connector.position();
    const auto mainAxis = connector.main_axis();
    const auto normal = connector.normal();
    if (!own || !target || !position || !mainAxis || !normal) {
        return false;
    }
    const auto ancestor = commonAncestor(own, target);
    // The result depends on every transform between the two frames and their ancestor. If one of
    // them moved later, the stored values would be stale, so both chains must be settled first.
    if (!ancestor || !isChainSettled(own, ancestor) || !isChainSettled(target, ancestor)) {
        return false;
    }
    // carryInto cannot come back empty here, since the common ancestor was found just above.
    placeConnector(connector, carryInto(own, target, position), mainAxis, normal);
    return true;
}

bool Snap::hasAdaptiveConnector(const Interactions::Mate& mate) const
{
    const auto [first, second] = firstTwo(mate);
    return isA<Charges::AdaptiveMateConnector>(first) ||
           isA<Charges::AdaptiveMateConnector>(second);
}

bool Snap::adaptConnector(const Interactions::Mate& mate)
{
    const auto [first, second] = firstTwo(mate);
    // The first connector has precedence: when both are adaptive, it adapts and the second serves
    // as its partner.
    const bool firstAdapts = isA<Charges::AdaptiveMateConnector>(first);
    if (!firstAdapts && !isA<Charges::AdaptiveMateConnector>(second)) {
        return false;
    }
    const auto& adaptive = firstAdapts ? first : second;
    const auto& partner = firstAdapts ? second : first;
    if (!partner) {
        return false;
    }
    const auto position = partner->position();
    const auto mainAxis = partner->main_axis();
    const auto normal = partner->normal();
    // The partner's placement is expressed in the adaptive connector's frame, so both describe the
    // same place. A missing part or ancestor leaves the adaptive connector as it was.
    const auto transform = position && mainAxis && normal
                               ? carryInto(frameOf(*partner), frameOf(*adaptive), position)
                               : nullptr;
    if (!transform) {
        return false;
    }
    // All three values are overwritten; what the adaptive connector held before plays no part.
    placeConnector(*adaptive, transform, mainAxis, normal);
    return true;
}

} // namespace velmora::Physics3D::Snap
