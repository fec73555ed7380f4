#pragma once

#include "kvoBullet/world/Nodes.h"

#include <BulletDynamics/Featherstone/btMultiBody.h>
#include <BulletDynamics/Featherstone/btMultiBodyJointFeedback.h>
#include <BulletDynamics/Featherstone/btMultiBodyLinkCollider.h>

#include <memory>
#include <utility>
#include <vector>

namespace kvoBullet {

// Bodies held together by joints solved directly, as one articulation in reduced coordinates:
// each link's position is its parent's and the free coordinates of the joint between them, so
// the joint's locked axes hold exactly whatever the bodies' masses.
//
// The direct joints (JointModel.h) between dynamic nodes with positive moments form the
// articulations: each connected group becomes a tree, grown breadth first from its root in
// joint order. The root stands on a fixed base when a direct joint holds one of the group's
// nodes to the world or a static node (the first such joint in order); otherwise the first node
// of the group is a floating base. A still kinematic node (its velocities zero) holds a base
// as a static one does, for as long as it stays still. A joint that would close a loop, a
// second joint to the world, and a joint to a moving kinematic node are left to the iterative
// rows (JointRows.h). A step of an articulation's free motion is integrated in as many parts as
// that motion needs to follow its velocities (FreeMotion.h), more from then on; a step whose
// articulation needs more than the most is refused.
struct TreeLink {
    Node* node;
    int parent; // -1: the base
    Joint* joint;
    // +1 when the link is the joint's first side, -1 when it is the second.
    double sign;
};

struct Articulation {
    std::unique_ptr<btMultiBody> multiBody;
    std::vector<std::unique_ptr<btMultiBodyLinkCollider>> colliders;
    std::vector<std::unique_ptr<btMultiBodyJointFeedback>> feedback;
    // The floating base; null for a fixed base.
    Node* base = nullptr;
    // The static or still kinematic node a fixed base stands on; null for the world. The base
    // was last placed where the anchor stood then.
    Node* anchor = nullptr;
    btTransform anchoredAt = btTransform::getIdentity();
    std::vector<TreeLink> links;
    // Scratch for the kinematics.
    btAlignedObjectArray<btQuaternion> rotations;
    btAlignedObjectArray<btVector3> origins;
    std::vector<btVector3> angular;
    std::vector<btVector3> linear;
    // The links whose speeds driveAhead changed, with the speeds they had.
    std::vector<std::pair<int, double>> pushed;

    // Every node of the articulation, the floating base first.
    template <typename Visit>
    void forEachNode(Visit visit) const
    {
        if (base) {
            visit(*base);
        }
        for (const TreeLink& link : links) {
            visit(*link.node);
        }
    }
};

// The articulations the usable direct joints make of the nodes, in node order.
std::vector<std::unique_ptr<Articulation>> planArticulations(const std::vector<Node*>& nodes,
                                                             const std::vector<Joint*>& joints);

// Makes the articulation's solver objects (not yet in the world) and places it where its nodes
// stand.
void buildMultiBody(Articulation& articulation);

// Sets the articulation's base and coordinates from where its nodes stand and move (their
// pose and velocities as read from the engine): a node off its joint is put back onto it.
void placeFromNodes(Articulation& articulation);

// Sets each node's look-ahead velocity (Node::driven): its velocity as the motors of the joints
// above it drive it within the step (Articulation.cpp), from where the step starts. A link that
// a motor speeds up from rest meets in this step what the motor carries it to, which its
// velocity at the start does not reach.
void driveAhead(Articulation& articulation, double timeStep);

// The poses and velocities of the articulation's nodes from its base, its links' cached frames in
// the world (as placeLinks in SolverWorld.h leaves them after every move) and its velocities.
void readIntoNodes(Articulation& articulation);

} // namespace kvoBullet
