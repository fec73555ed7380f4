#pragma once

// A frame: Snap's handle on one model object that owns a local transform, a body held by a
// system (its kinematics' local transform) or a system (its own). Moving a frame writes a new
// position and rotation into that transform object, which the model shares.

#include <memory>
#include <string>
#include <vector>

namespace velmora::Math {
class AffineTransform;
}

namespace velmora::Physics3D::Snap {

struct SnapDOF;

struct SnapFrame : std::enable_shared_from_this<SnapFrame> {
    // A frame of `transform` (which must be present), held by the object named `holderName`;
    // `defaultTransform` is whether the model left the transform at its declared values.
    static std::shared_ptr<SnapFrame> create(std::shared_ptr<Math::AffineTransform> transform,
                                             std::string holderName, bool defaultTransform);

    // Maps this frame's interior into `ancestor`'s: the local transforms from this frame up to
    // the frame below `ancestor` (up to the root when `ancestor` is not on the chain); the
    // identity when `ancestor` is this frame. Always a new transform with new parts, read from
    // the current model transforms.
    std::shared_ptr<Math::AffineTransform>
    transformToAncestor(const std::shared_ptr<SnapFrame>& ancestor) const;
    // The inverse of transformToAncestor, built from the inverses of the same factors.
    std::shared_ptr<Math::AffineTransform>
    transformFromAncestor(const std::shared_ptr<SnapFrame>& ancestor) const;

    // Writes the position, then the rotation object of `transform` into the frame's transform.
    void updateTransform(const std::shared_ptr<Math::AffineTransform>& transform);

    std::shared_ptr<SnapFrame> parent;
    std::shared_ptr<Math::AffineTransform> transform;
    std::vector<std::shared_ptr<SnapDOF>> dofs;
    // The object that holds the transform (a body's kinematics, a system), for the trace lines.
    std::string holderName;
    bool defaultTransform = false;
    bool fixed = false;
    bool placed = false;
    // The model places it where its connectors meet, with a joint away from its starting value
    // or on a body so placed: Snap places it by its mates instead of holding it.
    bool released = false;
    int depth = 0;
};

// The nearest frame that is `a` or an ancestor of `a` and also `b` or an ancestor of `b`;
// empty when either is empty or the chains do not meet.
std::shared_ptr<SnapFrame> commonAncestor(std::shared_ptr<SnapFrame> a,
                                          std::shared_ptr<SnapFrame> b);

} // namespace velmora::Physics3D::Snap
