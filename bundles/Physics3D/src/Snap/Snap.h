#pragma once

// The Snap solver: moves the bodies and sub-systems of a top-level system so that the two
// connectors of every mate meet. One solver serves one run and is discarded afterwards.
//
// Its model of the scene: a frame per system and per body held by a system, a record per mate
// to satisfy, the degrees of freedom that satisfied joints leave to the frames they placed,
// and the constraints that mark placed or held frames. Every collection keeps the order in
// which it was filled, so the order of gathering decides every "which first".

#include "DecisionTable.h"
#include "IdentityMap.h"
#include "SnapConstraint.h"
#include "SnapDOF.h"
#include "SnapFrame.h"
#include "SnapMate.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <unordered_set>
#include <vector>

namespace velmora::Core {
class Object;
}
namespace velmora::Math {
class AffineTransform;
class Vec3;
} // namespace velmora::Math
namespace velmora::Physics3D {
class System;
}
namespace velmora::Physics3D::Bodies {
class Body;
}
namespace velmora::Physics3D::Charges {
class MateConnector;
class RedirectedMateConnector;
} // namespace velmora::Physics3D::Charges
namespace velmora::Physics3D::Interactions {
class Mate;
}

namespace velmora::Physics3D::Snap {

// The connector is a T (or of a class derived from T).
template <typename T>
bool isA(const std::shared_ptr<Charges::MateConnector>& connector)
{
    return dynamic_cast<const T*>(connector.get()) != nullptr;
}

// The world connector: the ownerless instance of Physics3D.Charges.World, which stands for the
// world frame.
bool isWorldConnector(const Charges::MateConnector& connector);

// The initial angle (of a hinge or cylindrical joint), resp. position (of a prismatic or
// cylindrical joint), the model sets on the mate; none where its type has no such field or the
// model leaves it at its declaration.
std::optional<double> initialAngle(const Interactions::Mate& mate);
std::optional<double> initialPosition(const Interactions::Mate& mate);

using RotationalRanges = std::vector<std::shared_ptr<Interactions::RotationalRange>>;
using LinearRanges = std::vector<std::shared_ptr<Interactions::LinearRange>>;
// Model objects, not owned: non-dynamic rigid bodies and kinematically controlled entries.
using FixedList = std::vector<const Core::Object*>;
using Frames = IdentityMap<const Core::Object, std::shared_ptr<SnapFrame>>;
using Mates = IdentityMap<const Interactions::Mate, std::shared_ptr<SnapMate>>;

class Snap {
public:
    Snap();
    // Breaks the references between records (frames and their degrees of freedom, mates and
    // their pending degree of freedom), so that every record goes with the run.
    ~Snap();
    Snap(const Snap&) = delete;
    Snap& operator=(const Snap&) = delete;

    // Snaps the system and everything it holds; exceptions of the model's operations pass on.
    void snap(System& system);

    // Gathering.
    // Appends the RotationalRange and LinearRange fields of the system and of its sub-systems,
    // each once, in listing order.
    void collectRanges(const System& system, RotationalRanges& rotational,
                       LinearRanges& linear) const;
    // Makes the mates, the frames of the system's bodies and of the system itself, and recurses
    // into the sub-systems; appends the fixed bodies and the kinematically controlled entries.
    void collectFramesAndMates(const System& system, FixedList& fixed,
                               const RotationalRanges& rotational, const LinearRanges& linear);
    // Records the object of every frame, then every frame's parent and depth.
    void buildHierarchy();
    // Marks the frames of the fixed entries fixed and placed; entries without frame are left out.
    void fixFrames(const FixedList& fixed);

    // The driver's candidates on the side of one connector of a mate, appended to the list:
    // the frames without constraint from the connector's frame up to (not including) the
    // mate's ancestor or the root; resp. the free degrees of freedom of the unbroken run of
    // constrained frames that starts at the connector's frame.
    void candidateFrames(const Charges::MateConnector& connector, const SnapMate& snapMate,
                         std::vector<std::shared_ptr<SnapFrame>>& frames) const;
    void candidateDOFs(const Charges::MateConnector& connector, const SnapMate& snapMate,
                       DOFs& dofs) const;

    // Frames and degrees of freedom.
    // The frame of the connector's owner or, unless told to ignore it, of a redirected
    // connector's redirected parent; the world frame for the world connector; empty when there
    // is none.
    std::shared_ptr<SnapFrame> frameOf(const Charges::MateConnector& connector,
                                       bool ignoreRedirect = false) const;
    // Climbing from the first connector's frame: the frame whose parent is the common ancestor
    // of both connectors' frames; the ancestor itself when the first frame is that ancestor, so
    // that nothing above it (the top-level system least of all) is taken for the first side.
    std::shared_ptr<SnapFrame> topFrameBelowAncestor(const Charges::MateConnector& first,
                                                     const Charges::MateConnector& second) const;
    // The main axis (as a vector) and the position (as a point) of the degree of freedom's
    // connector in `frame`'s space; false when the connector has no frame or lacks either.
    bool dofLineIn(const std::shared_ptr<SnapFrame>& frame, const SnapDOF& dof,
                   std::shared_ptr<Math::Vec3>& axis, std::shared_ptr<Math::Vec3>& point) const;
    // Every frame from `frame` up to `ancestor` (excluded) is placed or given by the model, and
    // all its degrees of freedom are resolved.
    bool isChainSettled(const std::shared_ptr<SnapFrame>& frame,
                        const std::shared_ptr<SnapFrame>& ancestor) const;
    // The frame is that of a rigid body that its owning system names as reference body.
    bool isReferenceBodyFrame(const std::shared_ptr<SnapFrame>& frame) const;

    // Connectors.
    // Writes "position" (the transform's position object), "main_axis" and "normal" (the axes
    // carried by the transform, made unit), computed in full before the first is written.
    void placeConnector(Charges::MateConnector& connector,
                        const std::shared_ptr<Math::AffineTransform>& transform,
                        const std::shared_ptr<Math::Vec3>& mainAxis,
                        const std::shared_ptr<Math::Vec3>& normal) const;
    bool hasUnresolvedRedirect(const Interactions::Mate& mate) const;
    // Re-expresses the redirected connectors among the mate's first two in their parent's
    // space, each once per run; true when none is left unresolved.
    bool resolveRedirects(const Interactions::Mate& mate);
    bool resolveRedirect(Charges::RedirectedMateConnector& connector);
    bool hasAdaptiveConnector(const Interactions::Mate& mate) const;
    // Gives the adaptive connector among the mate's first two the point and axes of the other.
    bool adaptConnector(const Interactions::Mate& mate);

    // Joints.
    // The degrees of freedom the mate's joint leaves to `frame` through `connector`, appended
    // to the frame's; later ones on the same frame are resolved at once unless they agree.
    DOFs updateDOFs(const std::shared_ptr<SnapMate>& snapMate,
                    const std::shared_ptr<Charges::MateConnector>& connector,
                    const std::shared_ptr<SnapFrame>& frame);
    // Places `frame` so that `from` (on its side) meets `to`, records the constraint, gives the
    // frame the mate's degrees of freedom and applies the joint's starting values.
    void constrain(const std::shared_ptr<SnapFrame>& frame,
                   const std::shared_ptr<SnapMate>& snapMate,
                   const std::shared_ptr<Charges::MateConnector>& from,
                   const std::shared_ptr<Charges::MateConnector>& to);
    // Turns the degree of freedom's frame by `angle` (radians) about its connector's line.
    void rotateFrame(double angle, const SnapDOF& dof) const;
    // Slides the degree of freedom's frame by `distance` times its connector's main axis.
    void translateFrame(double distance, const SnapDOF& dof) const;

    // The solver's state.
    const Mates& mates() const { return m_mates; }
    const Frames& frames() const { return m_frames; }
    std::shared_ptr<SnapFrame> frameFor(const Core::Object& object) const;
    const Core::Object* objectOf(const std::shared_ptr<SnapFrame>& frame) const;
    // Adds a constraint for the frame; the number of constraints is the measure of progress.
    void addConstraint(const std::shared_ptr<SnapFrame>& frame, int kind);
    bool isConstrained(const std::shared_ptr<SnapFrame>& frame) const;
    // Settles the degree of freedom: it is no longer offered to satisfy mates.
    void resolve(SnapDOF& dof);
    std::size_t constraintCount() const { return m_constraintCount; }

private:
    // The driver's steps.
    // Removes the mates a connector of which has no frame, or whose redirected connector's
    // parent has none, with a warning each.
    void excludeMates();
    // Gives every mate its common ancestor and level; the deepest level, 0 without mates.
    int findAncestors();
    // Releases every body the model places where its connectors meet but away from the
    // starting value of one of its joints, and every body so placed on a released one, and
    // gives their joints the values the placement shows (PlacedFrames.cpp).
    void releasePlacedFrames();
    // Adds a held constraint for every frame that is fixed or whose transform the model gives,
    // unless it is released.
    void holdFrames();
    // Numbers the mates in gathering order, records for every frame the mates whose candidates
    // pass through it, and marks every mate for a visit.
    void prepareVisits(int deepest);
    // Marks the mate for a visit in a coming pass at its level or a higher one.
    void markForVisit(const SnapMate& snapMate);
    // Marks the mates whose candidates the frame's change may change: it was constrained, or
    // gained or settled a degree of freedom.
    void frameChanged(const SnapFrame& frame);
    // Visits the mates level by level, from `deepest` to 0, each level's passes repeated while
    // they make progress; true when the sweep made progress.
    bool sweep(int deepest);
    // Visits the marked mates of `level` and the deeper levels in gathering order.
    void pass(int level);
    // Gathers the mate's candidates and acts by the first row of the decision table that
    // applies.
    void visit(const std::shared_ptr<SnapMate>& snapMate);
    // Withdraws the mate's pending items, resp. enters those its visit noted.
    void withdrawPending(SnapMate& snapMate);
    void enterPending(const SnapMate& snapMate);
    // Settles the first pending degree of freedom, resp. holds one pending frame; true when
    // something was forced.
    bool forceDOF();
    bool forceFrame();
    // Warns about every mate Snap handles whose connectors do not meet, and about every initial
    // value outside one of its joint's ranges.
    void warnAboutOpenMates() const;
    // The distance between the mate's connectors in their common ancestor's space; for a joint
    // that slides along its main axis, the distance across that axis.
    double connectorGap(const SnapMate& snapMate) const;
    void warnAboutStartingValues(const SnapMate& snapMate) const;

    // The frame of a body held by `system`, or of the system itself; empty (with a warning)
    // when the object has no local transform.
    std::shared_ptr<SnapFrame> makeBodyFrame(const Bodies::Body& body) const;
    std::shared_ptr<SnapFrame> makeSystemFrame(const System& system) const;
    // The ranges of the run by their charges (Gathering.cpp).
    struct RangeIndex;
    void collectMate(const std::shared_ptr<Interactions::Mate>& mate, const RangeIndex& ranges);
    void collectFramesAndMates(const System& system, FixedList& fixed, const RangeIndex& ranges,
                               std::unordered_set<const System*>& visited);
    // Applies the joint's starting values (initial angle and position, else a range bound) to
    // the degrees of freedom `dofs`.
    void applyStartingValues(const std::shared_ptr<SnapMate>& snapMate,
                             const std::shared_ptr<Charges::MateConnector>& from,
                             const std::shared_ptr<Charges::MateConnector>& to,
                             const std::shared_ptr<SnapFrame>& top, DOFs dofs);

    const System* m_system = nullptr;
    Mates m_mates;
    Frames m_frames;
    IdentityMap<const SnapFrame, const Core::Object*> m_frameObjects;
    IdentityMap<const SnapFrame, std::vector<std::shared_ptr<SnapConstraint>>> m_constraints;
    std::size_t m_constraintCount = 0;
    std::unordered_set<const Charges::RedirectedMateConnector*> m_resolvedRedirects;
    std::shared_ptr<SnapFrame> m_root;
    // The frame of the world connector, made when a mate names it: fixed at the top system's
    // origin (a child of its frame with the identity transform, which the model does not hold),
    // so Snap never moves it and brings the other side to it.
    std::shared_ptr<SnapFrame> m_worldFrame;

    // The driver's working state, kept between visits so that a visit allocates nothing.
    // The mates in gathering order (their SnapMate::order).
    std::vector<std::shared_ptr<SnapMate>> m_inOrder;
    // For every frame, the mates whose candidates pass through it, by order.
    IdentityMap<const SnapFrame, std::vector<std::size_t>> m_watching;
    // For every level, the mates marked for a visit, by order.
    std::vector<std::set<std::size_t>> m_toVisit;
    // The mates whose last visit noted a pending degree of freedom, a pending frame, and a
    // pending frame of a reference body, by order.
    std::set<std::size_t> m_pendingDOFs;
    std::set<std::size_t> m_pendingFrames;
    std::set<std::size_t> m_pendingReferenceFrames;
    // The mate being visited with its candidates on the side of the first and second connector.
    Visit m_visit;
    std::size_t m_passProgress = 0;
    std::size_t m_sweepProgress = 0;
    // Whether trace lines are written: read once per run, so that a visit formats nothing
    // when they are not.
    bool m_tracing = false;
};

} // namespace velmora::Physics3D::Snap
