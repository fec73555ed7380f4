#pragma once

// A degree of freedom that a satisfied joint leaves to the frame it placed: a rotation about,
// or a translation along, the main axis of its connector.

#include <memory>
#include <vector>

namespace velmora::Physics3D::Charges {
class MateConnector;
}
namespace velmora::Physics3D::Interactions {
class LinearRange;
class RotationalRange;
} // namespace velmora::Physics3D::Interactions

namespace velmora::Physics3D::Snap {

struct SnapFrame;
struct SnapMate;

struct SnapDOF : std::enable_shared_from_this<SnapDOF> {
    enum Kind { Rotational = 0, Translational = 1 };

    static std::shared_ptr<SnapDOF> create(int kind,
                                           std::shared_ptr<Charges::MateConnector> connector,
                                           std::shared_ptr<SnapFrame> frame,
                                           std::shared_ptr<SnapMate> mate);

    int kind = Rotational;
    // Which axis of the connector: 0, its main axis.
    int axis = 0;
    std::shared_ptr<Charges::MateConnector> connector;
    std::shared_ptr<SnapFrame> frame;
    std::shared_ptr<SnapMate> mate;
    // The ranges that limit it, copied from its mate, in gathering order.
    std::vector<std::shared_ptr<Interactions::RotationalRange>> rotationalRanges;
    std::vector<std::shared_ptr<Interactions::LinearRange>> linearRanges;
    // Its value is settled: it is no longer offered to satisfy mates.
    bool resolved = false;
};

using DOFs = std::vector<std::shared_ptr<SnapDOF>>;

} // namespace velmora::Physics3D::Snap
