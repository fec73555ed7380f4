#pragma once

// How a solver body that no row or contact touches in a step turns: as a torque-free body, its
// angular momentum kept in the world and its kinetic energy within the error of a symmetric
// splitting of the turn (second order in the step, bounded over any number of steps); a body of
// two or three equal principal moments turns exactly. How one that no row or contact holds (none
// of them acts on it) moves: along its exact path under the step's constant forces. How one
// that lands within the step (or at its end) moves: along that path until it lands, then at its
// velocities at the step's end, its turn over both taken as one rotation.

#include <BulletDynamics/ConstraintSolver/btSolverBody.h>
#include <LinearMath/btAlignedObjectArray.h>
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>

class btRigidBody;

namespace kvoBullet {

// The turn of a torque-free body over `timeStep`: its principal frame's rotation and its angular
// velocity (in world terms) at the step's start in, at the step's end out. `inverseMoments` are
// the inverse principal moments (zero for an axis the body does not turn about).
void turnFreely(btQuaternion& rotation, btVector3& angularVelocity, const btVector3& inverseMoments,
                double timeStep);

// The rotation a free body's principal frame ends the step at.
struct FreeTurn {
    btRigidBody* body;
    btQuaternion end;
};

// Sets up a dynamic solver body no row touches to turn freely over the step: the change of its
// angular velocity the solve adds, and its rotation at the step's end; a body that does not turn
// has nothing to set (its turn names no body).
FreeTurn turnFreely(btSolverBody& body, btRigidBody& rigid, double timeStep);

// How far a free body's path under the step's constant forces ends from where the step takes it
// by its velocity at the step's end: half a step's worth of the velocity those forces add, back.
struct FreeFlight {
    btRigidBody* body;
    btVector3 bend;
};

FreeFlight flyFreely(const btSolverBody& body, btRigidBody& rigid, double timeStep);

// Moves a body, whose pose the step has just set, along its free flight's bend without turning
// it (its inertia in the world stays as that pose made it).
void bendFlight(btRigidBody& body, const btVector3& bend);

// A body that flies from its pose at the step's start until it lands, `flight` into the step,
// at its mean velocities over that flight under the step's constant forces and torques.
struct Landing {
    btRigidBody* body;
    btTransform start;
    btVector3 velocity;
    btVector3 angularVelocity;
    double flight;
};

// The landing of a solver body (whose pose is still that of the step's start) `flight` into the
// step.
Landing landFreely(const btSolverBody& body, btRigidBody& rigid, double flight, double timeStep);

// Sets a landing body's pose at the step's end: moved by its flight and then by its velocity at
// the step's end over the rest of the step, and turned by one rotation, its flight's angular
// velocity over the flight and its angular velocity at the step's end over the rest together.
// Composed as two rotations about different axes, the turn held one about a third axis that
// neither speed shows: a 0.2 m square pyramid landing 13.5 ms into a step at 60 Hz, spinning at
// 28 rad/s about one horizontal axis before and 25 rad/s about another after, turned 16 mrad
// about the vertical, about which both its speeds read nothing.
void land(const Landing& landing, double timeStep);

// The library's implicit gyroscopic term is nothing for a body that does not turn: such bodies
// skip it in the coming step, those that turn take it.
void skipStillGyroscopes(btAlignedObjectArray<btRigidBody*>& bodies);

} // namespace kvoBullet
