// The frame hierarchy and the questions asked of it.

#include "Snap.h"

#include "velmora/Math/AffineTransform.h"
#include "velmora/Math/Vec3.h"
#include "velmora/Physics3D/Bodies/Body.h"
#include "velmora/Physics3D/Bodies/RigidBody.h"
#include "velmora/Physics3D/Charges/MateConnector.h"
#include "velmora/Physics3D/Charges/RedirectedMateConnector.h"
#include "velmora/Physics3D/Charges/World.h"
#include "velmora/Physics3D/System.h"

namespace velmora::Physics3D::Snap {

namespace {

// Links each object's frame to that of its nearest System or Body owner, and answers questions
// about connectors and frames by following those links. buildHierarchy has to run before the walks
// up the chain, because they rely on the parent pointers it sets. frameOf turns a connector into
// the frame such a walk starts from, and fixFrames sets the marks that isChainSettled later reads.
bool isSystemOrBody(const Core::Object& object)
{
    return dynamic_cast<const System*>(&object) || dynamic_cast<const Bodies::Body*>(&object);
}

} // namespace

bool isWorldConnector(const Charges::MateConnector& connector)
{
    // A World that has an owner counts as an ordinary connector, so frameOf resolves it through
    // that owner and not through m_worldFrame.
    return dynamic_cast<const Charges::World*>(&connector) && !connector.getOwner();
}

void Snap::buildHierarchy()
{
    for (const auto& [object, frame] : m_frames) {
        m_frameObjects.insertOrAssign(frame.get(), object);
    }
    for (const auto& [object, frame] : m_frames) {
        frame->parent.reset();
        for (auto owner = object->getOwner(); owner; owner = owner->getOwner()) {
            if (isSystemOrBody(*owner)) {
                // The nearest System or Body decides alone: the search ends here even if it has no
                // frame, and the parent then stays null.
                frame->parent = frameFor(*owner);
                break;
            }
        }
    }
    // Parents follow the owners, which form a tree; the bound only guards the walk.
    for (const auto& [object, frame] : m_frames) {
        int depth = 0;
        for (auto step = frame->parent; step && static_cast<std::size_t>(depth) < m_frames.size();
             step = step->parent) {
            ++depth;
        }
        frame->depth = depth;
    }
    // Done last because it reads the system frame's finished depth: a system at depth 0 puts the
    // world frame at 1.
    if (m_worldFrame) {
        m_worldFrame->parent = m_system ? frameFor(*m_system) : nullptr;
        m_worldFrame->depth = m_worldFrame->parent ? m_worldFrame->parent->depth + 1 : 0;
    }
}

void Snap::fixFrames(const FixedList& fixed)
{
    for (const auto* object : fixed) {
        // Marking the frame placed as well keeps isChainSettled from waiting for it; a listed
        // object without a frame is passed over.
        if (const auto frame = frameFor(*object)) {
            frame->fixed = true;
            frame->placed = true;
        }
    }
}

std::shared_ptr<SnapFrame> Snap::frameOf(const Charges::MateConnector& connector,
                                         bool ignoreRedirect) const
{
    if (m_worldFrame && isWorldConnector(connector)) {
        return m_worldFrame;
    }
    if (!ignoreRedirect) {
        if (const auto* redirected =
                dynamic_cast<const Charges::RedirectedMateConnector*>(&connector)) {
            const auto parent = redirected->redirected_parent();
            // Without a redirected parent the result is null; there is no fall back to the
            // connector's owner.
            return parent ? frameFor(*parent) : nullptr;
        }
    }
    const auto owner = connector.getOwner();
    return owner ? frameFor(*owner) : nullptr;
}

// Climbs from the first connector's frame until the next parent is the common ancestor. With link
// under arm under system and the system as ancestor, a connector on link gives arm. If the first
// frame is itself the ancestor it is returned as it is, and with no common ancestor the climb ends
// at the root.
std::shared_ptr<SnapFrame> Snap::topFrameBelowAncestor(const Charges::MateConnector& first,
                                                       const Charges::MateConnector& second) const
{
    auto frame = frameOf(first);
    const auto ancestor = commonAncestor(frame, frameOf(second));
    while (frame && frame != ancestor && frame->parent && frame->parent != ancestor) {
        frame = frame->parent;
    }
    return frame;
}

bool Snap::dofLineIn(const std::shared_ptr<SnapFrame>& frame, const SnapDOF& dof,
                     std::shared_ptr<Math::Vec3>& axis, std::shared_ptr<Math::Vec3>& point) const
{
    const auto own = frameOf(*dof.connector);
    const auto mainAxis = dof.connector->main_axis();
    const auto position = dof.connector->position();
    // On false, axis and point keep whatever the caller had in them.
    if (!own || !mainAxis || !position) {
        return false;
    }
    const auto into = own->transformToAncestor(frame);
    axis = into->transform_vec3_vector(mainAxis);
    point = into->transform_vec3_point(position);
    return true;
}

bool Snap::isChainSettled(const std::shared_ptr<SnapFrame>& frame,
                          const std::shared_ptr<SnapFrame>& ancestor) const
{
    for (auto step = frame; step && step != ancestor; step = step->parent) {
        // An unplaced frame blocks the chain only if Snap has to place it, that is, if it has a
        // default transform or was released. The ancestor itself is not tested, and an empty chain
        // counts as settled.
        if (!step->placed && (step->defaultTransform || step->released)) {
            return false;
        }
        for (const auto& dof : step->dofs) {
            if (!dof->resolved) {
                return false;
            }
        }
    }
    return true;
}

bool Snap::isReferenceBodyFrame(const std::shared_ptr<SnapFrame>& frame) const
{
    if (!frame || !frame->parent) {
        return false;
    }
    const auto* body = dynamic_cast<const Bodies::RigidBody*>(objectOf(frame));
    if (!body) {
        return false;
    }
    // The body must be owned directly by the System; one nested in another body fails this cast.
    const auto system = std::dynamic_pointer_cast<System>(body->getOwner());
    return system && system->reference_body().get() == body;
}

} // namespace velmora::Physics3D::Snap
