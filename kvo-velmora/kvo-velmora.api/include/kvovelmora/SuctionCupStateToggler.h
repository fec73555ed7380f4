#pragma once

#include "kvo/Constraint.h"
#include "kvo/Frame.h"
#include "kvo/observer_ptr.h"
#include "kvoModel/SuctionCup.h"
#include "kvoModel/VacuumSystem.h"
#include "kvoSDK/StepEventListener.h"

namespace kvovelmora {

// Before each step, switches a six-degree-of-freedom suction cup between its collapsed and its
// resting joint: the collapsed one while the pump runs and the cup seals (a leakage area below
// `sealedLeakageArea`), the resting one otherwise. It owns nothing: once the cup or its vacuum
// system is gone it does nothing, and a joint that is gone or was never mapped is left alone.
class SuctionCupStateToggler : public kvoSDK::StepEventListener {
public:
    static constexpr double sealedLeakageArea = 1e-5;

    SuctionCupStateToggler(kvoModel::SuctionCup* cup, kvo::Frame* holderFrame, kvo::Frame* cupFrame,
                           kvo::Constraint* collapsed, kvo::Constraint* resting,
                           kvoModel::VacuumSystem* vacuumSystem);

    void pre(const kvo::TimeStamp& time) override;

    kvo::Frame* getHolderFrame() const { return m_holderFrame.get(); }
    kvo::Frame* getCupFrame() const { return m_cupFrame.get(); }

private:
    kvo::observer_ptr<kvoModel::SuctionCup> m_cup;
    kvo::observer_ptr<kvo::Frame> m_holderFrame;
    kvo::observer_ptr<kvo::Frame> m_cupFrame;
    kvo::observer_ptr<kvo::Constraint> m_collapsed;
    kvo::observer_ptr<kvo::Constraint> m_resting;
    kvo::observer_ptr<kvoModel::VacuumSystem> m_vacuumSystem;
};

using SuctionCupStateTogglerRef = kvo::ref_ptr<SuctionCupStateToggler>;

} // namespace kvovelmora
