#pragma once

// A mate Snap is to satisfy, with the ranges that join the same connectors.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace velmora::Physics3D::Charges {
class MateConnector;
}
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
    // The mate's first and second connector (its charges[0] and charges[1]), read once when
    // the mate is gathered: the driver asks for them on every visit.
    std::shared_ptr<Charges::MateConnector> first;
    std::shared_ptr<Charges::MateConnector> second;
    // Whether one of the two is a redirected, resp. an adaptive, connector.
    bool redirected = false;
    bool adaptive = false;
    // The depth of `ancestor`, the level at which the driver first visits the mate; -1 while
    // the mate has no ancestor (it is never visited then).
    int level = -1;
    // Its place in gathering order among the mates the driver keeps.
    std::size_t order = 0;
    // The ranges whose charges are this mate's charges, in gathering order.
    std::vector<std::shared_ptr<Interactions::RotationalRange>> rotationalRanges;
    std::vector<std::shared_ptr<Interactions::LinearRange>> linearRanges;
    // The joint's angle and position where the model placed its connectors, for a joint on a
    // released frame: its starting values where the model sets none and the placement lies
    // within its ranges.
    std::optional<double> placedAngle;
    std::optional<double> placedPosition;
};

} // namespace velmora::Physics3D::Snap
