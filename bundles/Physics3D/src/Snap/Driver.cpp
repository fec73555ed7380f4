// The driver: builds the model of the scene, then satisfies the mates level by level, from the
// deepest common ancestor up to the top-level system, each by the simplest means its candidates
// allow; when a whole sweep changes nothing it forces one pending item and sweeps again.
//
// Mates are visited, and pending items forced, in gathering order, so a run depends on the
// model alone.

#include "DecisionTable.h"
#include "Snap.h"

#include "velmora/Log.h"
#include "velmora/Physics3D/Charges/MateConnector.h"
#include "velmora/Physics3D/Interactions/Mate.h"
#include "velmora/Physics3D/System.h"

#include <algorithm>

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
    holdFrames();
    m_root = frameFor(system);

    m_working.reserve(m_mates.size());
    for (;;) {
        while (sweep(deepest)) {
        }
        if (!forceDOF() && !forceFrame()) {
            break;
        }
    }
}

void Snap::excludeMates()
{
    std::vector<const Interactions::Mate*> excluded;
    for (const auto& [mate, snapMate] : m_mates) {
        for (const auto& charge : mate->charges()) {
            if (!frameOf(*charge, true) || !frameOf(*charge)) {
                VELMORA_LOG_WARN("Excluding mate {} from SNAP, missing corresponding frame for {}",
                                 mate->getName(), charge->getName());
                excluded.push_back(mate);
                break;
            }
        }
    }
    for (const auto* mate : excluded) {
        m_mates.erase(mate);
    }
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
        if (!frame->defaultTransform || frame->fixed) {
            addConstraint(frame, SnapConstraint::Held);
        }
    }
}

bool Snap::sweep(int deepest)
{
    const std::size_t sweepMark = m_constraintCount;
    m_sweepProgress = 0;
    for (int level = deepest; level >= 0; --level) {
        // The mates of this level join those of the deeper ones, all in gathering order.
        m_working.clear();
        for (const auto& [mate, snapMate] : m_mates) {
            if (snapMate->level >= level) {
                m_working.push_back(snapMate);
            }
        }
        std::size_t passMark = 0;
        do {
            passMark = m_constraintCount;
            for (const auto& [mate, snapMate] : m_mates) {
                snapMate->pendingFrame.reset();
                snapMate->pendingDOF.reset();
            }
            m_passProgress = 0;
            for (const auto& snapMate : m_working) {
                visit(snapMate);
            }
        } while (m_constraintCount != passMark || m_passProgress != 0);
    }
    return m_constraintCount != sweepMark || m_sweepProgress != 0;
}

void Snap::visit(const std::shared_ptr<SnapMate>& snapMate)
{
    const auto& mate = *snapMate->mate;
    if (!mate.enable_snap() || snapMate->done) {
        return;
    }
    if (snapMate->redirected && hasUnresolvedRedirect(mate) && !resolveRedirects(mate)) {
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
    const auto outcome = decisionFor(m_visit).act(*this, m_visit);
    if (!outcome.satisfied) {
        return;
    }
    snapMate->done = true;
    for (auto* dof : outcome.moved) {
        if (dof) {
            dof->resolved = true;
            ++m_passProgress;
            ++m_sweepProgress;
        }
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

bool Snap::forceDOF()
{
    bool forced = false;
    for (const auto& [mate, snapMate] : m_mates) {
        if (!mate->enable_snap() || snapMate->done || !snapMate->pendingDOF) {
            continue;
        }
        if (!forced) {
            VELMORA_LOG_TRACE("Forcing DOF of {}", holderOf(snapMate->pendingDOF->frame));
            snapMate->pendingDOF->resolved = true;
            forced = true;
        }
        snapMate->pendingDOF.reset();
    }
    return forced;
}

bool Snap::forceFrame()
{
    std::shared_ptr<SnapFrame> frame;
    for (const auto& [mate, snapMate] : m_mates) {
        if (!mate->enable_snap() || snapMate->done || !snapMate->pendingFrame) {
            continue;
        }
        if (!isReferenceBodyFrame(frame)) {
            frame = snapMate->pendingFrame;
        }
        snapMate->pendingFrame.reset();
    }
    if (!frame) {
        return false;
    }
    VELMORA_LOG_TRACE("Forcing {}", frame->holderName);
    addConstraint(frame, SnapConstraint::Held);
    frame->placed = true;
    return true;
}

} // namespace velmora::Physics3D::Snap
