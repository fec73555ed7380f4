/*
 * Keeps the solver's lookup tables and takes them apart at the end. A constraint added to a frame
 * is also counted as progress and reported as a change of that frame.
 */
#include "Snap.h"

namespace velmora::Physics3D::Snap {

Snap::Snap() = default;

Snap::~Snap()
{
    // A frame holds its degrees of freedom and they hold the frame; this cycle of shared pointers
    // would outlive the maps.
    for (const auto& [object, frame] : m_frames) {
        frame->dofs.clear();
    }
    for (const auto& [mate, snapMate] : m_mates) {
        snapMate->pendingDOF.reset();
        snapMate->pendingFrame.reset();
    }
}

std::shared_ptr<SnapFrame> Snap::frameFor(const Core::Object& object) const
{
    const auto* frame = m_frames.find(&object);
    return frame ? *frame : nullptr;
}

const Core::Object* Snap::objectOf(const std::shared_ptr<SnapFrame>& frame) const
{
    const auto* object = m_frameObjects.find(frame.get());
    return object ? *object : nullptr;
}

void Snap::addConstraint(const std::shared_ptr<SnapFrame>& frame, int kind)
{
    auto* constraints = m_constraints.find(frame.get());
    if (!constraints) {
        constraints = &m_constraints.insertOrAssign(frame.get(), {});
    }
    constraints->push_back(SnapConstraint::create(kind));
    ++m_constraintCount;
    frameChanged(*frame);
}

bool Snap::isConstrained(const std::shared_ptr<SnapFrame>& frame) const
{
    // addConstraint fills an entry as soon as it makes it, so presence alone answers.
    return m_constraints.contains(frame.get());
}

} // namespace velmora::Physics3D::Snap
