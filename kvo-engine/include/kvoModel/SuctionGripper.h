#pragma once

#include "kvoModel/SuctionCup.h"
#include "kvoModel/VacuumSystem.h"
#include "kvoSDK/Assembly.h"

#include <vector>

namespace kvoModel {

// Suction cups held by one body, sharing one vacuum system.
class SuctionGripper : public kvoSDK::Assembly {
public:
    // std::invalid_argument for a null holder.
    explicit SuctionGripper(kvo::RigidBody* holder);

    kvo::RigidBody* getHolderRigidBody() const { return m_holder.get(); }

    // False (nothing changed) for a null vacuum system.
    bool setVacuumSystem(VacuumSystem* vacuumSystem);
    VacuumSystem* getVacuumSystem() const { return m_vacuumSystem.get(); }

    // False for a null cup or one already added; cups are kept in add order.
    bool addSuctionCup(SuctionCup* cup);
    const std::vector<SuctionCupRef>& getSuctionCups() const { return m_cups; }

private:
    kvo::RigidBodyRef m_holder;
    VacuumSystemRef m_vacuumSystem;
    std::vector<SuctionCupRef> m_cups;
};

using SuctionGripperRef = kvo::ref_ptr<SuctionGripper>;

} // namespace kvoModel
