/*
 * Sets up suction cups and the gripper that collects them: both constructors throw when given no
 * body, whereas the setters report through their return value.
 */
#include "kvoModel/SuctionGripper.h"

#include "internal/AppendUnique.h"

#include <stdexcept>

namespace kvoModel {

SuctionCup::SuctionCup(kvo::RigidBody* body, double lipRadius, double restingHeight,
                       std::size_t numLipSegments, const kvo::Vec3& lipNormal, double sealTolerance)
    : m_body(body)
    , m_lipRadius(lipRadius)
    , m_restingHeight(restingHeight)
    , m_numLipSegments(numLipSegments)
    , m_lipNormal(lipNormal)
    , m_sealTolerance(sealTolerance)
{
    // Throwing from the constructor means that no cup without a body ever exists.
    if (!body) {
        throw std::invalid_argument("A suction cup needs a body");
    }
}

SuctionGripper::SuctionGripper(kvo::RigidBody* holder)
    : m_holder(holder)
{
    if (!holder) {
        throw std::invalid_argument("A suction gripper needs a holder body");
    }
}

bool SuctionGripper::setVacuumSystem(VacuumSystem* vacuumSystem)
{
    // Null is turned down and the current system stays, so this call can replace a system but not
    // remove it.
    if (!vacuumSystem) {
        return false;
    }
    m_vacuumSystem = vacuumSystem;
    return true;
}

bool SuctionGripper::addSuctionCup(SuctionCup* cup)
{
    return kvo::internal::appendUnique(m_cups, cup);
}

} // namespace kvoModel
