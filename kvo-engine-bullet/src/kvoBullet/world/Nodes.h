#pragma once

#include "kvo/Constraint.h"
#include "kvo/Constraint1DOF.h"
#include "kvoBullet/articulations/JointModel.h"
#include "kvoBullet/articulations/JointRows.h"
#include "kvoBullet/world/Bodies.h"
#include "kvoBullet/world/Description.h"
#include "kvoBullet/world/Frames.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btTransform.h>

#include <cstdint>
#include <memory>
#include <vector>

class btMultiBody;

namespace kvoBullet {

// One solver body: a body alone, or the bodies a kinematic lock merges, moving as one rigid
// body with the compound of their shapes and their summed mass properties. It is static when
// any of them is static (or refused), kinematic, moved by the first kinematic one's velocities,
// when any is kinematic, dynamic otherwise. Its pose is its principal frame (at the centre of
// mass, along the principal axes of inertia, for a dynamic node).
struct Node {
    // The hub (the body the others are merged with, first in the simulation) first.
    std::vector<Body*> members;
    // Each member's pose frame in the node's principal frame, fixed when the node is built.
    std::vector<btTransform> inPrincipal;
    btTransform principalInHub = btTransform::getIdentity();
    kvo::RigidBody::MotionControl control = kvo::RigidBody::STATIC;
    // The kinematic member whose velocities move a kinematic node.
    const Body* driver = nullptr;
    double mass = 0.0;
    btVector3 moments{0, 0, 0};
    std::unique_ptr<btCompoundShape> shape;
    // The farthest the shape reaches from the principal frame's origin.
    double radius = 0.0;
    // Whether a leaf of the shape (a child, or a child's child) is concave: a mesh or a terrain.
    // Fixed with the shape, so that the steps need not look through it.
    bool concave = false;

    // The solver object: a body of its own, or a link (-1: the base) of an articulation.
    std::unique_ptr<btRigidBody> rigid;
    btMultiBody* multiBody = nullptr;
    int link = -1;
    btCollisionObject* collider = nullptr;

    // In world terms: the principal frame and the velocities of the centre of mass, at the
    // start of a step and, once written back, after it.
    btTransform pose = btTransform::getIdentity();
    btVector3 velocity{0, 0, 0};
    btVector3 angularVelocity{0, 0, 0};
    // For a node of an articulation, its velocity with what its joints' motors push it to within
    // the step (driveAhead, Articulation.h), by which the contacts it may reach are found ahead.
    btVector3 driven{0, 0, 0};
    // How fast any point of the node moves at most, for the contacts it may reach in a step.
    double speedBound = 0.0;
    // The hub as last written back (its placement in its parent frame, that frame in world
    // terms, its velocities): the engine changed the node between steps when they differ.
    kvo::Quat writtenRotate;
    kvo::Vec3 writtenTranslate;
    btTransform writtenParent = btTransform::getIdentity();
    kvo::Vec3 writtenVelocity;
    kvo::Vec3 writtenAngularVelocity;
    bool hasWritten = false;
    int index = 0;
    // Every member's position and velocities are finite: the node has a place in the world.
    bool placed = true;
    // A kinematic node whose velocities are zero, which holds what is joined to it as a static
    // node would.
    bool still = false;

    bool dynamic() const { return control == kvo::RigidBody::DYNAMICS; }
    // Whether the node can be a link of an articulation: dynamic, with positive moments.
    bool articulable() const;
    // Whether an articulation can stand on the node: static, or kinematic and still.
    bool anchor() const;
    // Whether a kinematic node's driver has zero velocities in the engine.
    bool driverStill() const;
    // Whether the engine changed the hub since it was written back.
    bool engineChanged(FrameCache& frames) const;
};

// Builds the node's principal frame, mass properties, control and compound shape from its
// members as they stand, and its pose and velocities from the engine.
void buildNode(Node& node, FrameCache& frames);
// Reads the node's pose and velocities from the engine (the hub's), and for a kinematic node
// the pose it moves to within the step.
void readEngineState(Node& node, FrameCache& frames, double timeStep, btTransform* next = nullptr);
// Writes the node's pose and velocities back into the engine bodies it is made of, with a
// dynamic body's accelerations (the change of its velocities over the step); false, and
// nothing written, when they are not finite.
bool writeEngineState(Node& node, FrameCache& frames, double timeStep);
// A solver body of its own for the node (not yet in the world).
void makeRigid(Node& node);
// How far a collision object's shape reaches from its origin: its node's radius, found with the
// shape as the library finds it from the shape's box at every asking.
double shapeReach(const btCollisionObject& object);

// A joint of the simulation as the solver holds it.
struct Joint {
    kvo::ConstraintRef constraint;
    // The constraint as a joint of one degree of freedom, found once; null for any other.
    kvo::Constraint1DOF* oneDof = nullptr;
    JointParts parts;
    Description description;
    JointModel model;
    // The nodes it holds (null: the world) and its attachment frames in their principal frames
    // (in world terms for the world); set when the structure is built, null nodes and `usable`
    // false when the joint holds nothing (disabled, or a side not in the world).
    Node* node1 = nullptr;
    Node* node2 = nullptr;
    btTransform frame1 = btTransform::getIdentity();
    btTransform frame2 = btTransform::getIdentity();
    bool usable = false;
    // Where an articulation holds it: the articulation's multibody and link, and the sign that
    // turns the link's coordinate into the joint's.
    btMultiBody* multiBody = nullptr;
    int link = -1;
    double sign = 1.0;
    std::unique_ptr<JointRows> rows;
    bool rowsInWorld = false;
    JointState state;
    bool seen = false;
    // The parts the next step of the free motion of the joint's articulation is integrated in,
    // and the most it has taken, kept while the joint lives (SolverWorld.h).
    int motionParts = 1;
    int mostParts = 1;
};

} // namespace kvoBullet
