#pragma once

#include "kvo/Constraint.h"
#include "kvo/RangeReal.h"
#include "kvoBullet/world/Description.h"

#include <array>
#include <vector>

namespace kvoBullet {

// How every joint kind sits on the solver. Look here first when a joint does not move as its
// rows and controllers say.
//
// A joint's axes are those of its attachment frames: translations along x (normal), y (cross)
// and z (main) are axes 0 to 2, rotations about them 3 to 5. Each enabled ordinary row locks
// its axis (the last row on an axis gives its compliance, damping and force range); a row whose
// force range is [0, 0] carries no force and locks nothing. A slack joint's locked axes move
// freely within its play (its distances along the translational axes normal, cross and main,
// its angle about every rotational one).
//
// A joint solved directly joins the bodies it holds into an articulation, where its free
// coordinates are the only ones between them (reduced coordinates): its locked axes hold
// exactly, whatever the masses. That takes a joint whose locked axes are all rigid (see
// Softness.h), without play or force bound, that locks one of the patterns of `TreeJoint`,
// and that is not asked to be solved iteratively. Any other joint, and a joint that would close
// a loop, is a set of rows the solver iterates (JointRows.h).
//
// The controllers act on the free coordinates along and about the main axis: the built-in ones
// of each free coordinate (one for hinges and prismatics, two for cylindrical joints) and the
// secondary ones. Every enabled controller acts at once; friction acts where no enabled motor
// drives the same coordinate.
enum class TreeJoint {
    None,      // rows the solver iterates
    Fixed,     // every axis locked
    Revolute,  // free about one axis
    Prismatic, // free along one axis
    Spherical, // free about every axis, translations locked
};

struct AxisRows {
    bool locked = false;
    double play = 0.0;
    double compliance = 0.0;
    double damping = 0.0;
    kvo::RangeReal forceRange;
};

// Whether the joint's rows hold a locked axis by its velocity alone, its offset closed by
// position (JointRows::close).
bool closedByPosition(const AxisRows& rows);

// Whether a locked axis of a joint that closes a loop through an articulation, or holds one to
// the world, is solved as a force in the articulation's free motion (JointRows::loop).
bool heldInLoop(const AxisRows& rows);

enum class ControllerKind { Motor, Range, Lock, Friction };

struct JointController {
    ControllerKind kind;
    const kvo::ElementaryConstraint* controller;
    bool rotational;
};

// Whether the controller is an enabled motor whose force range is one finite value: it pushes
// with that force whatever its coordinate does (a torque or force motor).
bool pushesEvenly(const JointController& c);

// A force range with its bounds in order.
kvo::RangeReal sortedRange(const kvo::RangeReal& range);

struct JointModel {
    std::array<AxisRows, 6> axes;
    // Every controller of the joint, enabled or not: built-in ones first, each coordinate's
    // motor, range, lock and friction, then the secondary ones in add order.
    std::vector<JointController> controllers;
    TreeJoint tree = TreeJoint::None;
    // The free axis of a revolute or prismatic tree joint.
    int freeAxis = -1;
};

// The axis an axis index stands for, and whether it is a rotation.
inline bool isRotation(int axis)
{
    return axis >= 3;
}

JointModel modelJoint(const kvo::Constraint& constraint, const JointParts& parts);

} // namespace kvoBullet
