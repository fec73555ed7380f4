#pragma once

#include "kvo/BuiltInControllers.h"
#include "kvo/Constraint.h"

namespace kvo {

// A joint with one free degree of freedom and its controllers.
class Constraint1DOF : public Constraint {
public:
    TargetSpeedController* getMotor1D() const { return m_controllers.motor(); }
    RangeController* getRange1D() const { return m_controllers.range(); }
    LockController* getLock1D() const { return m_controllers.lock(); }
    FrictionController* getFrictionController() const { return m_controllers.friction(); }

protected:
    Constraint1DOF(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2,
                   Angle::Type freeDof);

private:
    BuiltInControllers m_controllers;
};

using Constraint1DOFRef = ref_ptr<Constraint1DOF>;

} // namespace kvo
