// The driver: builds the model of the scene, then satisfies the mates level by level, from the
// deepest common ancestor up to the top-level system, each by the simplest means its candidates
// allow; when a whole sweep changes nothing it forces one pending item and sweeps again.
//
// Mates are visited, and pending items forced, in gathering order, so a run depends on the
// model alone.
//
// A pass visits only the mates whose visit may come out otherwise than their last one: those
// whose candidates changed since (a frame on the way from one of their connectors to their
// common ancestor was constrained, or gained or settled a degree of freedom), and those a row
// left open for where frames and connectors stand. Every other mate would find what it found
// before and note the same pending item, which it still holds. So a pass costs what changed,
// not the number of mates, and the run decides and places exactly as a pass over every mate.

#include "DecisionTable.h"
#include "Snap.h"

#include "velmora/Log.h"
#include "velmora/Physics3D/Charges/MateConnector.h"
#include "velmora/Physics3D/Interactions/Mate.h"
#include "velmora/Physics3D/System.h"

#include <algorithm>
#include <optional>

namespace velmora::Physics3D::Snap {

namespace {

// The name of the object that holds the frame's transform; empty without frame.
const std::string& holderOf(const std::shared_ptr<SnapFrame>& frame)
{
    static const std::string none;
    return frame ? frame->holderName : none;
}

} // namespace

void Snap::snap(System& system)
{
    // The name, then the numbers of mates, frames and constraints gathered so far.
    VELMORA_LOG_TRACE("Snapping {} {} {} {}", system.getName(), m_mates.size(), m_frames.size(),
                      m_constraintCount);
    m_system = &system;
    m_tracing = log::logger().should_log(spdlog::level::trace);

    RotationalRanges rotationalRanges;
    LinearRanges linearRanges;
    FixedList fixed;
    collectRanges(system, rotationalRanges, linearRanges);
    collectFramesAndMates(system, fixed, rotationalRanges, linearRanges);
    excludeMates();
    buildHierarchy();
    const int deepest = findAncestors();
    VELMORA_LOG_TRACE("Collection counts: {}, {}, {}", m_mates.size(), m_frames.size(),
                      m_constraintCount);
    fixFrames(fixed);
    releasePlacedFrames();
    holdFrames();
    m_root = frameFor(system);

    prepareVisits(deepest);
    for (;;) {
        while (sweep(deepest)) {
        }
        if (!forceDOF() && !forceFrame()) {
            break;
        }
    }
    warnAboutOpenMates();
}

void Snap::excludeMates()
{
    m_mates.removeIf([this](const Interactions::Mate* mate, const std::shared_ptr<SnapMate>&) {
        for (const auto& charge : mate->charges()) {
            if (!frameOf(*charge, true) || !frameOf(*charge)) {
                VELMORA_LOG_WARN("Excluding mate {} from SNAP, missing corresponding frame for {}",
                                 mate->getName(), charge->getName());
                return true;
            }
        }
        return false;
    });
}

int Snap::findAncestors()
{
    int deepest = 0;
    for (const auto& [mate, snapMate] : m_mates) {
        const auto first = frameOf(*snapMate->first);
        const auto second = frameOf(*snapMate->second);
        snapMate->ancestor = commonAncestor(first, second);
        snapMate->level = snapMate->ancestor ? snapMate->ancestor->depth : -1;
        deepest = std::max(deepest, snapMate->level);
        if (m_tracing) {
            VELMORA_LOG_TRACE("Common ancestor of {} and {} is {}", holderOf(first),
                              holderOf(second), holderOf(snapMate->ancestor));
        }
    }
    return deepest;
}

void Snap::holdFrames()
{
    for (const auto& [object, frame] : m_frames) {
        if ((!frame->defaultTransform || frame->fixed) && !frame->released) {
            addConstraint(frame, SnapConstraint::Held);
        }
    }
    if (m_worldFrame) {
        addConstraint(m_worldFrame, SnapConstraint::Held);
    }
}

void Snap::prepareVisits(int deepest)
{
    m_toVisit.assign(static_cast<std::size_t>(deepest) + 1, {});
    for (const auto& [mate, snapMate] : m_mates) {
        snapMate->order = m_inOrder.size();
        m_inOrder.push_back(snapMate);
        if (snapMate->level < 0) {
            continue;
        }
        for (const auto* connector : {snapMate->first.get(), snapMate->second.get()}) {
            for (auto frame = frameOf(*connector);
                 frame && frame->parent && frame != snapMate->ancestor; frame = frame->parent) {
                auto* watching = m_watching.find(frame.get());
                if (!watching) {
                    watching = &m_watching.insertOrAssign(frame.get(), {});
                }
                watching->push_back(snapMate->order);
            }
        }
        markForVisit(*snapMate);
    }
}

void Snap::markForVisit(const SnapMate& snapMate)
{
    if (snapMate.level >= 0 && !snapMate.done && !m_toVisit.empty()) {
        m_toVisit[static_cast<std::size_t>(snapMate.level)].insert(snapMate.order);
    }
}

void Snap::frameChanged(const SnapFrame& frame)
{
    if (const auto* watching = m_watching.find(&frame)) {
        for (const std::size_t order : *watching) {
            markForVisit(*m_inOrder[order]);
        }
    }
}

void Snap::resolve(SnapDOF& dof)
{
    dof.resolved = true;
    if (dof.frame) {
        frameChanged(*dof.frame);
    }
}

bool Snap::sweep(int deepest)
{
    const std::size_t sweepMark = m_constraintCount;
    m_sweepProgress = 0;
    for (int level = deepest; level >= 0; --level) {
        std::size_t passMark = 0;
        do {
            passMark = m_constraintCount;
            m_passProgress = 0;
            pass(level);
        } while (m_constraintCount != passMark || m_passProgress != 0);
    }
    return m_constraintCount != sweepMark || m_sweepProgress != 0;
}

void Snap::pass(int level)
{
    // The marked mates of this level and the deeper ones, in gathering order; a mate marked
    // during the pass comes in it when it lies ahead, else in the next pass.
    std::size_t from = 0;
    for (;;) {
        std::optional<std::pair<std::size_t, std::size_t>> next; // level, order
        for (auto l = static_cast<std::size_t>(level); l < m_toVisit.size(); ++l) {
            const auto found = m_toVisit[l].lower_bound(from);
            if (found != m_toVisit[l].end() && (!next || *found < next->second)) {
                next.emplace(l, *found);
            }
        }
        if (!next) {
            return;
        }
        m_toVisit[next->first].erase(next->second);
        from = next->second + 1;
        visit(m_inOrder[next->second]);
    }
}

void Snap::visit(const std::shared_ptr<SnapMate>& snapMate)
{
    const auto& mate = *snapMate->mate;
    if (!mate.enable_snap() || snapMate->done) {
        return;
    }
    withdrawPending(*snapMate);
    if (snapMate->redirected && hasUnresolvedRedirect(mate) && !resolveRedirects(mate)) {
        // Its redirected connectors wait for chains that any pass may settle.
        markForVisit(*snapMate);
        return;
    }
    if (m_tracing) {
        VELMORA_LOG_TRACE("Find candidates for {}", mate.getName());
    }
    m_visit.mate = snapMate;
    for (std::size_t side = 0; side < 2; ++side) {
        m_visit.frames[side].clear();
        m_visit.dofs[side].clear();
    }
    candidateFrames(*snapMate->first, *snapMate, m_visit.frames[0]);
    candidateFrames(*snapMate->second, *snapMate, m_visit.frames[1]);
    candidateDOFs(*snapMate->first, *snapMate, m_visit.dofs[0]);
    candidateDOFs(*snapMate->second, *snapMate, m_visit.dofs[1]);
    if (m_tracing) {
        VELMORA_LOG_TRACE("Candidates for {}: {} {}", mate.getName(), m_visit.frames[0].size(),
                          m_visit.frames[1].size());
        VELMORA_LOG_TRACE("Dofs for {}: {} {}", mate.getName(), m_visit.dofs[0].size(),
                          m_visit.dofs[1].size());
    }
    const auto& row = decisionFor(m_visit);
    const auto outcome = row.act(*this, m_visit);
    if (outcome.satisfied) {
        snapMate->done = true;
        for (auto* dof : outcome.moved) {
            if (dof) {
                resolve(*dof);
                ++m_passProgress;
                ++m_sweepProgress;
            }
        }
        return;
    }
    enterPending(*snapMate);
    if (row.revisit == Revisit::EveryPass) {
        markForVisit(*snapMate);
    }
}

void Snap::candidateFrames(const Charges::MateConnector& connector, const SnapMate& snapMate,
                           std::vector<std::shared_ptr<SnapFrame>>& frames) const
{
    for (auto frame = frameOf(connector); frame && frame->parent && frame != snapMate.ancestor;
         frame = frame->parent) {
        if (!isConstrained(frame)) {
            frames.push_back(frame);
        }
    }
}

void Snap::candidateDOFs(const Charges::MateConnector& connector, const SnapMate& snapMate,
                         DOFs& dofs) const
{
    for (auto frame = frameOf(connector);
         frame && frame->parent && frame != snapMate.ancestor && isConstrained(frame);
         frame = frame->parent) {
        for (const auto& dof : frame->dofs) {
            if (!dof->resolved) {
                dofs.push_back(dof);
            }
        }
    }
}

void Snap::withdrawPending(SnapMate& snapMate)
{
    snapMate.pendingDOF.reset();
    snapMate.pendingFrame.reset();
    m_pendingDOFs.erase(snapMate.order);
    m_pendingFrames.erase(snapMate.order);
    m_pendingReferenceFrames.erase(snapMate.order);
}

void Snap::enterPending(const SnapMate& snapMate)
{
    if (snapMate.pendingDOF) {
        m_pendingDOFs.insert(snapMate.order);
    }
    if (snapMate.pendingFrame) {
        m_pendingFrames.insert(snapMate.order);
        if (isReferenceBodyFrame(snapMate.pendingFrame)) {
            m_pendingReferenceFrames.insert(snapMate.order);
        }
    }
}

bool Snap::forceDOF()
{
    // The first pending degree of freedom in gathering order. The other mates keep their
    // notes: a visit would note the same again unless what they found changed, and then they
    // are visited before anything is forced.
    if (m_pendingDOFs.empty()) {
        return false;
    }
    const auto& dof = m_inOrder[*m_pendingDOFs.begin()]->pendingDOF;
    VELMORA_LOG_TRACE("Forcing DOF of {}", holderOf(dof->frame));
    resolve(*dof);
    return true;
}

bool Snap::forceFrame()
{
    // The first pending frame of a reference body in gathering order, else the last pending
    // frame.
    if (m_pendingFrames.empty()) {
        return false;
    }
    const std::size_t order = m_pendingReferenceFrames.empty() ? *m_pendingFrames.rbegin()
                                                               : *m_pendingReferenceFrames.begin();
    const auto frame = m_inOrder[order]->pendingFrame;
    VELMORA_LOG_TRACE("Forcing {}", frame->holderName);
    addConstraint(frame, SnapConstraint::Held);
    frame->placed = true;
    return true;
}

} // namespace velmora::Physics3D::Snap
