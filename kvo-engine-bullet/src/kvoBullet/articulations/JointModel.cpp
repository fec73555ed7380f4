/*
 * Condenses a constraint into a JointModel: what holds each of its six axes, which controllers act
 * on it, and whether it can become a joint of an articulation. modelJoint folds the ordinary rows
 * into the axes first and then lists the controllers; treeJointOf comes last because it judges by
 * both. The model keeps pointers to the controllers rather than their values, so they must outlive
 * it, and changes to a controller show up without a new model. The small predicates at the end
 * hold no state and let the row building, the position closing and the free motion agree on which
 * axes and motors they treat specially.
 */
#include "kvoBullet/articulations/JointModel.h"

#include "kvo/BasicControllerConstraint.h"
#include "kvo/FrictionController.h"
#include "kvo/LockController.h"
#include "kvo/RangeController.h"
#include "kvo/TargetSpeedController.h"
#include "kvoBullet/articulations/Softness.h"

#include <algorithm>
#include <cmath>

namespace kvoBullet {
namespace {

// Rotations follow the three translations: a rotation about axis 2 becomes 5, a translation along
// it stays 2.
int axisOf(const kvo::Dof& dof)
{
    return (dof.kind == kvo::Dof::ROTATIONAL ? 3 : 0) + dof.axis;
}

// The play of a slack joint on each axis; none for any other joint.
std::array<double, 6> playOf(const JointParts& parts)
{
    std::array<double, 6> play{};
    if (parts.slack3) {
        const kvo::Vec3& d = parts.slack3->getSlackDistances();
        const double angle = parts.slack3->getSlackAngle();
        play = {d.x, d.y, d.z, angle, angle, angle};
    } else if (parts.slack2) {
        // A two-way slack has no play along the main axis, so that translation stays tight while
        // all three rotations get the angle.
        const kvo::Vec2& d = parts.slack2->getSlackDistances();
        const double angle = parts.slack2->getSlackAngle();
        play = {d.x, d.y, 0.0, angle, angle, angle};
    }
    // A play that is not finite counts as none, and a negative one counts by its size: -0.02
    // becomes 0.02.
    for (double& p : play) {
        p = std::isfinite(p) ? std::abs(p) : 0.0;
    }
    return play;
}

void addController(std::vector<JointController>& controllers,
                   const kvo::ElementaryConstraint* controller)
{
    // The cast also gives null for a null pointer, so an absent controller is skipped like one of
    // a foreign type.
    const auto* basic = dynamic_cast<const kvo::BasicControllerConstraint*>(controller);
    if (!basic) {
        return;
    }
    const bool rotational = basic->getDof().kind == kvo::Dof::ROTATIONAL;
    if (dynamic_cast<const kvo::TargetSpeedController*>(controller)) {
        controllers.push_back({ControllerKind::Motor, controller, rotational});
    } else if (dynamic_cast<const kvo::RangeController*>(controller)) {
        controllers.push_back({ControllerKind::Range, controller, rotational});
    } else if (dynamic_cast<const kvo::LockController*>(controller)) {
        controllers.push_back({ControllerKind::Lock, controller, rotational});
    } else if (dynamic_cast<const kvo::FrictionController*>(controller)) {
        controllers.push_back({ControllerKind::Friction, controller, rotational});
    }
}

// The position in this list is the identity of a controller in JointRows: it is the owner number
// of its rows and the index of its entries in the joint's state. The order therefore has to stay
// fixed for the life of the model.
std::vector<JointController> controllersOf(const kvo::Constraint& constraint,
                                           const JointParts& parts)
{
    std::vector<JointController> controllers;
    for (const kvo::ElementaryConstraint* controller : parts.builtIn) {
        addController(controllers, controller);
    }
    for (std::size_t i = 0; i < constraint.getNumSecondaryConstraints(); ++i) {
        addController(controllers, constraint.getSecondaryConstraint(i));
    }
    return controllers;
}

// Stricter than closedByPosition: the force range must run from minus to plus infinity in that
// order.
bool rigid(const AxisRows& rows)
{
    return rows.play == 0.0 && rows.compliance <= rigidCompliance &&
           rows.forceRange.lower == -kvo::defaults::infinity &&
           rows.forceRange.upper == kvo::defaults::infinity;
}

// How the joint joins an articulation, from the pattern of its locked axes; None when it cannot.
TreeJoint treeJointOf(const JointModel& model, int& freeAxis)
{
    int freeRotation = -1;
    int freeTranslation = -1;
    int free = 0;
    for (int axis = 0; axis < 6; ++axis) {
        const AxisRows& rows = model.axes[axis];
        if (rows.locked) {
            if (!rigid(rows)) {
                return TreeJoint::None;
            }
            continue;
        }
        ++free;
        (isRotation(axis) ? freeRotation : freeTranslation) = axis;
    }
    // The controllers a tree joint honours act on its one free coordinate.
    const auto controlledOnly = [&model](bool rotational, int axis) {
        // Axis -1 stands for no single free axis; -1 % 3 is -1, which does not match the main
        // axis, so then one enabled controller is enough to refuse. A hinge about axis 5 passes,
        // as 5 % 3 is 2.
        return std::all_of(model.controllers.begin(), model.controllers.end(),
                           [&](const JointController& c) {
                               return !c.controller->getEnable() ||
                                      (c.rotational == rotational && axis % 3 == kvo::Dof::MAIN);
                           });
    };
    if (free == 0) {
        return controlledOnly(false, -1) ? TreeJoint::Fixed : TreeJoint::None;
    }
    // The index not found is -1, so the maximum picks the one free axis whichever kind it is.
    if (free == 1 && controlledOnly(freeRotation >= 0, std::max(freeRotation, freeTranslation))) {
        freeAxis = std::max(freeRotation, freeTranslation);
        return freeRotation >= 0 ? TreeJoint::Revolute : TreeJoint::Prismatic;
    }
    // Three free axes with no translation among them can only be the three rotations.
    if (free == 3 && freeTranslation < 0 && controlledOnly(true, -1)) {
        return TreeJoint::Spherical;
    }
    return TreeJoint::None;
}

} // namespace

JointModel modelJoint(const kvo::Constraint& constraint, const JointParts& parts)
{
    JointModel model;
    const std::array<double, 6> play = playOf(parts);
    for (std::size_t i = 0; i < constraint.getNumElementaryConstraints(); ++i) {
        const kvo::ElementaryConstraint& rows = *constraint.getElementaryConstraint(i);
        for (std::size_t row = 0; rows.getEnable() && row < rows.getNumRows(); ++row) {
            const int axis = axisOf(rows.getDof(row));
            const kvo::RangeReal force = rows.getForceRange(row);
            // A later row on the same axis replaces the whole entry, the lock included, so a last
            // row with force range [0, 0] leaves the axis free even if an earlier one locked it.
            AxisRows& target = model.axes[axis];
            target.locked = !(force.lower == 0.0 && force.upper == 0.0);
            target.play = play[axis];
            target.compliance = rows.getCompliance(row);
            target.damping = rows.getDamping(row);
            target.forceRange = force;
        }
    }
    model.controllers = controllersOf(constraint, parts);
    // For an iterative joint tree keeps its default of None, which makes it a set of rows.
    if (constraint.getSolveType() != kvo::Constraint::ITERATIVE) {
        model.tree = treeJointOf(model, model.freeAxis);
    }
    return model;
}

// Asks for infinite force bounds because moving the bodies directly takes no account of a force
// limit. heldInLoop drops that condition.
bool closedByPosition(const AxisRows& rows)
{
    return rows.locked && rows.play <= 0.0 && rows.compliance <= rigidCompliance &&
           std::isinf(rows.forceRange.lower) && std::isinf(rows.forceRange.upper);
}

bool heldInLoop(const AxisRows& rows)
{
    return rows.locked && rows.play <= 0.0 && rows.compliance <= rigidCompliance;
}

// A range of [5, 5] qualifies, and so does [0, 0]; [-5, 5] does not, because there the force
// depends on the motion.
bool pushesEvenly(const JointController& c)
{
    if (c.kind != ControllerKind::Motor || !c.controller->getEnable()) {
        return false;
    }
    const kvo::RangeReal force = c.controller->getForceRange();
    return force.lower == force.upper && std::isfinite(force.lower);
}

kvo::RangeReal sortedRange(const kvo::RangeReal& range)
{
    return {std::min(range.lower, range.upper), std::max(range.lower, range.upper)};
}

} // namespace kvoBullet
