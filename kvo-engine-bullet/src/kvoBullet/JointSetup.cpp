#include "JointSetup.h"

#include "Softness.h"
#include "kvo/Constraint1DOF.h"
#include "kvo/Constraint2DOF.h"
#include "kvo/FrictionController.h"
#include "kvo/LockController.h"
#include "kvo/RangeController.h"
#include "kvo/SlackCylindricalJoint.h"
#include "kvo/SlackHingeJoint.h"
#include "kvo/SlackLockJoint.h"
#include "kvo/SlackPrismaticJoint.h"
#include "kvo/TargetSpeedController.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <vector>

namespace kvoBullet {
namespace {

// What stands for an infinite force or distance: the solver multiplies and divides them.
constexpr double unbounded = 1e30;

int axisOf(const kvo::Dof& dof)
{
    return (dof.kind == kvo::Dof::ROTATIONAL ? 3 : 0) + dof.axis;
}

// The play of a slack joint on each solver axis; none for any other joint.
std::array<double, 6> playOf(const kvo::Constraint& constraint)
{
    std::array<double, 6> play{};
    const auto fill = [&](const kvo::Vec3& distances, double angle) {
        play = {distances.x, distances.y, distances.z, angle, angle, angle};
    };
    const auto fillFrom = [&](const auto& slack) {
        const auto& d = slack.getSlackDistances();
        if constexpr (std::is_same_v<std::decay_t<decltype(d)>, kvo::Vec3>) {
            fill(d, slack.getSlackAngle());
        } else {
            fill(kvo::Vec3(d.x, d.y, 0.0), slack.getSlackAngle());
        }
    };
    if (const auto* hinge = dynamic_cast<const kvo::SlackHingeJoint*>(&constraint)) {
        fillFrom(*hinge);
    } else if (const auto* lock = dynamic_cast<const kvo::SlackLockJoint*>(&constraint)) {
        fillFrom(*lock);
    } else if (const auto* prismatic = dynamic_cast<const kvo::SlackPrismaticJoint*>(&constraint)) {
        fillFrom(*prismatic);
    } else if (const auto* cylindrical =
                   dynamic_cast<const kvo::SlackCylindricalJoint*>(&constraint)) {
        fillFrom(*cylindrical);
    }
    return play;
}

// The mass (or moment of inertia) a row of the joint moves: the two bodies' inverse masses
// (or inverse inertia about the axis) added, lever arms left out.
double rowMass(btGeneric6DofSpring2Constraint& joint, int axis)
{
    double inverse = 0.0;
    for (const btRigidBody* body : {&joint.getRigidBodyA(), &joint.getRigidBodyB()}) {
        if (axis < 3) {
            inverse += body->getInvMass();
        } else {
            const btVector3 direction = joint.getAxis(axis - 3);
            inverse += direction.dot(body->getInvInertiaTensorWorld() * direction);
        }
    }
    return inverse > 0.0 ? 1.0 / inverse : 0.0;
}

// Where the solver's coordinates start: the angle its second attachment frame is turned by
// about the main axis, if it is.
struct Turn {
    bool turned = false;
    double angle = 0.0;

    // A position on an axis in the solver's terms, unbounded for a spring's rest position.
    double solver(int axis, double position) const
    {
        return axis == mainRotation ? position - angle : position;
    }

    // A bound on an axis in the solver's terms, as far as the solver takes it.
    double bound(int axis, double position) const
    {
        if (axis < 3) {
            return std::clamp(position, -unbounded, unbounded);
        }
        return std::clamp(solver(axis, position), -SIMD_PI, SIMD_PI);
    }

    static constexpr int mainRotation = 5;
};

// Holds an axis at a position, within a play either way, as soft as the compliance and
// damping make it.
void hold(btGeneric6DofSpring2Constraint& joint, const Turn& turn, int axis, double position,
          double play, double compliance, double damping, double timeStep)
{
    const Softness soft = softness(compliance, damping, timeStep, rowMass(joint, axis));
    if (soft.spring) {
        joint.setLimit(axis, 1.0, -1.0);
        joint.enableSpring(axis, true);
        joint.setStiffness(axis, soft.stiffness, false);
        joint.setDamping(axis, soft.dampingCoefficient, false);
        joint.setEquilibriumPoint(axis, turn.solver(axis, position));
    } else {
        joint.setLimit(axis, turn.bound(axis, position - play), turn.bound(axis, position + play));
        joint.setParam(BT_CONSTRAINT_STOP_ERP, soft.erp, axis);
        joint.setParam(BT_CONSTRAINT_STOP_CFM, soft.cfm, axis);
    }
}

// The solver's motor force is symmetric: the larger bound of a force range serves both ways.
double largerBound(const kvo::RangeReal& range)
{
    return std::min(std::max(std::abs(range.lower), std::abs(range.upper)), unbounded);
}

// The controllers acting on the joint's free coordinates, built-in ones first.
std::vector<const kvo::ElementaryConstraint*> controllersOf(const kvo::Constraint& constraint)
{
    std::vector<const kvo::ElementaryConstraint*> controllers;
    const auto add = [&](const auto* motor, const auto* range, const auto* lock,
                         const auto* friction) {
        controllers.insert(controllers.end(), {motor, range, lock, friction});
    };
    if (const auto* oneDof = dynamic_cast<const kvo::Constraint1DOF*>(&constraint)) {
        add(oneDof->getMotor1D(), oneDof->getRange1D(), oneDof->getLock1D(),
            oneDof->getFrictionController());
    } else if (const auto* twoDof = dynamic_cast<const kvo::Constraint2DOF*>(&constraint)) {
        for (std::size_t dof = 0; dof < 2; ++dof) {
            add(twoDof->getMotor1D(dof), twoDof->getRange1D(dof), twoDof->getLock1D(dof),
                twoDof->getFrictionController(dof));
        }
    }
    for (std::size_t i = 0; i < constraint.getNumSecondaryConstraints(); ++i) {
        controllers.push_back(constraint.getSecondaryConstraint(i));
    }
    std::erase_if(controllers, [](const kvo::ElementaryConstraint* controller) {
        return controller == nullptr || !controller->getEnable();
    });
    return controllers;
}

void control(const kvo::Constraint& constraint, btGeneric6DofSpring2Constraint& joint,
             const Turn& turn, double timeStep, double jointForce)
{
    const auto controllers = controllersOf(constraint);
    std::array<bool, 6> motorised{};
    for (const auto* controller : controllers) {
        if (const auto* range = dynamic_cast<const kvo::RangeController*>(controller)) {
            const int axis = axisOf(range->getDof());
            const double lower = turn.bound(axis, range->getRange().lower);
            const double upper = turn.bound(axis, range->getRange().upper);
            // The solver holds a joint back as it nears a bound, even a half turn away: an angle
            // bounded beyond that either way is left free.
            if (axis < 3 || lower > -SIMD_PI || upper < SIMD_PI) {
                joint.setLimit(axis, lower, upper);
            }
        }
    }
    for (const auto* controller : controllers) {
        if (const auto* motor = dynamic_cast<const kvo::TargetSpeedController*>(controller)) {
            const int axis = axisOf(motor->getDof());
            joint.enableMotor(axis, true);
            joint.setTargetVelocity(axis, motor->getSpeed());
            joint.setMaxMotorForce(axis, largerBound(motor->getForceRange()));
            motorised[axis] = true;
        }
    }
    for (const auto* controller : controllers) {
        if (const auto* friction = dynamic_cast<const kvo::FrictionController*>(controller)) {
            const int axis = axisOf(friction->getDof());
            if (motorised[axis]) {
                continue;
            }
            joint.enableMotor(axis, true);
            joint.setTargetVelocity(axis, 0.0);
            joint.setMaxMotorForce(
                axis, std::max(largerBound(friction->getMinimumStaticFrictionForceRange()),
                               std::min(std::abs(friction->getFrictionCoefficient()) * jointForce,
                                        unbounded)));
        }
    }
    for (const auto* controller : controllers) {
        if (const auto* lock = dynamic_cast<const kvo::LockController*>(controller)) {
            if (std::isfinite(lock->getPosition())) {
                hold(joint, turn, axisOf(lock->getDof()), lock->getPosition(), 0.0,
                     lock->getCompliance(), lock->getDamping(), timeStep);
            }
        }
    }
}

} // namespace

void configureJoint(const kvo::Constraint& constraint, btGeneric6DofSpring2Constraint& joint,
                    const btTransform& frame1, const btTransform& frame2, double& mainAngle,
                    double timeStep, double jointForce)
{
    Turn turn;
    for (const auto& angle : constraint.getAttachmentPair()->getAngles()) {
        turn.turned = turn.turned || angle->getType() == kvo::Dof::ROTATIONAL;
    }
    const auto turnedBy = [&frame2](double angle) {
        return frame2 * btTransform(btQuaternion(btVector3(0, 0, 1), angle));
    };
    if (turn.turned) {
        // Where the joint has turned since the last step, measured from where it was.
        joint.setFrames(frame1, turnedBy(mainAngle));
        joint.calculateTransforms();
        mainAngle += joint.getAngle(2);
        turn.angle = mainAngle;
    }
    joint.setFrames(frame1, turnedBy(turn.angle));
    joint.calculateTransforms();
    for (int axis = 0; axis < 6; ++axis) {
        // A lower limit above the upper one leaves the axis free.
        joint.setLimit(axis, 1.0, -1.0);
        joint.enableSpring(axis, false);
        joint.enableMotor(axis, false);
    }
    const std::array<double, 6> play = playOf(constraint);
    for (std::size_t i = 0; i < constraint.getNumElementaryConstraints(); ++i) {
        const kvo::ElementaryConstraint& rows = *constraint.getElementaryConstraint(i);
        for (std::size_t row = 0; rows.getEnable() && row < rows.getNumRows(); ++row) {
            const int axis = axisOf(rows.getDof(row));
            hold(joint, turn, axis, 0.0, play[axis], rows.getCompliance(row), rows.getDamping(row),
                 timeStep);
        }
    }
    control(constraint, joint, turn, timeStep, jointForce);
}

} // namespace kvoBullet
