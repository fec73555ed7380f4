/*
 * Carries state between the engine's objects and the solver's around a step. pushState loads what
 * the engine set or changed, startPart refreshes the nodes' velocities for the dispatcher, and
 * writeBack brings the solver's result through the nodes to the engine, flagging bodies whose
 * state could not be written. writeJointStates then reports the joints from the state that
 * writeBack has updated. The nodes stand between both sides, so each method must refresh them
 * before anything reads them.
 */
#include "kvoBullet/world/BackendWorld.h"

#include "kvoBullet/articulations/JointRows.h"
#include "kvoBullet/articulations/JointState.h"
#include "velmora/Log.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kvoBullet {
void BulletBackend::World::pushState(double timeStep)
{
    for (auto& node : m_nodes) {
        btRigidBody* rigid = node->rigid.get();
        if (!node->placed) {
            continue;
        }
        if (node->control == kvo::RigidBody::STATIC) {
            // Both transforms get the same pose, so a static body that the engine has moved jumps
            // there without appearing to have a velocity.
            readEngineState(*node, m_frames, timeStep);
            if (rigid) {
                rigid->setWorldTransform(node->pose);
                rigid->setInterpolationWorldTransform(node->pose);
            }
        } else if (node->control == kvo::RigidBody::KINEMATICS) {
            // The node keeps the pose at the start of the step, and next receives the one at its
            // end.
            btTransform next;
            readEngineState(*node, m_frames, timeStep, &next);
            if (rigid) {
                // The solver reads a kinematic body's velocities from where it moves in the
                // step.
                rigid->setInterpolationWorldTransform(node->pose);
                // For example, a body taken from x = 0 to x = 0.1 m in a step of 0.02 s reads as
                // moving at 5 m/s.
                rigid->setWorldTransform(next);
            }
        } else if (rigid && node->engineChanged(m_frames)) {
            // Reached only if the engine changed the body since the frames were last recorded.
            // Otherwise the solver's own pose and velocities carry on untouched.
            readEngineState(*node, m_frames, timeStep);
            rigid->setWorldTransform(node->pose);
            rigid->setInterpolationWorldTransform(node->pose);
            rigid->setLinearVelocity(node->velocity);
            rigid->setAngularVelocity(node->angularVelocity);
        }
    }
    // Comes after the loop over the nodes, because the anchor's pose compared below is refreshed
    // there.
    for (auto& articulation : m_articulations) {
        bool changed = false;
        articulation->forEachNode([this, &changed](const Node& node) {
            changed = changed || node.engineChanged(m_frames);
        });
        if (changed) {
            // One changed link is enough to read them all, so that placeFromNodes works from a
            // complete set of current nodes.
            articulation->forEachNode(
                [this, timeStep](Node& node) { readEngineState(node, m_frames, timeStep); });
            placeFromNodes(*articulation);
        } else if (articulation->anchor &&
                   !(articulation->anchoredAt == articulation->anchor->pose)) {
            // The links' frames follow the base they stand on (SolverWorld.h).
            articulation->anchoredAt = articulation->anchor->pose;
            // The joint coordinates stay as they are: only the base moves, and the links' world
            // frames are computed again from it.
            articulation->multiBody->setBaseWorldTransform(articulation->anchoredAt);
            articulation->multiBody->forwardKinematics(articulation->rotations,
                                                       articulation->origins);
        }
        driveAhead(*articulation, timeStep);
    }
}

// The nodes must hold the velocities at the start of this part before the dispatcher is told of
// it, so both kinds of bodies, articulated and free, are read first.
void BulletBackend::World::startPart(double part)
{
    for (auto& articulation : m_articulations) {
        readIntoNodes(*articulation);
    }
    for (auto& node : m_nodes) {
        if (node->rigid && node->dynamic()) {
            node->velocity = node->rigid->getLinearVelocity();
            node->angularVelocity = node->rigid->getAngularVelocity();
        }
    }
    m_dispatcher.setStep(part, m_world.getGravity(), m_world.getCollisionObjectArray());
}

// The order matters: joint coordinates are clamped first, then the links are placed again, then
// the nodes are read, and only then is the engine written. Reading the nodes earlier would hand
// the engine poses from before the clamping.
void BulletBackend::World::writeBack(double timeStep)
{
    std::vector<JointRows::Stop> stops;
    for (Joint* joint : m_order) {
        if (joint->rows && joint->multiBody && joint->rows->clampToRigidRanges(stops)) {
            m_clamped.insert(joint->multiBody);
        }
    }
    // The stops of all joints are gathered before they are applied together.
    JointRows::stopRigidCoordinates(stops);
    for (auto& articulation : m_articulations) {
        btMultiBody& body = *articulation->multiBody;
        keepParts(*articulation);
        // Clamping changes coordinates but leaves the links' frames stale. The set is keyed by
        // multibody, so several clamped joints of one articulation cause a single placing.
        if (m_clamped.count(&body)) {
            placeLinks(body, articulation->rotations, articulation->origins);
        }
        readIntoNodes(*articulation);
    }
    m_clamped.clear();
    for (auto& node : m_nodes) {
        // A static body's pose comes from the engine and is not written back, and a node without a
        // solver body has no result.
        if (node->control == kvo::RigidBody::STATIC || (!node->rigid && !node->multiBody)) {
            continue;
        }
        if (btRigidBody* rigid = node->rigid.get()) {
            // For a kinematic body this moves the node on to the end pose that pushState gave the
            // solver. Articulated nodes already have theirs from readIntoNodes.
            node->pose = rigid->getWorldTransform();
            if (node->dynamic()) {
                node->velocity = rigid->getLinearVelocity();
                node->angularVelocity = rigid->getAngularVelocity();
            }
        }
        // A failed write marks every member of the node for rebuilding, and the remaining nodes
        // are still written. The diverged flag stays until visit finds a changed description.
        if (!writeEngineState(*node, m_frames, timeStep)) {
            for (Body* member : node->members) {
                member->diverged = true;
                member->rebuild = true;
            }
            m_dirty = true;
        }
    }
    for (Joint* joint : m_order) {
        if (!joint->rows) {
            continue;
        }
        joint->rows->update(m_world.lastPart());
        if (joint->multiBody) {
            // Null for a link that was given no feedback object. The length keeps only the size of
            // the reaction force, without its direction or torque.
            if (const btMultiBodyJointFeedback* feedback =
                    joint->multiBody->getLink(joint->link).m_jointFeedback) {
                joint->state.jointForce = feedback->m_reactionForces.getLinear().length();
            }
        }
    }
}

void BulletBackend::World::writeJointStates()
{
    // Stands in for the controllers' forces of a joint that is not held; being static, it can be
    // bound by reference without a copy.
    static const std::vector<double> none;
    for (Joint* joint : m_order) {
        const bool held = joint->usable && joint->rows;
        // An articulation measures the one coordinate of a revolute or prismatic joint
        // about or along its main axis; the frames measure the others.
        const JointModel& model = joint->model;
        // The remainder gives axes k and k + 3 the same direction (1 and 4 both give 1), so one
        // test serves sliding and turning joints.
        const bool oneCoordinate =
            (model.tree == TreeJoint::Revolute || model.tree == TreeJoint::Prismatic) &&
            model.freeAxis % 3 == kvo::Dof::MAIN;
        JointState& state = joint->state;
        // Can only withdraw the flag: a joint that was not measured before stays so.
        state.measured = state.measured && held && (!joint->multiBody || oneCoordinate);
        if (joint->oneDof) {
            writeJointState(*joint->oneDof, joint->parts.builtIn, model.controllers,
                            held ? state.controllerForces : none, state);
        }
    }
}

// The base counts as a body if there is one: a base with three links gives "articulation of 4
// bodies", named after the first node with a label that is not empty.
std::string BulletBackend::World::describe(const Articulation& articulation)
{
    std::string first;
    articulation.forEachNode([&first](const Node& node) {
        if (first.empty()) {
            first = node.members.front()->label();
        }
    });
    const std::size_t count = articulation.links.size() + (articulation.base ? 1 : 0);
    return "articulation of " + std::to_string(count) + " bodies holding " + first;
}

void BulletBackend::World::keepParts(const Articulation& articulation)
{
    const int parts = articulation.multiBody->getUserIndex2();
    // Starts at 1, so motion stepped whole gives no warning. With records of 1, a step in 4 parts
    // warns and raises them to 4; a later one in 3 is silent, and one in 6 warns again.
    int most = 1;
    for (const TreeLink& link : articulation.links) {
        most = std::max(most, link.joint->mostParts);
        link.joint->motionParts = parts;
        link.joint->mostParts = std::max(link.joint->mostParts, parts);
    }
    if (parts > most) {
        VELMORA_LOG_WARN("The {} moved faster than a step of its free motion can follow: that "
                         "motion is stepped in {} parts while it needs them",
                         describe(articulation), parts);
    }
}

} // namespace kvoBullet
