/*
 * Decides which pairs of nodes must not collide: those a usable joint ties directly, and those of
 * one jointed system whose shapes overlap when they are first examined. excludePairs groups the
 * nodes into systems through their joints, hands each system of two or more to findOverlaps, and
 * turns the pairs it knows into exclusions. Found pairs are remembered by body in m_overlapping,
 * and examined bodies in m_inSystem, so a later call tests only pairs with a newcomer.
 */
#include "kvoBullet/world/BackendWorld.h"

#include "kvoBullet/contacts/ContactRows.h"
#include "kvoBullet/world/Groups.h"
#include "velmora/Log.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace kvoBullet {
namespace {

// Whether two collision objects' bounding boxes overlap.
bool boxesOverlap(const btCollisionObject& a, const btCollisionObject& b)
{
    btVector3 minA;
    btVector3 maxA;
    btVector3 minB;
    btVector3 maxB;
    a.getCollisionShape()->getAabb(a.getWorldTransform(), minA, maxA);
    b.getCollisionShape()->getAabb(b.getWorldTransform(), minB, maxB);
    return minA.x() <= maxB.x() && minB.x() <= maxA.x() && minA.y() <= maxB.y() &&
           minB.y() <= maxA.y() && minA.z() <= maxB.z() && minB.z() <= maxA.z();
}

// Whether two collision objects' shapes overlap where they stand: deeper than a resting
// contact, so that bodies made touching (a row of balls hung side by side, whose distance a
// rounding makes -1e-17 m) collide.
struct OverlapTest : btCollisionWorld::ContactResultCallback {
    bool overlap = false;
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        // Bullet reports each contact point separately, with a negative distance for penetration.
        // One deep point decides, and shallower ones after it do not clear the flag.
        overlap = overlap || point.getDistance() < -restingDepth;
        return 0.0;
    }
};

std::string nameOf(const Body& body)
{
    // A body made from a bare geometry has no rigid body to take the name from.
    return "'" + (body.body ? body.body->getName().str() : body.geometry->getName().str()) + "'";
}

} // namespace

void BulletBackend::World::excludePairs()
{
    Groups systemOf(m_nodes.size());
    for (const Joint* joint : m_order) {
        if (joint->usable && joint->node1 && joint->node2) {
            m_exclusions.add(joint->node1->index, joint->node2->index);
            // Joining is transitive: joints 0-1 and 1-2 put nodes 0, 1 and 2 in one system, while
            // only the pairs 0-1 and 1-2 are excluded here. The pair 0-2 is left to the overlap
            // test.
            systemOf.join(joint->node1->index, joint->node2->index);
        }
    }
    // The nodes of each system, in order.
    std::map<std::size_t, std::vector<Node*>> systems;
    for (auto& node : m_nodes) {
        systems[systemOf.of(node->index)].push_back(node.get());
    }
    std::vector<std::string> found;
    for (auto& [rootIndex, nodes] : systems) {
        // A node alone has no pair to test. Its body is not marked as examined either, so it
        // counts as new if a joint ties it to others later.
        if (nodes.size() > 1) {
            findOverlaps(nodes, found);
        }
    }
    if (!found.empty()) {
        std::string list;
        for (const std::string& pair : found) {
            list += (list.empty() ? "" : ", ") + pair;
        }
        VELMORA_LOG_INFO("Bodies of one articulated system that overlap where they start do "
                         "not collide with each other: {}",
                         list);
    }
    // Includes the pairs of earlier calls, which are kept by body and translated to node indices
    // here. at() requires that each remembered body still has a node.
    for (const auto& [first, second] : m_overlapping) {
        m_exclusions.add(m_nodeOfBody.at(first)->index, m_nodeOfBody.at(second)->index);
    }
}

// Sweeps along x: with the nodes sorted by the low edge of their boxes, each is compared only with
// those that start before it ends. The colliders must already stand at their starting poses.
void BulletBackend::World::findOverlaps(std::vector<Node*>& nodes, std::vector<std::string>& found)
{
    std::vector<Node*> placed;
    for (Node* node : nodes) {
        if (node->collider) {
            placed.push_back(node);
        }
    }
    const auto minX = [](const Node* node) {
        btVector3 low;
        btVector3 high;
        node->collider->getCollisionShape()->getAabb(node->collider->getWorldTransform(), low,
                                                     high);
        return low.x();
    };
    std::vector<std::pair<double, Node*>> sorted;
    for (Node* node : placed) {
        sorted.emplace_back(minX(node), node);
    }
    // Equal low edges fall back to the index, so the order of the names in the log is settled.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.first < b.first || (a.first == b.first && a.second->index < b.second->index);
    });
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        Node& a = *sorted[i].second;
        btVector3 lowA;
        btVector3 highA;
        a.collider->getCollisionShape()->getAabb(a.collider->getWorldTransform(), lowA, highA);
        // If a spans x from 0 to 1 and the next boxes start at 0.5, 1.0 and 1.2, the first two are
        // tested and the third ends the loop, since those after it start no earlier.
        for (std::size_t j = i + 1; j < sorted.size() && sorted[j].first <= highA.x(); ++j) {
            Node& b = *sorted[j].second;
            const Body* bodyA = a.members.front();
            const Body* bodyB = b.members.front();
            // Two bodies examined before are not tested again: an overlap they moved into later
            // must not switch off their collisions.
            const bool fresh = !m_inSystem.count(bodyA) || !m_inSystem.count(bodyB);
            if (!fresh || m_exclusions.excluded(a.index, b.index) ||
                !boxesOverlap(*a.collider, *b.collider)) {
                continue;
            }
            OverlapTest test;
            m_world.contactPairTest(a.collider, b.collider, test);
            if (test.overlap) {
                // The lower pointer goes first, so a pair has one form whichever node the sweep
                // met first.
                m_overlapping.emplace(std::min(bodyA, bodyB), std::max(bodyA, bodyB));
                found.push_back(nameOf(*bodyA) + " and " + nameOf(*bodyB));
            }
        }
    }
    // Marked only after the sweep, so that pairs of two new bodies count as fresh while it runs.
    // Nodes without a collider are marked too.
    for (const Node* node : nodes) {
        m_inSystem.insert(node->members.front());
    }
}

} // namespace kvoBullet
