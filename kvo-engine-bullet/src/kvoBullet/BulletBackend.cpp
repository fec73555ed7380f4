#include "kvoBullet/BulletBackend.h"

#include "Articulation.h"
#include "Bodies.h"
#include "Collisions.h"
#include "ContactRules.h"
#include "ContactSolver.h"
#include "Convert.h"
#include "DataKinds.h"
#include "Description.h"
#include "Frames.h"
#include "Groups.h"
#include "JointModel.h"
#include "JointRows.h"
#include "JointState.h"
#include "Nodes.h"
#include "PairBound.h"
#include "SolverWorld.h"
#include "kvoSDK/Simulation.h"
#include "velmora/Log.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kvoBullet {
namespace {

// The most parts an articulation's free motion is integrated in before its joints are iterated.
constexpr int maxParts = 64;

// The solver's passes over the joint rows within each of its iterations over the contacts.
// Articulations need none (their joints hold exactly); the rows of iterative joints between
// bodies of very different masses converge slowly, along the light body's lever arm.
constexpr int jointPasses = 10;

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

// Whether two collision objects' shapes overlap where they stand.
struct OverlapTest : btCollisionWorld::ContactResultCallback {
    bool overlap = false;
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        overlap = overlap || point.getDistance() < 0.0;
        return 0.0;
    }
};

std::string nameOf(const Body& body)
{
    return "'" + (body.body ? body.body->getName().str() : body.geometry->getName().str()) + "'";
}

} // namespace

class BulletBackend::World {
public:
    explicit World(std::size_t maxOverlappingPairs)
        : m_dispatcher(&m_configuration)
        , m_world(&m_dispatcher, &m_broadphase, &m_solver, &m_configuration)
        , m_pairBound(maxOverlappingPairs)
    {
        installContactHooks();
        m_world.setGravity(btVector3(0, 0, 0));
        m_world.getSolverInfo().m_numNonContactInnerIterations = jointPasses;
        // Each contact starts from the impulses of its last step in full: a body at rest on
        // others is held by the same impulses step after step, and neither creeps nor reports
        // a speed.
        m_world.getSolverInfo().m_warmstartingFactor = 1.0;
        m_dispatcher.setExclusions(&m_exclusions);
        // A static body of the world, colliding with nothing: the solver's fixed body, which the
        // joints to the world act against, exists in every step.
        m_anchorShape = std::make_unique<btCompoundShape>(false);
        m_anchor = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(0.0, nullptr, m_anchorShape.get()));
        m_world.addRigidBody(m_anchor.get(), btBroadphaseProxy::StaticFilter, 0);
        m_pairBound.setCache(m_world.getPairCache());
        m_world.getPairCache()->setOverlapFilterCallback(&m_pairBound);
    }

    ~World()
    {
        teardown();
        m_world.removeRigidBody(m_anchor.get());
    }

    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const kvoSDK::Simulation* simulation() const { return m_simulation; }
    void setMaxOverlappingPairs(std::size_t pairs) { m_pairBound.setLimit(pairs); }
    // The pairs of bodies whose boxes overlap now, counted without being held.
    std::size_t overlappingPairs() { return countOverlappingPairs(m_broadphase); }
    void bind(const kvoSDK::Simulation& simulation)
    {
        m_simulation = &simulation;
        m_rules.space = simulation.getSpace();
        m_rules.materials = simulation.getMaterialManager();
    }

    void step(kvoSDK::Simulation& simulation, double timeStep)
    {
        m_pairBound.takeRefusal();
        m_frames.clear();
        sync(simulation);
        // A kinematic node that starts or stops moving changes what stands on it.
        for (const auto& node : m_nodes) {
            m_dirty = m_dirty || (node->driver && node->still != node->driverStill());
        }
        if (m_dirty) {
            rebuild();
        }
        // Bodies new to the world were paired as they came: all of them in it, the count holds.
        if (m_pairBound.takeRefusal()) {
            throw PairBound::Exceeded();
        }
        const btVector3 gravity = toBullet(simulation.getUniformGravity());
        if (gravity != m_world.getGravity()) {
            m_world.setGravity(gravity);
        }
        pushState(timeStep);
        m_dispatcher.setTimeStep(timeStep);
        m_dispatcher.lookAhead();
        m_pairBound.setRaising(true);
        m_world.stepSimulation(timeStep, 0, timeStep);
        m_pairBound.setRaising(false);
        writeBack(timeStep);
        writeJointStates();
    }

private:
    // Bodies first, then free geometries, terrains, merged bodies and constraints, then each
    // sub-assembly, each in add order.
    void collect(const kvoSDK::Assembly& assembly)
    {
        m_dataKinds.noteAssembly(assembly);
        for (const auto& body : assembly.getRigidBodies()) {
            describeBody(m_scratch, *body);
            visit(body.get(), nullptr);
        }
        for (const auto& geometry : assembly.getGeometries()) {
            describeGeometry(m_scratch, *geometry);
            visit(nullptr, geometry.get());
        }
        // A terrain collides as its height field, fixed where its geometry is.
        for (const auto& terrain : assembly.getTerrains()) {
            describeGeometry(m_scratch, *terrain->getGeometry());
            visit(nullptr, terrain->getGeometry());
        }
        for (const auto& merged : assembly.getMergedBodies()) {
            for (const auto& edge : merged->getEdgeInteractions()) {
                m_merged.emplace_back(edge->getRigidBody1(), edge->getRigidBody2());
            }
        }
        for (const auto& constraint : assembly.getConstraints()) {
            visit(*constraint);
        }
        for (const auto& sub : assembly.getAssemblies()) {
            collect(*sub);
        }
    }

    void visit(kvo::RigidBody* rigidBody, kvoCollide::Geometry* geometry)
    {
        const void* key = rigidBody ? static_cast<const void*>(rigidBody) : geometry;
        auto [it, added] = m_byKey.try_emplace(key, nullptr);
        if (added) {
            m_bodies.push_back(std::make_unique<Body>());
            it->second = m_bodies.back().get();
            it->second->body = rigidBody;
            it->second->geometry = geometry;
        }
        Body& body = *it->second;
        body.seen = true;
        if (added || body.description != m_scratch) {
            body.description.swap(m_scratch);
            body.diverged = false;
            body.rebuild = true;
        }
        m_dirty = m_dirty || body.rebuild;
    }

    void visit(const kvo::Constraint& constraint)
    {
        auto [it, added] = m_jointsByConstraint.try_emplace(&constraint, nullptr);
        if (added) {
            m_joints.push_back(std::make_unique<Joint>());
            it->second = m_joints.back().get();
            it->second->constraint = const_cast<kvo::Constraint*>(&constraint);
            it->second->parts = partsOf(constraint);
        }
        Joint& joint = *it->second;
        joint.seen = true;
        m_order.push_back(&joint);
        describeJoint(m_scratch, constraint, joint.parts);
        if (added || joint.description != m_scratch) {
            joint.description.swap(m_scratch);
            m_remodel.push_back(&joint);
            m_dirty = true;
        }
    }

    void sync(const kvoSDK::Simulation& simulation)
    {
        for (auto& body : m_bodies) {
            body->seen = false;
        }
        for (auto& joint : m_joints) {
            joint->seen = false;
        }
        m_order.clear();
        m_previousMerged.swap(m_merged);
        m_merged.clear();
        for (const auto& assembly : simulation.getAssemblies()) {
            collect(*assembly);
        }
        m_dataKinds.noteMaterials(*simulation.getMaterialManager());
        m_dirty = m_dirty || m_merged != m_previousMerged ||
                  std::any_of(m_bodies.begin(), m_bodies.end(),
                              [](const auto& body) { return !body->seen; }) ||
                  m_order.size() != m_joints.size();
    }

    // Takes every solver object out of the world; the bodies keep their shapes.
    void teardown()
    {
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
        m_articulations.clear();
        for (auto& node : m_nodes) {
            if (node->rigid) {
                m_world.removeRigidBody(node->rigid.get());
            }
        }
        m_nodes.clear();
        m_exclusions.clear();
    }

    // Builds every solver object anew from the bodies, merged bodies and joints met by the
    // last sync: changed bodies are built again, removed ones and removed joints forgotten.
    void rebuild()
    {
        teardown();
        std::erase_if(m_bodies, [this](std::unique_ptr<Body>& body) {
            if (body->seen) {
                return false;
            }
            m_byKey.erase(body->body ? static_cast<const void*>(body->body.get())
                                     : body->geometry.get());
            return true;
        });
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
            if (!node->multiBody && node->placed) {
                makeRigid(*node);
                m_world.addRigidBody(node->rigid.get());
            }
        }
        makeJointRows();
        excludePairs();
        m_dirty = false;
    }

    // The nodes: the bodies a merged body joins (through any chain of its edges) as one, every
    // other body alone; in the order of their first body.
    void buildNodes()
    {
        std::unordered_map<const kvo::RigidBody*, std::size_t> indexOf;
        for (std::size_t i = 0; i < m_bodies.size(); ++i) {
            if (m_bodies[i]->body) {
                indexOf[m_bodies[i]->body.get()] = i;
            }
        }
        Groups groups(m_bodies.size());
        for (const auto& [first, second] : m_merged) {
            const auto a = indexOf.find(first);
            const auto b = indexOf.find(second);
            if (a != indexOf.end() && b != indexOf.end()) {
                groups.join(a->second, b->second);
            }
        }
        std::vector<Node*> nodeOf(m_bodies.size(), nullptr);
        m_nodeOfBody.clear();
        for (std::size_t i = 0; i < m_bodies.size(); ++i) {
            const std::size_t r = groups.of(i);
            if (!nodeOf[r]) {
                m_nodes.push_back(std::make_unique<Node>());
                nodeOf[r] = m_nodes.back().get();
                nodeOf[r]->index = static_cast<int>(m_nodes.size() - 1);
            }
            nodeOf[r]->members.push_back(m_bodies[i].get());
            m_nodeOfBody[m_bodies[i].get()] = nodeOf[r];
        }
        for (auto& node : m_nodes) {
            buildNode(*node, m_frames);
        }
    }

    // The nodes each joint holds and its attachment frames in their principal frames.
    void placeJoints()
    {
        for (Joint* joint : m_order) {
            const kvo::AttachmentPair& pair = *joint->constraint->getAttachmentPair();
            bool placed = joint->constraint->getEnable();
            const auto side = [&](std::size_t index, btTransform& frame) -> Node* {
                const kvo::Attachment& attachment = *pair.getAttachment(index);
                const kvo::RigidBody* rigidBody = attachment.getRigidBody();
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
                const auto member =
                    std::find(node->members.begin(), node->members.end(), it->second) -
                    node->members.begin();
                frame =
                    node->inPrincipal[member] * toBullet(attachment.getFrame()->getLocalMatrix());
                return node;
            };
            joint->node1 = side(0, joint->frame1);
            joint->node2 = side(1, joint->frame2);
            joint->usable = placed && joint->node1 != joint->node2;
        }
    }

    JointSide sideOf(Node* node, const btTransform& frame) const
    {
        JointSide side;
        side.frame = frame;
        if (node) {
            side.multiBody = node->multiBody;
            side.link = node->link;
            side.rigid = node->rigid.get();
            side.pose = &node->pose;
            side.velocity = &node->velocity;
            side.angularVelocity = &node->angularVelocity;
        }
        return side;
    }

    void makeJointRows()
    {
        for (Joint* joint : m_order) {
            if (!joint->usable) {
                continue;
            }
            const auto& controllers = joint->model.controllers;
            bool acts = true;
            if (joint->multiBody) {
                joint->rows = std::make_unique<JointRows>(joint->model, *joint->multiBody,
                                                          joint->link, joint->sign, joint->state);
                acts =
                    std::any_of(controllers.begin(), controllers.end(),
                                [](const JointController& c) { return c.controller->getEnable(); });
            } else {
                joint->rows =
                    std::make_unique<JointRows>(joint->model, sideOf(joint->node1, joint->frame1),
                                                sideOf(joint->node2, joint->frame2), joint->state);
            }
            if (acts) {
                m_world.addMultiBodyConstraint(joint->rows.get());
                joint->rowsInWorld = true;
            }
        }
    }

    // Joined nodes do not collide; nor do nodes of one articulated system (nodes joints
    // connect) that overlap where they first stand together.
    void excludePairs()
    {
        Groups systemOf(m_nodes.size());
        for (const Joint* joint : m_order) {
            if (joint->usable && joint->node1 && joint->node2) {
                m_exclusions.add(joint->node1->index, joint->node2->index);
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
        for (const auto& [first, second] : m_overlapping) {
            m_exclusions.add(m_nodeOfBody.at(first)->index, m_nodeOfBody.at(second)->index);
        }
    }

    // The pairs of a system's nodes, one of them new to it, whose shapes overlap: kept as long
    // as both bodies live, and named in `found`.
    void findOverlaps(std::vector<Node*>& nodes, std::vector<std::string>& found)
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
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            return a.first < b.first || (a.first == b.first && a.second->index < b.second->index);
        });
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            Node& a = *sorted[i].second;
            btVector3 lowA;
            btVector3 highA;
            a.collider->getCollisionShape()->getAabb(a.collider->getWorldTransform(), lowA, highA);
            for (std::size_t j = i + 1; j < sorted.size() && sorted[j].first <= highA.x(); ++j) {
                Node& b = *sorted[j].second;
                const Body* bodyA = a.members.front();
                const Body* bodyB = b.members.front();
                const bool fresh = !m_inSystem.count(bodyA) || !m_inSystem.count(bodyB);
                if (!fresh || m_exclusions.excluded(a.index, b.index) ||
                    !boxesOverlap(*a.collider, *b.collider)) {
                    continue;
                }
                OverlapTest test;
                m_world.contactPairTest(a.collider, b.collider, test);
                if (test.overlap) {
                    m_overlapping.emplace(std::min(bodyA, bodyB), std::max(bodyA, bodyB));
                    found.push_back(nameOf(*bodyA) + " and " + nameOf(*bodyB));
                }
            }
        }
        for (const Node* node : nodes) {
            m_inSystem.insert(node->members.front());
        }
    }

    void pushState(double timeStep)
    {
        for (auto& node : m_nodes) {
            btRigidBody* rigid = node->rigid.get();
            if (!node->placed) {
                continue;
            }
            if (node->control == kvo::RigidBody::STATIC) {
                readEngineState(*node, m_frames, timeStep);
                if (rigid) {
                    rigid->setWorldTransform(node->pose);
                    rigid->setInterpolationWorldTransform(node->pose);
                }
            } else if (node->control == kvo::RigidBody::KINEMATICS) {
                btTransform next;
                readEngineState(*node, m_frames, timeStep, &next);
                if (rigid) {
                    // The solver reads a kinematic body's velocities from where it moves in the
                    // step.
                    rigid->setInterpolationWorldTransform(node->pose);
                    rigid->setWorldTransform(next);
                }
            } else if (rigid && node->engineChanged(m_frames)) {
                readEngineState(*node, m_frames, timeStep);
                rigid->setWorldTransform(node->pose);
                rigid->setInterpolationWorldTransform(node->pose);
                rigid->setLinearVelocity(node->velocity);
                rigid->setAngularVelocity(node->angularVelocity);
            }
        }
        for (auto& articulation : m_articulations) {
            bool changed = false;
            articulation->forEachNode([this, &changed](const Node& node) {
                changed = changed || node.engineChanged(m_frames);
            });
            if (changed) {
                articulation->forEachNode(
                    [this, timeStep](Node& node) { readEngineState(node, m_frames, timeStep); });
                placeFromNodes(*articulation);
            } else if (articulation->anchor) {
                articulation->multiBody->setBaseWorldTransform(articulation->anchor->pose);
            }
        }
    }

    void writeBack(double timeStep)
    {
        for (Joint* joint : m_order) {
            if (joint->rows && joint->multiBody && joint->rows->clampToRigidRanges()) {
                m_clamped.insert(joint->multiBody);
            }
        }
        for (auto& node : m_nodes) {
            node->heldBack = false;
        }
        for (auto& articulation : m_articulations) {
            btMultiBody& body = *articulation->multiBody;
            const int parts = std::max(1, body.getUserIndex2());
            if (ranAway(*articulation, timeStep / parts)) {
                holdBack(*articulation, parts);
                continue;
            }
            if (m_clamped.count(&body)) {
                body.forwardKinematics(articulation->rotations, articulation->origins);
                body.updateCollisionObjectWorldTransforms(articulation->rotations,
                                                          articulation->origins);
            }
            readIntoNodes(*articulation);
        }
        m_clamped.clear();
        for (auto& node : m_nodes) {
            if (node->control == kvo::RigidBody::STATIC || (!node->rigid && !node->multiBody) ||
                node->heldBack) {
                continue;
            }
            if (btRigidBody* rigid = node->rigid.get()) {
                node->pose = rigid->getWorldTransform();
                if (node->dynamic()) {
                    node->velocity = rigid->getLinearVelocity();
                    node->angularVelocity = rigid->getAngularVelocity();
                }
            }
            if (!writeEngineState(*node, m_frames, timeStep)) {
                for (Body* member : node->members) {
                    member->diverged = true;
                    member->rebuild = true;
                }
                m_dirty = true;
            }
        }
        for (Joint* joint : m_order) {
            if (!joint->rows || (joint->node1 && joint->node1->heldBack) ||
                (joint->node2 && joint->node2->heldBack)) {
                continue;
            }
            joint->rows->update(timeStep);
            if (joint->multiBody) {
                if (const btMultiBodyJointFeedback* feedback =
                        joint->multiBody->getLink(joint->link).m_jointFeedback) {
                    joint->state.jointForce = feedback->m_reactionForces.getLinear().length();
                }
            }
        }
    }

    // The coordinates, speeds and controller forces the step leaves in the joints, read from
    // the bodies as written back (see JointState.h).
    void writeJointStates()
    {
        static const std::vector<double> none;
        for (Joint* joint : m_order) {
            const bool held = joint->usable && joint->rows;
            // An articulation measures the one coordinate of a revolute or prismatic joint
            // about or along its main axis; the frames measure the others.
            const JointModel& model = joint->model;
            const bool oneCoordinate =
                (model.tree == TreeJoint::Revolute || model.tree == TreeJoint::Prismatic) &&
                model.freeAxis % 3 == kvo::Dof::MAIN;
            JointState& state = joint->state;
            state.measured = state.measured && held && (!joint->multiBody || oneCoordinate);
            writeJointState(*joint->constraint, model.controllers,
                            held ? state.controllerForces : none, state);
        }
    }

    // An articulation that ran away: nothing of its step is written back, and it steps in twice
    // as many parts from here on, or, past the most, its joints are iterated from the next step.
    void holdBack(Articulation& articulation, int parts)
    {
        std::string first;
        articulation.forEachNode([&first](Node& node) {
            node.heldBack = true;
            if (first.empty()) {
                first = node.members.front()->label();
            }
        });
        const std::size_t count = articulation.links.size() + (articulation.base ? 1 : 0);
        if (parts < maxParts) {
            for (const TreeLink& link : articulation.links) {
                link.joint->motionParts = 2 * parts;
            }
            articulation.multiBody->setUserIndex2(2 * parts);
            placeFromNodes(articulation);
            VELMORA_LOG_WARN("The articulation of {} bodies holding {} turned more than half a "
                             "turn in a step of its free motion: that motion is stepped in {} "
                             "parts from here on",
                             count, first, 2 * parts);
            return;
        }
        for (const TreeLink& link : articulation.links) {
            link.joint->takenApart = true;
        }
        VELMORA_LOG_WARN("The articulation of {} bodies holding {} turned more than half a turn "
                         "in a {}th of a step: its joints are solved iteratively from here on",
                         count, first, parts);
        m_dirty = true;
    }

    // Declared in construction order: the world uses all before it.
    btDefaultCollisionConfiguration m_configuration;
    Dispatcher m_dispatcher;
    btDbvtBroadphase m_broadphase;
    ContactSolver m_solver;
    SolverWorld m_world;
    std::unique_ptr<btCompoundShape> m_anchorShape;
    std::unique_ptr<btRigidBody> m_anchor;
    PairBound m_pairBound;

    const kvoSDK::Simulation* m_simulation = nullptr;
    ContactRules m_rules;
    DataKinds m_dataKinds;
    FrameCache m_frames;
    Description m_scratch;
    // Something changed since the solver objects were built.
    bool m_dirty = true;
    // In the order first met; the map finds them by body or free geometry.
    std::vector<std::unique_ptr<Body>> m_bodies;
    std::unordered_map<const void*, Body*> m_byKey;
    // The edges of the merged bodies met by the last sync and the one before.
    std::vector<std::pair<const kvo::RigidBody*, const kvo::RigidBody*>> m_merged;
    std::vector<std::pair<const kvo::RigidBody*, const kvo::RigidBody*>> m_previousMerged;
    // Joints in the order first met, found by constraint; those the last sync met in assembly
    // order; those whose description changed.
    std::vector<std::unique_ptr<Joint>> m_joints;
    std::unordered_map<const kvo::Constraint*, Joint*> m_jointsByConstraint;
    std::vector<Joint*> m_order;
    std::vector<Joint*> m_remodel;
    // Built from the above.
    std::vector<std::unique_ptr<Node>> m_nodes;
    std::unordered_map<const Body*, Node*> m_nodeOfBody;
    std::vector<std::unique_ptr<Articulation>> m_articulations;
    PairExclusions m_exclusions;
    // The articulations whose coordinates were put back within their ranges after a step.
    std::set<const btMultiBody*> m_clamped;
    // Bodies that have been in an articulated system, and the pairs of them found overlapping
    // where they started; the bodies alive.
    std::set<const Body*> m_inSystem;
    std::set<std::pair<const Body*, const Body*>> m_overlapping;
    std::set<const Body*> m_live;
};

BulletBackend::BulletBackend()
{
    installFailingAllocator();
}

BulletBackend::~BulletBackend() = default;

void BulletBackend::setMaxOverlappingPairs(std::size_t pairs)
{
    m_maxOverlappingPairs = pairs;
    if (m_world) {
        m_world->setMaxOverlappingPairs(pairs);
    }
}

void BulletBackend::step(kvoSDK::Simulation& simulation, double timeStep)
{
    try {
        if (!m_world || m_world->simulation() != &simulation) {
            m_world = std::make_unique<World>(m_maxOverlappingPairs);
            m_world->bind(simulation);
        }
        m_world->step(simulation, timeStep);
    } catch (const PairBound::Exceeded&) {
        // Raised from inside the broad phase, before anything moved: the bodies were not
        // written back, and the solver's world is let go of.
        const std::size_t pairs = m_world->overlappingPairs();
        m_world.reset();
        throw kvoSDK::StepError("the step is refused: the bodies' boxes overlap in " +
                                std::to_string(pairs) + " pairs, more than the " +
                                std::to_string(m_maxOverlappingPairs) + " a step takes");
    } catch (const std::bad_alloc&) {
        m_world.reset();
        throw kvoSDK::StepError("the step is refused: the heap is spent");
    }
}

} // namespace kvoBullet
