/*
 * Composes and rewrites the local transforms along the parent chain. The two mapping methods climb
 * from a frame towards an ancestor and read the transforms as they are at that moment, so a result
 * goes stale once updateTransform moves a frame on the chain. The climb relies on parent, and
 * commonAncestor on depth as well, so the hierarchy must be built first.
 */
#include "SnapFrame.h"

#include "Geometry.h"

#include "velmora/Log.h"
#include "velmora/Math/AffineTransform.h"
#include "velmora/Math/Quat.h"
#include "velmora/Math/Vec3.h"

namespace velmora::Physics3D::Snap {

std::shared_ptr<SnapFrame> SnapFrame::create(std::shared_ptr<Math::AffineTransform> transform,
                                             std::string holderName, bool defaultTransform)
{
    auto frame = std::make_shared<SnapFrame>();
    frame->transform = std::move(transform);
    frame->holderName = std::move(holderName);
    frame->defaultTransform = defaultTransform;
    return frame;
}

std::shared_ptr<Math::AffineTransform>
SnapFrame::transformToAncestor(const std::shared_ptr<SnapFrame>& ancestor) const
{
    if (ancestor.get() == this) {
        return Math::AffineTransform::create();
    }
    if (!parent || parent == ancestor) {
        // A copy, because the frame's own transform is the object the model shares.
        return copyOf(*transform);
    }
    auto result = operandOf(transform);
    for (auto frame = parent; frame && frame != ancestor; frame = frame->parent) {
        // Each parent multiplies from the left: for a frame F below A below B, with the ancestor
        // above B, the result is B * A * F.
        result = operandOf(frame->transform) * result;
    }
    return result;
}

std::shared_ptr<Math::AffineTransform>
SnapFrame::transformFromAncestor(const std::shared_ptr<SnapFrame>& ancestor) const
{
    if (ancestor.get() == this) {
        return Math::AffineTransform::create();
    }
    auto result = operandOf(transform)->inverse();
    for (auto frame = parent; frame && frame != ancestor; frame = frame->parent) {
        // Inverting a product reverses it, so parents multiply from the right here: F^-1 * A^-1 *
        // B^-1.
        result = result * operandOf(frame->transform)->inverse();
    }
    return result;
}

void SnapFrame::updateTransform(const std::shared_ptr<Math::AffineTransform>& newTransform)
{
    const auto position = newTransform->position();
    const auto rotation = newTransform->rotation();
    transform->setDynamic("position", Core::Any(position));
    transform->setDynamic("rotation", Core::Any(rotation));
    VELMORA_LOG_TRACE("Updating transform of {}: {} {} {} {} {} {} {}", holderName, position->x(),
                      position->y(), position->z(), rotation->x(), rotation->y(), rotation->z(),
                      rotation->w());
}

std::shared_ptr<SnapFrame> commonAncestor(std::shared_ptr<SnapFrame> a,
                                          std::shared_ptr<SnapFrame> b)
{
    // The deeper side climbs until the depths match, then both climb together: from depths 3 and
    // 1, the first side takes two steps alone. Wrong depths could let the two sides pass each
    // other and miss the shared frame.
    while (a && b && a != b) {
        if (a->depth == b->depth) {
            a = a->parent;
            b = b->parent;
        } else if (a->depth > b->depth) {
            a = a->parent;
        } else {
            b = b->parent;
        }
    }
    return a && b ? a : nullptr;
}

} // namespace velmora::Physics3D::Snap
