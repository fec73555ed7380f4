/*
 * Takes the solver's world down and builds it again from the bodies and joints, which outlive a
 * rebuild, while nodes, articulations and joint rows do not. rebuild() forgets what is no longer
 * seen, refreshes the bodies marked for it, then makes nodes, places joints on them, plans
 * articulations, gives the remaining placed nodes rigid bodies, and ends with joint rows and
 * excluded pairs. Each stage uses what the earlier ones set, so their order is fixed.
 */
#include "kvoBullet/world/BackendWorld.h"

#include "kvoBullet/articulations/JointModel.h"
#include "kvoBullet/articulations/JointRows.h"
#include "kvoBullet/world/Convert.h"
#include "kvoBullet/world/Groups.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <vector>

namespace kvoBullet {

void BulletBackend::World::teardown()
{
    m_broadphase.dropPairs(&m_dispatcher);
    // Rows go first, as they refer to the multibodies and rigid bodies removed below. Only those
    // that makeJointRows() added to the world are taken out of it.
    for (auto& joint : m_joints) {
        if (joint->rowsInWorld) {
            m_world.removeMultiBodyConstraint(joint->rows.get());
        }
        joint->rowsInWorld = false;
        joint->rows.reset();
        joint->multiBody = nullptr;
        joint->link = -1;
        joint->usable = false;
    }
    for (auto& articulation : m_articulations) {
        for (auto& collider : articulation->colliders) {
            m_world.removeCollisionObject(collider.get());
        }
        m_world.removeMultiBody(articulation->multiBody.get());
    }
    // The articulations own their multibodies and colliders, so they are freed only once the world
    // has let go of them.
    m_articulations.clear();
    // The last added first: each is found at the end of the world's lists.
    for (auto node = m_nodes.rbegin(); node != m_nodes.rend(); ++node) {
        // Nodes held by an articulation, and nodes without a finite place, have no rigid body of
        // their own.
        if ((*node)->rigid) {
            m_world.removeRigidBody((*node)->rigid.get());
        }
    }
    // Joints still hold pointers to these nodes, which must not be followed until placeJoints()
    // has set them again.
    m_nodes.clear();
    m_exclusions.clear();
}

void BulletBackend::World::rebuild()
{
    // Comes before bodies are erased or rebuilt, because the nodes' compounds still refer to the
    // shapes of their leaves.
    teardown();
    std::erase_if(m_bodies, [this](std::unique_ptr<Body>& body) {
        if (body->seen) {
            return false;
        }
        // The key is the engine body's address, or the geometry's for a body without one. It is
        // read here while the body still holds it.
        m_byKey.erase(body->body ? static_cast<const void*>(body->body.get())
                                 : body->geometry.get());
        return true;
    });
    // The sets below keep plain pointers. Entries of erased bodies are dropped by address, without
    // following them, so that a new body at a reused address does not inherit them.
    std::set<const Body*> live;
    for (const auto& body : m_bodies) {
        live.insert(body.get());
    }
    std::erase_if(m_overlapping, [&live](const std::pair<const Body*, const Body*>& pair) {
        return !live.count(pair.first) || !live.count(pair.second);
    });
    std::erase_if(m_inSystem, [&live](const Body* body) { return !live.count(body); });
    std::erase_if(m_joints, [this](std::unique_ptr<Joint>& joint) {
        if (joint->seen) {
            return false;
        }
        m_jointsByConstraint.erase(joint->constraint.get());
        return true;
    });
    for (auto& body : m_bodies) {
        if (body->rebuild) {
            body->rebuild = false;
            buildBody(*body, m_rules);
        }
    }
    for (Joint* joint : m_remodel) {
        if (joint->seen) {
            joint->model = modelJoint(*joint->constraint, joint->parts);
        }
    }
    m_remodel.clear();
    buildNodes();
    placeJoints();
    std::vector<Node*> nodes;
    for (auto& node : m_nodes) {
        nodes.push_back(node.get());
    }
    m_articulations = planArticulations(nodes, m_order);
    for (auto& articulation : m_articulations) {
        buildMultiBody(*articulation);
        m_world.addMultiBody(articulation->multiBody.get());
        for (auto& collider : articulation->colliders) {
            m_world.addCollisionObject(collider.get(), btBroadphaseProxy::DefaultFilter,
                                       btBroadphaseProxy::AllFilter);
        }
    }
    for (auto& node : m_nodes) {
        // Runs after the articulations, so that a node one of them holds is not given a second
        // solver body. A node that is not placed gets none at all.
        if (!node->multiBody && node->placed) {
            makeRigid(*node);
            m_world.addRigidBody(node->rigid.get());
        }
    }
    makeJointRows();
    excludePairs();
    m_dirty = false;
}

void BulletBackend::World::buildNodes()
{
    // Bodies made of a lone geometry are not in this map, so they are never merged.
    std::unordered_map<const kvo::RigidBody*, std::size_t> indexOf;
    for (std::size_t i = 0; i < m_bodies.size(); ++i) {
        if (m_bodies[i]->body) {
            indexOf[m_bodies[i]->body.get()] = i;
        }
    }
    // Merges chain: among bodies 0 to 3, the pairs (1, 3) and (3, 2) put 1, 2 and 3 in one group
    // known by 1, which makes two nodes.
    Groups groups(m_bodies.size());
    for (const auto& [first, second] : m_merged) {
        const auto a = indexOf.find(first);
        const auto b = indexOf.find(second);
        // A pair with a body that is not held here is passed over.
        if (a != indexOf.end() && b != indexOf.end()) {
            groups.join(a->second, b->second);
        }
    }
    std::vector<Node*> nodeOf(m_bodies.size(), nullptr);
    m_nodeOfBody.clear();
    for (std::size_t i = 0; i < m_bodies.size(); ++i) {
        // The group's smallest index is met first in this ascending walk, so the first member
        // pushed is the hub, as buildNode() expects.
        const std::size_t r = groups.of(i);
        if (!nodeOf[r]) {
            m_nodes.push_back(std::make_unique<Node>());
            nodeOf[r] = m_nodes.back().get();
            nodeOf[r]->index = static_cast<int>(m_nodes.size() - 1);
        }
        nodeOf[r]->members.push_back(m_bodies[i].get());
        m_nodeOfBody[m_bodies[i].get()] = nodeOf[r];
    }
    // A pass of its own, since a node's mass and shape need its full list of members.
    for (auto& node : m_nodes) {
        buildNode(*node, m_frames);
    }
}

void BulletBackend::World::placeJoints()
{
    for (Joint* joint : m_order) {
        const kvo::AttachmentPair& pair = *joint->constraint->getAttachmentPair();
        // Shared by both sides through the lambda's capture: a disabled joint, or one side without
        // a placed node, makes the joint unusable.
        bool placed = joint->constraint->getEnable();
        const auto side = [&](std::size_t index, btTransform& frame) -> Node* {
            const kvo::Attachment& attachment = *pair.getAttachment(index);
            const kvo::RigidBody* rigidBody = attachment.getRigidBody();
            // A side without a body is attached to the world, and its frame is then in world
            // terms.
            if (!rigidBody) {
                frame = m_frames.world(attachment.getFrame());
                return nullptr;
            }
            const auto it = m_byKey.find(rigidBody);
            Node* node = it == m_byKey.end() ? nullptr : m_nodeOfBody[it->second];
            if (!node || !node->placed) {
                placed = false;
                return nullptr;
            }
            // The member's position in the list is also its index in inPrincipal, which carries
            // the attachment from the body's frame to the node's.
            const auto member = std::find(node->members.begin(), node->members.end(), it->second) -
                                node->members.begin();
            frame = node->inPrincipal[member] * toBullet(attachment.getFrame()->getLocalMatrix());
            return node;
        };
        joint->node1 = side(0, joint->frame1);
        joint->node2 = side(1, joint->frame2);
        // Equal nodes leave nothing to hold: both bodies were merged into one node, or both sides
        // are the world.
        joint->usable = placed && joint->node1 != joint->node2;
    }
}

JointSide BulletBackend::World::sideOf(Node* node, const btTransform& frame) const
{
    JointSide side;
    side.frame = frame;
    if (node) {
        side.multiBody = node->multiBody;
        side.link = node->link;
        side.rigid = node->rigid.get();
        // These point into the node, so a JointSide must not be used after teardown() frees the
        // nodes.
        side.pose = &node->pose;
        side.velocity = &node->velocity;
        side.angularVelocity = &node->angularVelocity;
    }
    return side;
}

void BulletBackend::World::makeJointRows()
{
    for (Joint* joint : m_order) {
        if (!joint->usable) {
            continue;
        }
        const auto& controllers = joint->model.controllers;
        bool acts = true;
        if (joint->multiBody) {
            joint->rows = std::make_unique<JointRows>(joint->model, *joint->multiBody, joint->link,
                                                      joint->sign, joint->state);
            // The articulation's own structure holds this joint, so its rows are needed only for
            // controllers. With none enabled, or none at all, the rows are made but stay out of
            // the world.
            acts = std::any_of(controllers.begin(), controllers.end(),
                               [](const JointController& c) { return c.controller->getEnable(); });
        } else {
            // Between separate solver bodies the rows themselves hold the joint, so they act even
            // without an enabled controller.
            joint->rows =
                std::make_unique<JointRows>(joint->model, sideOf(joint->node1, joint->frame1),
                                            sideOf(joint->node2, joint->frame2), joint->state);
        }
        if (acts) {
            m_world.addMultiBodyConstraint(joint->rows.get());
            // Tells teardown() to take these rows out of the world again.
            joint->rowsInWorld = true;
        }
    }
}

} // namespace kvoBullet
