// The driver: builds the model of the scene, then satisfies the mates level by level, from the
// deepest common ancestor up to the top-level system, each by the simplest means its candidates
// allow; when a whole sweep changes nothing it forces one pending item and sweeps again.
//
// Mates are visited, and pending items forced, in gathering order, so a run depends on the
// model alone.

#include "Snap.h"
#include "Solvers.h"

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

// The rotational and the translational record of a pair, in this order; either empty when
// the pair is not one of each kind.
std::pair<std::shared_ptr<SnapDOF>, std::shared_ptr<SnapDOF>> rotationAndSlide(const DOFs& dofs)
{
    const auto& rotational = dofs[0]->kind == SnapDOF::Rotational ? dofs[0] : dofs[1];
    const auto& translational = dofs[1]->kind == SnapDOF::Translational ? dofs[1] : dofs[0];
    if (rotational->kind != SnapDOF::Rotational || translational->kind != SnapDOF::Translational) {
        return {};
    }
    return {rotational, translational};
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
    for (auto& frames : m_candidateFrames) {
        frames.clear();
    }
    for (auto& dofs : m_candidateDOFs) {
        dofs.clear();
    }
    candidateFrames(*snapMate->first, *snapMate, m_candidateFrames[0]);
    candidateFrames(*snapMate->second, *snapMate, m_candidateFrames[1]);
    candidateDOFs(*snapMate->first, *snapMate, m_candidateDOFs[0]);
    candidateDOFs(*snapMate->second, *snapMate, m_candidateDOFs[1]);
    if (m_tracing) {
        VELMORA_LOG_TRACE("Candidates for {}: {} {}", mate.getName(), m_candidateFrames[0].size(),
                          m_candidateFrames[1].size());
        VELMORA_LOG_TRACE("Dofs for {}: {} {}", mate.getName(), m_candidateDOFs[0].size(),
                          m_candidateDOFs[1].size());
    }
    decide(snapMate);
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

void Snap::decide(const std::shared_ptr<SnapMate>& snapMate)
{
    const auto& mate = *snapMate->mate;
    const auto& frames0 = m_candidateFrames[0];
    const auto& frames1 = m_candidateFrames[1];
    const auto& dofs0 = m_candidateDOFs[0];
    const auto& dofs1 = m_candidateDOFs[1];
    const bool noDOFs = dofs0.empty() && dofs1.empty();
    const auto countProgress = [this](std::size_t amount) {
        m_passProgress += amount;
        m_sweepProgress += amount;
    };

    // Rows 1 and 2: one free frame on one side and nothing else is placed.
    if (!snapMate->adaptive && noDOFs && frames0.size() == 1 && frames1.empty()) {
        const auto frame = frames0[0];
        constrain(frame, snapMate, snapMate->first, snapMate->second);
        snapMate->done = true;
        frame->placed = true;
        return;
    }
    if (!snapMate->adaptive && noDOFs && frames1.size() == 1 && frames0.empty()) {
        const auto frame = frames1[0];
        constrain(frame, snapMate, snapMate->second, snapMate->first);
        snapMate->done = true;
        frame->placed = true;
        return;
    }
    // Row 3: free frames the mate cannot place alone; one of them, or a free degree of
    // freedom, is proposed for forcing.
    const bool oneSharedFrame =
        frames0.size() == 1 && frames1.size() == 1 && frames0[0] == frames1[0];
    if (!(frames0.empty() && frames1.empty()) && !oneSharedFrame) {
        notePending(*snapMate);
        return;
    }
    // Row 4: an adaptive connector takes its partner's place.
    if (snapMate->adaptive) {
        if (adaptConnector(mate)) {
            snapMate->done = true;
        }
        return;
    }
    // Row 5: a rotational degree of freedom on each side.
    if (dofs0.size() == 1 && dofs1.size() == 1) {
        const auto first = dofs0[0];
        const auto second = dofs1[0];
        if (first->kind == SnapDOF::Rotational && second->kind == SnapDOF::Rotational &&
            rotateFrames(*this, first, second, snapMate)) {
            if (m_tracing) {
                VELMORA_LOG_TRACE("Satisfying {} by rotating {} and {}", mate.getName(),
                                  first->connector->getName(), second->connector->getName());
            }
            snapMate->done = true;
            first->resolved = true;
            second->resolved = true;
            countProgress(2);
        }
        return;
    }
    // Rows 6 and 7: a turn and a slide on one side.
    const bool onFirstSide = dofs0.size() == 2 && dofs1.empty();
    if (onFirstSide || (dofs1.size() == 2 && dofs0.empty())) {
        const auto [rotational, translational] = rotationAndSlide(onFirstSide ? dofs0 : dofs1);
        if (rotational &&
            rotateTranslateFrames(*this, rotational, translational, snapMate, onFirstSide)) {
            if (m_tracing) {
                VELMORA_LOG_TRACE("Satisfying {} by rotating {} and translating {}", mate.getName(),
                                  rotational->connector->getName(),
                                  translational->connector->getName());
            }
            snapMate->done = true;
            rotational->resolved = true;
            translational->resolved = true;
            countProgress(2);
        }
        return;
    }
    // Row 8: one rotational degree of freedom in all.
    if (dofs0.size() + dofs1.size() == 1) {
        const auto dof = dofs0.empty() ? dofs1[0] : dofs0[0];
        if (dof->kind == SnapDOF::Rotational && rotateOneFrame(*this, dof, snapMate)) {
            if (m_tracing) {
                VELMORA_LOG_TRACE("Satisfying {} by rotating {} ", mate.getName(),
                                  dof->connector->getName());
            }
            snapMate->done = true;
            dof->resolved = true;
            countProgress(1);
        }
    }
    // Row 9: anything else is left open.
}

void Snap::notePending(SnapMate& snapMate) const
{
    const auto& frames0 = m_candidateFrames[0];
    const auto& frames1 = m_candidateFrames[1];
    if (!m_candidateDOFs[0].empty()) {
        snapMate.pendingDOF = m_candidateDOFs[0][0];
    } else if (!m_candidateDOFs[1].empty()) {
        snapMate.pendingDOF = m_candidateDOFs[1][0];
    } else if (frames1.empty()) {
        snapMate.pendingFrame = frames0[0];
    } else if (frames0.empty()) {
        snapMate.pendingFrame = frames1[0];
    } else {
        snapMate.pendingFrame = isReferenceBodyFrame(frames0[0]) ? frames0[0] : frames1[0];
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
