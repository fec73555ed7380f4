#pragma once

#include "kvo/BuiltInControllers.h"
#include "kvo/Constraint.h"

#include <array>
#include <cstddef>

namespace kvo {

// A joint with two free degrees of freedom, 0 translational and 1 rotational along and about
// the main axis, and the controllers of each. Null for any other degree of freedom.
class Constraint2DOF : public Constraint {
public:
    TargetSpeedController* getMotor1D(std::size_t dof) const
    {
        return controller(dof, &BuiltInControllers::motor);
    }
    RangeController* getRange1D(std::size_t dof) const
    {
        return controller(dof, &BuiltInControllers::range);
    }
    LockController* getLock1D(std::size_t dof) const
    {
        return controller(dof, &BuiltInControllers::lock);
    }
    FrictionController* getFrictionController(std::size_t dof) const
    {
        return controller(dof, &BuiltInControllers::friction);
    }
    void forEachBuiltInController(const ControllerVisitor& visit) const override;

protected:
    Constraint2DOF(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2);

private:
    template <typename C>
    C* controller(std::size_t dof, C* (BuiltInControllers::*get)() const) const
    {
        return dof < m_controllers.size() ? (m_controllers[dof].*get)() : nullptr;
    }

    std::array<BuiltInControllers, 2> m_controllers;
};

using Constraint2DOFRef = ref_ptr<Constraint2DOF>;

} // namespace kvo
