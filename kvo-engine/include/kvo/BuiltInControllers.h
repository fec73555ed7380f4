#pragma once

#include "kvo/FrictionController.h"
#include "kvo/LockController.h"
#include "kvo/RangeController.h"
#include "kvo/TargetSpeedController.h"

namespace kvo {

// The controllers a joint carries for one of its free degrees of freedom, all disabled. Each is
// made when it is first asked for, the same as it would have been made with the joint: a joint
// whose controllers nothing asks for (most joints of a large mechanism have a motor, range and
// lock that no one sets) takes neither the memory nor the time for them. The first request of a
// controller changes the joint, so joints are not shared between threads that ask for them.
class BuiltInControllers {
public:
    explicit BuiltInControllers(const ConstraintAngleBasedData& data)
        : m_data(data)
    {}

    TargetSpeedController* motor() const { return made(m_motor); }
    RangeController* range() const { return made(m_range); }
    LockController* lock() const { return made(m_lock); }
    FrictionController* friction() const { return made(m_friction); }

    // Calls `visit` with each controller made so far, in the order motor, range, lock,
    // friction; makes none.
    template <typename Visit>
    void forEachMade(Visit&& visit) const
    {
        for (ElementaryConstraint* controller :
             {static_cast<ElementaryConstraint*>(m_motor.get()),
              static_cast<ElementaryConstraint*>(m_range.get()),
              static_cast<ElementaryConstraint*>(m_lock.get()),
              static_cast<ElementaryConstraint*>(m_friction.get())}) {
            if (controller) {
                visit(*controller);
            }
        }
    }

private:
    template <typename Controller>
    Controller* made(ref_ptr<Controller>& controller) const
    {
        if (!controller) {
            controller = new Controller(m_data);
        }
        return controller.get();
    }

    ConstraintAngleBasedData m_data;
    mutable TargetSpeedControllerRef m_motor;
    mutable RangeControllerRef m_range;
    mutable LockControllerRef m_lock;
    mutable FrictionControllerRef m_friction;
};

} // namespace kvo
