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
    TargetSpeedController* getMotor1D(std::size_t dof) const;
    RangeController* getRange1D(std::size_t dof) const;
    LockController* getLock1D(std::size_t dof) const;
    FrictionController* getFrictionController(std::size_t dof) const;

protected:
    Constraint2DOF(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2);

private:
    const BuiltInControllers* controllers(std::size_t dof) const;

    std::array<BuiltInControllers, 2> m_controllers;
};

using Constraint2DOFRef = ref_ptr<Constraint2DOF>;

} // namespace kvo
