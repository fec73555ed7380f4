#pragma once

// The driver's decision table. A visit of a mate gathers its candidates on the side of each of
// its two connectors: the frames without constraint between the connector's frame and the
// mate's common ancestor, and the free degrees of freedom of the constrained frames from the
// connector's frame up. The first row whose condition holds acts; the last row holds always.
//
// The rows go from the simplest means to the most involved: place the one free frame, propose
// something to force when free frames remain that the mate cannot place alone, move an adaptive
// connector onto its partner, and then the solvers that turn and slide frames along the degrees
// of freedom earlier joints left open. A new way of satisfying a mate is one more row: its
// condition on the candidates and its action.

#include "SnapDOF.h"
#include "SnapFrame.h"
#include "SnapMate.h"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

namespace velmora::Physics3D::Snap {

class Snap;

// What one visit of a mate found. Side 0 is that of the mate's first connector, side 1 that
// of its second.
struct Visit {
    std::shared_ptr<SnapMate> mate;
    // Frames without constraint, from the connector's frame up, nearest first.
    std::array<std::vector<std::shared_ptr<SnapFrame>>, 2> frames;
    // Free degrees of freedom of the unbroken run of constrained frames that starts at the
    // connector's frame, nearest frame first.
    std::array<DOFs, 2> dofs;
};

// What a row's action achieved.
struct Outcome {
    // The mate is satisfied: it is done and never visited again.
    bool satisfied = false;
    // The degrees of freedom the action moved to satisfy it; the driver resolves them, and each
    // counts as progress. Rows that place a frame or adapt a connector move none.
    std::array<SnapDOF*, 2> moved{};
};

// When a mate that a row left open is visited again.
enum class Revisit {
    // Once its candidates change: the row's condition and action read nothing else.
    WhenCandidatesChange,
    // In every pass: the action failed for where frames and connectors stand, which any move
    // of a frame or a connector may change.
    EveryPass,
};

struct DecisionRow {
    std::string_view name;
    bool (*applies)(const Visit& visit);
    Outcome (*act)(Snap& snap, const Visit& visit);
    Revisit revisit;
};

// The first row of the table, in the order the rows are tried, that applies to the visit.
const DecisionRow& decisionFor(const Visit& visit);

} // namespace velmora::Physics3D::Snap
