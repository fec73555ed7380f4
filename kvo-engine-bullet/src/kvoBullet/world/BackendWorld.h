#pragma once

#include "kvoBullet/BulletBackend.h"
#include "kvoBullet/articulations/Articulation.h"
#include "kvoBullet/collision/Broadphase.h"
#include "kvoBullet/collision/Collisions.h"
#include "kvoBullet/collision/ContactRules.h"
#include "kvoBullet/collision/PairBound.h"
#include "kvoBullet/contacts/ContactSolver.h"
#include "kvoBullet/solver/SolverWorld.h"
#include "kvoBullet/world/Bodies.h"
#include "kvoBullet/world/DataKinds.h"
#include "kvoBullet/world/Description.h"
#include "kvoBullet/world/Frames.h"
#include "kvoBullet/world/Nodes.h"
#include "kvoSDK/Simulation.h"

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kvoBullet {

// The solver's world of one simulation and what it is built from: the bodies, joints, nodes and
// articulations met in the engine, kept from step to step and built again when they change.
class BulletBackend::World {
public:
    explicit World(std::size_t maxOverlappingPairs);
    ~World();

    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const kvoSDK::Simulation* simulation() const { return m_simulation; }
    void setMaxOverlappingPairs(std::size_t pairs) { m_pairBound.setLeast(pairs); }
    void setGuardMargin(double margin) { m_world.guard().setMargin(margin); }
    std::uint64_t guardedSolves() const { return m_world.caughtSolves(); }
    void bind(const kvoSDK::Simulation& simulation)
    {
        m_simulation = &simulation;
        m_rules.space = simulation.getSpace();
        m_rules.materials = simulation.getMaterialManager();
    }

    // Syncs what changed, steps once and writes the bodies and joints back (BulletBackend.h).
    void step(kvoSDK::Simulation& simulation, double timeStep);

private:
    // Finding what changed in the engine since the last step (WorldSync.cpp).
    // Bodies first, then free geometries, terrains, merged bodies and constraints, then each
    // sub-assembly, each in add order.
    void collect(const kvoSDK::Assembly& assembly);
    void visit(kvo::RigidBody* rigidBody, kvoCollide::Geometry* geometry);
    void visit(const kvo::Constraint& constraint);
    void sync(const kvoSDK::Simulation& simulation);

    // Building the solver objects (WorldBuild.cpp).
    // Takes every solver object out of the world; the bodies keep their shapes.
    void teardown();
    // Builds every solver object anew from the bodies, merged bodies and joints met by the
    // last sync: changed bodies are built again, removed ones and removed joints forgotten.
    void rebuild();
    // The nodes: the bodies a merged body joins (through any chain of its edges) as one, every
    // other body alone; in the order of their first body.
    void buildNodes();
    // The nodes each joint holds and its attachment frames in their principal frames.
    void placeJoints();
    JointSide sideOf(Node* node, const btTransform& frame) const;
    void makeJointRows();

    // The pairs of nodes that do not collide (WorldExclusions.cpp).
    // Joined nodes do not collide; nor do nodes of one articulated system (nodes joints
    // connect) that overlap where they first stand together.
    void excludePairs();
    // The pairs of a system's nodes, one of them new to it, whose shapes overlap: kept as long
    // as both bodies live, and named in `found`.
    void findOverlaps(std::vector<Node*>& nodes, std::vector<std::string>& found);

    // Carrying the state into the solver and back (WorldState.cpp).
    void pushState(double timeStep);
    // Where a part of a divided step starts: the nodes take the solver's velocities, and the
    // contacts are found ahead as far as the bodies move from there within the part.
    void startPart(double part);
    void writeBack(double timeStep);
    // The coordinates, speeds and controller forces the step leaves in the joints, read from
    // the bodies as written back (see JointState.h).
    void writeJointStates();
    // Keeps the parts of the articulation's free motion for its joints, with a warning when they
    // pass the most it took before.
    void keepParts(const Articulation& articulation);
    // "articulation of N bodies holding" the first body's label.
    static std::string describe(const Articulation& articulation);
    // Warns once per body or articulation of those whose solve the guard caught in the step.
    void warnCaught();

    // Declared in construction order: the world uses all before it.
    CollisionConfiguration m_configuration;
    Dispatcher m_dispatcher;
    Broadphase m_broadphase;
    ContactSolver m_solver;
    SolverWorld m_world;
    std::unique_ptr<btCompoundShape> m_anchorShape;
    std::unique_ptr<btRigidBody> m_anchor;
    PairBound m_pairBound;

    const kvoSDK::Simulation* m_simulation = nullptr;
    ContactRules m_rules;
    DataKinds m_dataKinds;
    FrameCache m_frames;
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
    // The bodies and articulations warned of as caught by the guard.
    std::set<const void*> m_caughtWarned;
};

} // namespace kvoBullet
