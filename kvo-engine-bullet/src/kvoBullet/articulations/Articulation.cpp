#include "kvoBullet/articulations/Articulation.h"

#include "kvo/TargetSpeedController.h"
#include "kvoBullet/solver/SolverWorld.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>
#include <unordered_set>

namespace kvoBullet {
namespace {

bool linkable(const Node* node)
{
    return node && node->articulable();
}

bool anchorable(const Node* node)
{
    return !node || node->anchor();
}

// The frames of a tree link's joint: the link's own attachment frame and its parent's.
const btTransform& childFrame(const TreeLink& link)
{
    return link.sign > 0.0 ? link.joint->frame1 : link.joint->frame2;
}

const btTransform& parentFrame(const TreeLink& link)
{
    return link.sign > 0.0 ? link.joint->frame2 : link.joint->frame1;
}

btTransform attachmentInWorld(const Node* node, const btTransform& frame)
{
    return node ? node->pose * frame : frame;
}

btVector3 pointVelocity(const Node* node, const btVector3& point)
{
    return node ? node->velocity + node->angularVelocity.cross(point - node->pose.getOrigin())
                : btVector3(0, 0, 0);
}

btVector3 angularVelocity(const Node* node)
{
    return node ? node->angularVelocity : btVector3(0, 0, 0);
}

// The turn of `relative` about a unit axis, in (-π, π].
double twist(const btQuaternion& relative, const btVector3& axis)
{
    const double along = btVector3(relative.x(), relative.y(), relative.z()).dot(axis);
    return std::remainder(2.0 * std::atan2(along, relative.w()), 2.0 * SIMD_PI);
}

// The inertia a link's own coordinate moves against (kg, or kg m² for a turn): the link's own,
// which the bodies beyond it only add to.
double ownInertia(const btMultibodyLink& link)
{
    const btVector3 turn = link.getAxisTop(0);
    const btVector3 move = link.getAxisBottom(0);
    return link.m_mass * move.length2() + (link.m_inertiaLocal * turn).dot(turn);
}

// How much the enabled motors of a tree joint change its coordinate's speed within the step, as
// far as its link is looked ahead (in the joint's own terms, from `speed`). A motor that pushes
// at its force throughout the step (its force range keeps off zero, as a force motor's, or it
// cannot bring the coordinate to its target speed within the step) changes it by half what it
// pushes: the share of the step's path at the changed speed that a constant push covers. One
// that reaches its target within the step changes it to the target, which its link moves at over
// the step: looked ahead by its speed at the step's start alone, a finger that had come back off
// a box was not looked ahead into it, and its motor drove it into the box's face unchecked by up
// to a step at its speed (2.3 mm at 60 Hz).
double pushedChange(const Joint& joint, double speed, double inertia, double timeStep)
{
    const bool rotational = joint.model.tree == TreeJoint::Revolute;
    double change = 0.0;
    for (const JointController& c : joint.model.controllers) {
        if (c.kind != ControllerKind::Motor || c.rotational != rotational ||
            !c.controller->getEnable()) {
            continue;
        }
        const auto& motor = static_cast<const kvo::TargetSpeedController&>(*c.controller);
        if (motor.getLockedAtZeroSpeed() && motor.getSpeed() == 0.0) {
            continue;
        }
        const kvo::RangeReal range = motor.getForceRange();
        const double lower = std::min(range.lower, range.upper);
        const double upper = std::max(range.lower, range.upper);
        const double toTarget = motor.getSpeed() - speed;
        const double push = toTarget >= 0.0 ? upper : lower;
        const double pushed = push * timeStep / inertia;
        const bool stops = lower <= 0.0 && upper >= 0.0 && std::abs(pushed) >= std::abs(toTarget);
        if (stops) {
            change += toTarget;
        } else if (std::isfinite(pushed)) {
            change += 0.5 * pushed;
        }
    }
    return change;
}

} // namespace

void driveAhead(Articulation& articulation, double timeStep)
{
    btMultiBody& multiBody = *articulation.multiBody;
    const int count = static_cast<int>(articulation.links.size());
    articulation.pushed.clear();
    for (int i = 0; i < count; ++i) {
        const TreeLink& link = articulation.links[i];
        const TreeJoint tree = link.joint->model.tree;
        const double inertia = ownInertia(multiBody.getLink(i));
        if ((tree != TreeJoint::Revolute && tree != TreeJoint::Prismatic) || !(inertia > 0.0)) {
            continue;
        }
        const double speed = multiBody.getJointVel(i);
        const double change = pushedChange(*link.joint, link.sign * speed, inertia, timeStep);
        if (change != 0.0) {
            articulation.pushed.emplace_back(i, speed);
            multiBody.setJointVel(i, speed + link.sign * change);
        }
    }
    articulation.forEachNode([](Node& node) { node.driven = node.velocity; });
    if (articulation.pushed.empty()) {
        return;
    }
    articulation.angular.resize(count + 1);
    articulation.linear.resize(count + 1);
    multiBody.compTreeLinkVelocities(articulation.angular.data(), articulation.linear.data());
    for (int i = 0; i < count; ++i) {
        Node& node = *articulation.links[i].node;
        const btMatrix3x3& turn = multiBody.getLink(i).m_cachedWorldTransform.getBasis();
        node.driven = turn * articulation.linear[i + 1];
        const double bound =
            node.driven.length() + (turn * articulation.angular[i + 1]).length() * node.radius;
        node.speedBound = std::max(node.speedBound, bound);
    }
    for (const auto& [link, speed] : articulation.pushed) {
        multiBody.setJointVel(link, speed);
    }
}

std::vector<std::unique_ptr<Articulation>> planArticulations(const std::vector<Node*>& nodes,
                                                             const std::vector<Joint*>& joints)
{
    std::unordered_map<const Node*, std::vector<Joint*>> edges;
    std::vector<Joint*> anchors;
    for (Joint* joint : joints) {
        if (!joint->usable || joint->model.tree == TreeJoint::None) {
            continue;
        }
        Node* a = joint->node1;
        Node* b = joint->node2;
        if (linkable(a) && linkable(b)) {
            edges[a].push_back(joint);
            edges[b].push_back(joint);
        } else if ((linkable(a) && anchorable(b)) || (linkable(b) && anchorable(a))) {
            anchors.push_back(joint);
            edges[linkable(a) ? a : b];
        }
    }
    std::vector<std::unique_ptr<Articulation>> articulations;
    std::unordered_set<const Node*> placed;
    for (Node* start : nodes) {
        if (placed.count(start) || !edges.count(start)) {
            continue;
        }
        // The group of nodes the direct joints between dynamic nodes connect.
        std::unordered_set<const Node*> group{start};
        std::deque<Node*> pending{start};
        while (!pending.empty()) {
            Node* node = pending.front();
            pending.pop_front();
            for (Joint* joint : edges[node]) {
                Node* other = joint->node1 == node ? joint->node2 : joint->node1;
                if (group.insert(other).second) {
                    pending.push_back(other);
                }
            }
        }
        auto articulation = std::make_unique<Articulation>();
        std::unordered_map<const Node*, int> linkOf;
        const auto addLink = [&](Node* node, int parent, Joint* joint) {
            linkOf[node] = static_cast<int>(articulation->links.size());
            articulation->links.push_back({node, parent, joint, joint->node1 == node ? 1.0 : -1.0});
            placed.insert(node);
            pending.push_back(node);
        };
        const auto root = std::find_if(anchors.begin(), anchors.end(), [&group](Joint* joint) {
            return group.count(linkable(joint->node1) ? joint->node1 : joint->node2) > 0;
        });
        if (root != anchors.end()) {
            Joint* joint = *root;
            const bool first = linkable(joint->node1);
            articulation->anchor = first ? joint->node2 : joint->node1;
            addLink(first ? joint->node1 : joint->node2, -1, joint);
        } else {
            articulation->base = start;
            linkOf[start] = -1;
            placed.insert(start);
            pending.push_back(start);
        }
        while (!pending.empty()) {
            Node* node = pending.front();
            pending.pop_front();
            for (Joint* joint : edges[node]) {
                Node* other = joint->node1 == node ? joint->node2 : joint->node1;
                if (!linkOf.count(other)) {
                    addLink(other, linkOf[node], joint);
                }
            }
        }
        articulations.push_back(std::move(articulation));
    }
    return articulations;
}

void buildMultiBody(Articulation& articulation)
{
    const int count = static_cast<int>(articulation.links.size());
    Node* base = articulation.base;
    articulation.multiBody =
        base ? std::make_unique<btMultiBody>(count, base->mass, base->moments, false, false)
             : std::make_unique<btMultiBody>(count, 0.0, btVector3(0, 0, 0), true, false);
    btMultiBody& multiBody = *articulation.multiBody;
    for (int i = 0; i < count; ++i) {
        const TreeLink& link = articulation.links[i];
        const Node& node = *link.node;
        const btTransform& child = childFrame(link);
        const btTransform& parent = parentFrame(link);
        // Points in the parent's frame turned into the link's, at coordinate 0.
        const btQuaternion parentToLink = child.getRotation() * parent.getRotation().inverse();
        const btVector3 pivot = parent.getOrigin();
        const btVector3 toCentre = -child.getOrigin();
        const btVector3 axis = child.getBasis().getColumn(link.joint->model.freeAxis % 3);
        switch (link.joint->model.tree) {
        case TreeJoint::Revolute:
            multiBody.setupRevolute(i, node.mass, node.moments, link.parent, parentToLink, axis,
                                    pivot, toCentre, true);
            break;
        case TreeJoint::Prismatic:
            multiBody.setupPrismatic(i, node.mass, node.moments, link.parent, parentToLink, axis,
                                     pivot, toCentre, true);
            break;
        case TreeJoint::Spherical:
            multiBody.setupSpherical(i, node.mass, node.moments, link.parent, parentToLink, pivot,
                                     toCentre, true);
            break;
        default:
            multiBody.setupFixed(i, node.mass, node.moments, link.parent, parentToLink, pivot,
                                 toCentre);
            break;
        }
    }
    multiBody.finalizeMultiDof();
    int parts = 1;
    for (const TreeLink& link : articulation.links) {
        parts = std::max(parts, link.joint->motionParts);
    }
    multiBody.setUserIndex2(parts);
    multiBody.setHasSelfCollision(true);
    multiBody.setLinearDamping(0.0);
    multiBody.setAngularDamping(0.0);
    multiBody.setMaxCoordinateVelocity(1e30);
    multiBody.setCanSleep(false);
    multiBody.setUseGyroTerm(true);
    // The free motion is ours (SolverWorld.h); the flag keeps the library from its second pass
    // over the constraint forces after the solve, which only its semi-implicit step takes.
    multiBody.useRK4Integration(true);
    const auto collide = [&](Node& node, int link) {
        node.multiBody = &multiBody;
        node.link = link;
        node.collider = nullptr;
        if (node.shape->getNumChildShapes() == 0) {
            return;
        }
        auto& collider = articulation.colliders.emplace_back(
            std::make_unique<btMultiBodyLinkCollider>(&multiBody, link));
        collider->setCollisionShape(node.shape.get());
        collider->setCollisionFlags(collider->getCollisionFlags() |
                                    btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        collider->setActivationState(DISABLE_DEACTIVATION);
        collider->setUserPointer(&node);
        node.collider = collider.get();
        if (link < 0) {
            multiBody.setBaseCollider(collider.get());
        } else {
            multiBody.getLink(link).m_collider = collider.get();
        }
    };
    if (base) {
        collide(*base, -1);
    }
    for (int i = 0; i < count; ++i) {
        TreeLink& link = articulation.links[i];
        collide(*link.node, i);
        link.joint->multiBody = &multiBody;
        link.joint->link = i;
        link.joint->sign = link.sign;
        // A friction controller brakes by the force the joint carries. (A controller switched
        // on or off makes the articulation again.)
        const auto& controllers = link.joint->model.controllers;
        if (std::any_of(controllers.begin(), controllers.end(), [](const JointController& c) {
                return c.kind == ControllerKind::Friction && c.controller->getEnable();
            })) {
            auto& feedback =
                articulation.feedback.emplace_back(std::make_unique<btMultiBodyJointFeedback>());
            multiBody.getLink(i).m_jointFeedback = feedback.get();
        }
    }
    placeFromNodes(articulation);
}

void placeFromNodes(Articulation& articulation)
{
    btMultiBody& multiBody = *articulation.multiBody;
    if (Node* base = articulation.base) {
        multiBody.setBaseWorldTransform(base->pose);
        multiBody.setBaseVel(base->velocity);
        multiBody.setBaseOmega(base->angularVelocity);
    } else {
        articulation.anchoredAt =
            articulation.anchor ? articulation.anchor->pose : btTransform::getIdentity();
        multiBody.setBaseWorldTransform(articulation.anchoredAt);
        multiBody.setBaseVel(btVector3(0, 0, 0));
        multiBody.setBaseOmega(btVector3(0, 0, 0));
    }
    for (int i = 0; i < static_cast<int>(articulation.links.size()); ++i) {
        const TreeLink& link = articulation.links[i];
        Joint& joint = *link.joint;
        const btTransform a1 = attachmentInWorld(joint.node1, joint.frame1);
        const btTransform a2 = attachmentInWorld(joint.node2, joint.frame2);
        // The first attachment frame measured against the second.
        const btQuaternion relative = a2.getRotation().inverse() * a1.getRotation();
        const int k = joint.model.freeAxis % 3;
        btVector3 unit(0, 0, 0);
        if (k >= 0) {
            unit[k] = 1.0;
        }
        const btVector3 axis = a2.getBasis() * unit;
        switch (joint.model.tree) {
        case TreeJoint::Revolute: {
            double angle = twist(relative, unit);
            // The main axis counts its whole turns from the joint's last angle.
            if (k == kvo::Dof::MAIN && joint.state.angleKnown) {
                angle =
                    joint.state.angle + std::remainder(angle - joint.state.angle, 2.0 * SIMD_PI);
            }
            multiBody.setJointPos(i, link.sign * angle);
            multiBody.setJointVel(
                i, link.sign *
                       (angularVelocity(joint.node1) - angularVelocity(joint.node2)).dot(axis));
            break;
        }
        case TreeJoint::Prismatic: {
            const btVector3 p1 = a1.getOrigin();
            const btVector3 p2 = a2.getOrigin();
            multiBody.setJointPos(i, link.sign * (p1 - p2).dot(axis));
            multiBody.setJointVel(
                i, link.sign *
                       (pointVelocity(joint.node1, p1) - pointVelocity(joint.node2, p2)).dot(axis));
            break;
        }
        case TreeJoint::Spherical: {
            // The link's turn from coordinate 0, in the link's frame.
            const btQuaternion turn = link.sign > 0.0 ? relative : relative.inverse();
            const btQuaternion own = childFrame(link).getRotation();
            const btQuaternion q = own * turn * own.inverse();
            const double position[4] = {q.x(), q.y(), q.z(), q.w()};
            multiBody.setJointPosMultiDof(i, position);
            const Node* parent = link.sign > 0.0 ? joint.node2 : joint.node1;
            const btVector3 spin = link.node->pose.getBasis().transpose() *
                                   (link.node->angularVelocity - angularVelocity(parent));
            const double velocity[3] = {spin.x(), spin.y(), spin.z()};
            multiBody.setJointVelMultiDof(i, velocity);
            break;
        }
        default:
            break;
        }
    }
    placeLinks(multiBody, articulation.rotations, articulation.origins);
    readIntoNodes(articulation);
}

void readIntoNodes(Articulation& articulation)
{
    btMultiBody& multiBody = *articulation.multiBody;
    const std::size_t count = articulation.links.size();
    articulation.angular.resize(count + 1);
    articulation.linear.resize(count + 1);
    multiBody.compTreeLinkVelocities(articulation.angular.data(), articulation.linear.data());
    if (Node* base = articulation.base) {
        base->pose = multiBody.getBaseWorldTransform();
        base->velocity = multiBody.getBaseVel();
        base->angularVelocity = multiBody.getBaseOmega();
    }
    for (std::size_t i = 0; i < count; ++i) {
        Node& node = *articulation.links[i].node;
        node.pose = multiBody.getLink(static_cast<int>(i)).m_cachedWorldTransform;
        const btMatrix3x3& turn = node.pose.getBasis();
        node.angularVelocity = turn * articulation.angular[i + 1];
        node.velocity = turn * articulation.linear[i + 1];
    }
}

} // namespace kvoBullet
