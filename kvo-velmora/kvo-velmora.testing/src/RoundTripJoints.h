#pragma once

// The joints of a round-trip model: planned before the bodies (a body joined to an earlier one
// is placed where their connectors meet), written after them with their controllers.

#include "RoundTripDraws.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kvovelmora::testing::roundtrip {

// A joint kind: its model type, the directions its flexibility and dissipation name, and the
// free degrees of freedom that motors, ranges and springs act on.
struct JointKind {
    const char* type;
    std::vector<const char*> directions;
    bool rotates;
    bool slides;
};

// Joint `j<child>` joins a connector of its child body with one of its parent body, or with
// the world: each body has at most one parent, an earlier one, so Snap can always assemble the
// system.
// A connector: its position, main axis and a normal across it, in its body.
struct Connector {
    Vec position;
    Vec mainAxis{0, 0, 1};
    Vec normal{1, 0, 0};

    // The connector frame: z along the main axis, x along the normal's part across it.
    Placement frame() const;
};

Connector randomConnector(Draw& draw);

// The connector on the child and the one on the parent (the world's own frame when there is no
// parent body). The child is placed where its connector meets the parent's, so that Snap has
// nothing left to do.
struct JointPlan {
    std::size_t child;
    std::optional<std::size_t> parent;
    const JointKind* kind;
    Connector onChild;
    Connector onParent;
};

// Joint `j<child>` for about 70% of the bodies, each of a drawn kind.
std::vector<JointPlan> planJoints(Draw& draw, std::size_t bodies);

// The joint with its clearance, flexibility and dissipation, and a motor, a range and a spring,
// each or not, on each of its free degrees of freedom.
void writeJoint(std::string& text, Draw& draw, const JointPlan& joint);

} // namespace kvovelmora::testing::roundtrip
