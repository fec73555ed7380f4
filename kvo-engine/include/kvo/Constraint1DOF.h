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
    void forEachBuiltInController(const ControllerVisitor& visit) const override;

    // The free coordinate: the angle of the first attachment frame about the main axis of the
    // second (or its distance along it), growing as a motor of positive speed drives it. After a
    // step, what the physics backend wrote, an angle with its whole turns; before the first,
    // getAttachmentAngle().
    double getAngle() const;
    // The rate of the coordinate in the last step; 0 before the first.
    double getCurrentSpeed() const { return m_currentSpeed; }
    // The coordinate as the attachment frames place their bodies now: an angle within a half
    // turn either way of 0.
    double getAttachmentAngle() const;
    // For the physics backend, after each step.
    void setCurrentState(double angle, double speed);

protected:
    Constraint1DOF(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2,
                   Angle::Type freeDof);

private:
    BuiltInControllers m_controllers;
    // Written by a physics backend; until then the angle is measured.
    bool m_stateWritten = false;
    double m_currentAngle = 0.0;
    double m_currentSpeed = 0.0;
};

using Constraint1DOFRef = ref_ptr<Constraint1DOF>;

} // namespace kvo
