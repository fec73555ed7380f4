#pragma once

// A mate Snap is to satisfy, with the ranges that join the same connectors.

#include <memory>
#include <vector>

namespace velmora::Physics3D::Interactions {
class LinearRange;
class Mate;
class RotationalRange;
} // namespace velmora::Physics3D::Interactions

namespace velmora::Physics3D::Snap {

struct SnapDOF;
struct SnapFrame;

struct SnapMate : std::enable_shared_from_this<SnapMate> {
    static std::shared_ptr<SnapMate> create(std::shared_ptr<Interactions::Mate> mate);

    // Satisfied (or its adaptive connector adapted): not visited again.
    bool done = false;
    // What the latest pass proposes to hold or settle when nothing else moves.
    std::shared_ptr<SnapFrame> pendingFrame;
    std::shared_ptr<SnapDOF> pendingDOF;
    // The common ancestor of the frames of the first and the second connector.
    std::shared_ptr<SnapFrame> ancestor;
    std::shared_ptr<Interactions::Mate> mate;
    // The ranges whose charges are this mate's charges, in gathering order.
    std::vector<std::shared_ptr<Interactions::RotationalRange>> rotationalRanges;
    std::vector<std::shared_ptr<Interactions::LinearRange>> linearRanges;
};

} // namespace velmora::Physics3D::Snap
