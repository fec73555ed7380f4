#include "DecisionTable.h"

#include "Snap.h"
#include "Solvers.h"

#include "velmora/Log.h"
#include "velmora/Physics3D/Charges/MateConnector.h"
#include "velmora/Physics3D/Interactions/Mate.h"

#include <iterator>
#include <utility>

namespace velmora::Physics3D::Snap {

namespace {

bool noDOFs(const Visit& visit)
{
    return visit.dofs[0].empty() && visit.dofs[1].empty();
}

// One free frame on `side`, nothing on the other side and no free degree of freedom: the mate
// places that frame. An adaptive connector is moved instead (see adaptsConnector).
template <std::size_t side>
bool oneFrameOn(const Visit& visit)
{
    return !visit.mate->adaptive && noDOFs(visit) && visit.frames[side].size() == 1 &&
           visit.frames[1 - side].empty();
}

template <std::size_t side>
Outcome place(Snap& snap, const Visit& visit)
{
    const auto& frame = visit.frames[side][0];
    const auto& mate = visit.mate;
    snap.constrain(frame, mate, side == 0 ? mate->first : mate->second,
                   side == 0 ? mate->second : mate->first);
    frame->placed = true;
    return {true, {}};
}

// Free frames remain that the mate cannot place alone: on both sides, more than one on a side,
// or beside free degrees of freedom. One frame on both sides that is the same frame does not
// count: moving it cannot bring the connectors together.
bool leavesFreeFrames(const Visit& visit)
{
    const auto& frames0 = visit.frames[0];
    const auto& frames1 = visit.frames[1];
    const bool oneSharedFrame =
        frames0.size() == 1 && frames1.size() == 1 && frames0[0] == frames1[0];
    return !(frames0.empty() && frames1.empty()) && !oneSharedFrame;
}

// Proposes what forcing should settle first when nothing else moves: the first free degree of
// freedom of the first side, else of the second; without one, a free frame, on the side of the
// reference body when both sides have one and the first side's nearest is that body's frame,
// else on the second side.
Outcome proposeForcing(Snap& snap, const Visit& visit)
{
    auto& mate = *visit.mate;
    const auto& frames0 = visit.frames[0];
    const auto& frames1 = visit.frames[1];
    if (!visit.dofs[0].empty()) {
        mate.pendingDOF = visit.dofs[0][0];
    } else if (!visit.dofs[1].empty()) {
        mate.pendingDOF = visit.dofs[1][0];
    } else if (frames1.empty()) {
        mate.pendingFrame = frames0[0];
    } else if (frames0.empty()) {
        mate.pendingFrame = frames1[0];
    } else {
        mate.pendingFrame = snap.isReferenceBodyFrame(frames0[0]) ? frames0[0] : frames1[0];
    }
    return {};
}

bool adaptsConnector(const Visit& visit)
{
    return visit.mate->adaptive;
}

Outcome adapt(Snap& snap, const Visit& visit)
{
    return {snap.adaptConnector(*visit.mate->mate), {}};
}

bool isRotational(const std::shared_ptr<SnapDOF>& dof)
{
    return dof->kind == SnapDOF::Rotational;
}

// One rotational degree of freedom on each side.
bool turnsOnBothSides(const Visit& visit)
{
    const auto& dofs0 = visit.dofs[0];
    const auto& dofs1 = visit.dofs[1];
    return dofs0.size() == 1 && dofs1.size() == 1 && isRotational(dofs0[0]) &&
           isRotational(dofs1[0]);
}

Outcome turnBothSides(Snap& snap, const Visit& visit)
{
    const auto& first = visit.dofs[0][0];
    const auto& second = visit.dofs[1][0];
    if (!rotateFrames(snap, first, second, visit.mate)) {
        return {};
    }
    VELMORA_LOG_TRACE("Satisfying {} by rotating {} and {}", visit.mate->mate->getName(),
                      first->connector->getName(), second->connector->getName());
    return {true, {first.get(), second.get()}};
}

// The rotational and the translational record of a pair of degrees of freedom, in this order;
// both empty when the pair is not one of each kind.
std::pair<std::shared_ptr<SnapDOF>, std::shared_ptr<SnapDOF>> rotationAndSlide(const DOFs& dofs)
{
    const auto& rotational = isRotational(dofs[0]) ? dofs[0] : dofs[1];
    const auto& translational = dofs[1]->kind == SnapDOF::Translational ? dofs[1] : dofs[0];
    if (!isRotational(rotational) || translational->kind != SnapDOF::Translational) {
        return {};
    }
    return {rotational, translational};
}

// A rotational and a translational degree of freedom on `side`, none on the other.
template <std::size_t side>
bool turnsAndSlidesOn(const Visit& visit)
{
    return visit.dofs[side].size() == 2 && visit.dofs[1 - side].empty() &&
           rotationAndSlide(visit.dofs[side]).first;
}

template <std::size_t side>
Outcome turnAndSlide(Snap& snap, const Visit& visit)
{
    const auto [rotational, translational] = rotationAndSlide(visit.dofs[side]);
    if (!rotateTranslateFrames(snap, rotational, translational, visit.mate, side == 0)) {
        return {};
    }
    VELMORA_LOG_TRACE("Satisfying {} by rotating {} and translating {}",
                      visit.mate->mate->getName(), rotational->connector->getName(),
                      translational->connector->getName());
    return {true, {rotational.get(), translational.get()}};
}

// One degree of freedom in all, and it is rotational.
bool turnsOnOneSide(const Visit& visit)
{
    const auto& dofs0 = visit.dofs[0];
    const auto& dofs1 = visit.dofs[1];
    return dofs0.size() + dofs1.size() == 1 && isRotational(dofs0.empty() ? dofs1[0] : dofs0[0]);
}

Outcome turnOneSide(Snap& snap, const Visit& visit)
{
    const auto& dof = visit.dofs[0].empty() ? visit.dofs[1][0] : visit.dofs[0][0];
    if (!rotateOneFrame(snap, dof, visit.mate)) {
        return {};
    }
    VELMORA_LOG_TRACE("Satisfying {} by rotating {} ", visit.mate->mate->getName(),
                      dof->connector->getName());
    return {true, {dof.get(), nullptr}};
}

// Anything else (both connectors in one frame, both sides held, degrees of freedom no solver
// fits) stays open until the candidates change.
bool always(const Visit&)
{
    return true;
}

Outcome leaveOpen(Snap&, const Visit&)
{
    return {};
}

// The decision table.
constexpr DecisionRow rows[] = {
    {"place the first side's frame", oneFrameOn<0>, place<0>, Revisit::WhenCandidatesChange},
    {"place the second side's frame", oneFrameOn<1>, place<1>, Revisit::WhenCandidatesChange},
    {"propose forcing", leavesFreeFrames, proposeForcing, Revisit::WhenCandidatesChange},
    {"adapt the connector", adaptsConnector, adapt, Revisit::EveryPass},
    {"turn both sides", turnsOnBothSides, turnBothSides, Revisit::EveryPass},
    {"turn and slide the first side", turnsAndSlidesOn<0>, turnAndSlide<0>, Revisit::EveryPass},
    {"turn and slide the second side", turnsAndSlidesOn<1>, turnAndSlide<1>, Revisit::EveryPass},
    {"turn one side", turnsOnOneSide, turnOneSide, Revisit::EveryPass},
    {"leave open", always, leaveOpen, Revisit::WhenCandidatesChange},
};

} // namespace

const DecisionRow& decisionFor(const Visit& visit)
{
    for (const auto& row : rows) {
        if (row.applies(visit)) {
            return row;
        }
    }
    return rows[std::size(rows) - 1];
}

} // namespace velmora::Physics3D::Snap
