// What the free motion of an articulation takes from a tree joint's controllers: the one that
// holds its coordinate within a force range where it stands on it (a motor at speed zero, a
// range or lock it rests on, friction), and the force of its motors that push evenly.

#include "kvoBullet/articulations/JointRows.h"

#include "kvo/LockController.h"
#include "kvo/RangeController.h"
#include "kvo/TargetSpeedController.h"
#include "kvoBullet/articulations/Softness.h"

#include <BulletDynamics/Featherstone/btMultiBody.h>

#include <algorithm>
#include <cmath>

namespace kvoBullet {

bool JointRows::hold(FreeMotion::Hold& hold)
{
    m_held = -1;
    m_heldImpulse = 0.0;
    if (!m_tree) {
        return false;
    }
    const btMultiBody& multiBody = *m_side1.multiBody;
    const int link = m_side1.link;
    const double value = m_sign * multiBody.getJointPos(link);
    const double speed = m_sign * multiBody.getJointVel(link);
    m_startSpeed = speed;
    // How near a bound or a lock a coordinate stands on it, and how fast it may move off.
    const double near = 1e-6;
    const double still = 1e-6;
    for (std::size_t i = 0; i < m_model.controllers.size() && m_held < 0; ++i) {
        const JointController& c = m_model.controllers[i];
        const kvo::ElementaryConstraint& controller = *c.controller;
        // Friction's rows are rigid whatever its compliance. A motor that pushes evenly holds
        // nothing: it pushes, in the free motion or by its row.
        if (!controller.getEnable() || pushesEvenly(c) ||
            (c.kind != ControllerKind::Friction && controller.getCompliance() > rigidCompliance)) {
            continue;
        }
        const kvo::RangeReal force = sortedRange(controller.getForceRange());
        kvo::RangeReal taken(0.0, 0.0);
        switch (c.kind) {
        case ControllerKind::Motor:
            if (static_cast<const kvo::TargetSpeedController&>(controller).getSpeed() == 0.0) {
                taken = force;
                m_held = static_cast<int>(i);
            }
            break;
        case ControllerKind::Range: {
            const kvo::RangeReal range =
                sortedRange(static_cast<const kvo::RangeController&>(controller).getRange());
            if (value <= range.lower + near && speed <= still) {
                taken = {0.0, std::max(force.upper, 0.0)};
                m_held = static_cast<int>(i);
            } else if (value >= range.upper - near && speed >= -still) {
                taken = {std::min(force.lower, 0.0), 0.0};
                m_held = static_cast<int>(i);
            }
            break;
        }
        case ControllerKind::Lock: {
            const double position =
                static_cast<const kvo::LockController&>(controller).getPosition();
            if (std::abs(value - position) <= near && std::abs(speed) <= still) {
                taken = force;
                m_held = static_cast<int>(i);
            }
            break;
        }
        case ControllerKind::Friction: {
            const double limit = frictionLimit(i);
            if (std::abs(speed) <= still && limit > 0.0 && !driven(c.rotational)) {
                taken = {-limit, limit};
                m_held = static_cast<int>(i);
            }
            break;
        }
        }
        if (m_held >= 0) {
            hold = {link, m_sign > 0.0 ? taken.lower : -taken.upper,
                    m_sign > 0.0 ? taken.upper : -taken.lower, &m_heldImpulse};
        }
    }
    return m_held >= 0;
}

double JointRows::effort() const
{
    double force = 0.0;
    for (const JointController& c : m_model.controllers) {
        if (m_tree && pushesEvenly(c)) {
            force += m_sign * c.controller->getForceRange().lower;
        }
    }
    return force;
}

} // namespace kvoBullet
