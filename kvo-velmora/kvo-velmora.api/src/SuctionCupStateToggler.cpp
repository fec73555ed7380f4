/*
 * Switches a suction cup between two constraints before each step, by the pump's state and the
 * leakage area the cup reports at that moment.
 */
#include "kvovelmora/SuctionCupStateToggler.h"

namespace kvovelmora {

SuctionCupStateToggler::SuctionCupStateToggler(kvoModel::SuctionCup* cup, kvo::Frame* holderFrame,
                                               kvo::Frame* cupFrame, kvo::Constraint* collapsed,
                                               kvo::Constraint* resting,
                                               kvoModel::VacuumSystem* vacuumSystem)
    : kvoSDK::StepEventListener(PRE_STEP | POST_STEP)
    , m_cup(cup)
    , m_holderFrame(holderFrame)
    , m_cupFrame(cupFrame)
    , m_collapsed(collapsed)
    , m_resting(resting)
    , m_vacuumSystem(vacuumSystem)
{}

void SuctionCupStateToggler::pre(const kvo::TimeStamp& /*time*/)
{
    const kvoModel::SuctionCup* cup = m_cup.get();
    const kvoModel::VacuumSystem* vacuumSystem = m_vacuumSystem.get();
    // Without the cup or the vacuum system there is nothing to decide by, and both constraints
    // keep their last state.
    if (cup == nullptr || vacuumSystem == nullptr) {
        return;
    }
    // A leakage that is no number does not seal: the comparison is false for NaN.
    const bool collapsed =
        vacuumSystem->getEnablePump() && cup->getCurrentLeakageArea() < sealedLeakageArea;
    // The two constraints get opposite states from one flag, so they are not both enabled after
    // this call. Either may be null and is then skipped. Leakage exactly at the limit counts as
    // resting.
    if (kvo::Constraint* joint = m_collapsed.get()) {
        joint->setEnable(collapsed);
    }
    if (kvo::Constraint* joint = m_resting.get()) {
        joint->setEnable(!collapsed);
    }
}

} // namespace kvovelmora
