/*
 * Finds what changed in the simulation since the last call. sync clears the seen flags and the
 * lists, collect walks the assemblies, and visit finds or creates the record of each object and
 * compares its description with the stored one. The outcome is left in m_dirty, the bodies'
 * rebuild flags and m_remodel; nothing is removed or rebuilt here.
 */
#include "kvoBullet/world/BackendWorld.h"

#include <algorithm>

namespace kvoBullet {

void BulletBackend::World::collect(const kvoSDK::Assembly& assembly)
{
    m_dataKinds.noteAssembly(assembly);
    for (const auto& body : assembly.getRigidBodies()) {
        visit(body.get(), nullptr);
    }
    for (const auto& geometry : assembly.getGeometries()) {
        visit(nullptr, geometry.get());
    }
    // A terrain collides as its height field, fixed where its geometry is.
    for (const auto& terrain : assembly.getTerrains()) {
        visit(nullptr, terrain->getGeometry());
    }
    for (const auto& merged : assembly.getMergedBodies()) {
        for (const auto& edge : merged->getEdgeInteractions()) {
            // Kept in walk order, because sync compares whole lists: a mere reordering counts as a
            // change.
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

void BulletBackend::World::visit(kvo::RigidBody* rigidBody, kvoCollide::Geometry* geometry)
{
    // The address is the identity, so a geometry met twice, as under a terrain and on its own,
    // shares one record.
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
    const bool changed = rigidBody ? describeBody(body.description, *rigidBody)
                                   : describeGeometry(body.description, *geometry);
    if (added || changed) {
        // A body that diverged gets another chance only when its description changes.
        body.diverged = false;
        body.rebuild = true;
    }
    // A rebuild requested elsewhere, as by writeBack, makes the world dirty even if the
    // description is unchanged.
    m_dirty = m_dirty || body.rebuild;
}

void BulletBackend::World::visit(const kvo::Constraint& constraint)
{
    auto [it, added] = m_jointsByConstraint.try_emplace(&constraint, nullptr);
    if (added) {
        m_joints.push_back(std::make_unique<Joint>());
        it->second = m_joints.back().get();
        it->second->constraint = const_cast<kvo::Constraint*>(&constraint);
        // Null for a constraint of another kind, which writeJointStates then skips.
        it->second->oneDof = dynamic_cast<kvo::Constraint1DOF*>(it->second->constraint.get());
        it->second->parts = partsOf(constraint);
    }
    Joint& joint = *it->second;
    joint.seen = true;
    m_order.push_back(&joint);
    // describeJoint stands first so that it also runs for a new joint and fills its description.
    if (describeJoint(joint.description, constraint, joint.parts) || added) {
        m_remodel.push_back(&joint);
        m_dirty = true;
    }
}

void BulletBackend::World::sync(const kvoSDK::Simulation& simulation)
{
    for (auto& body : m_bodies) {
        body->seen = false;
    }
    for (auto& joint : m_joints) {
        joint->seen = false;
    }
    m_order.clear();
    // The old list must be set aside before the walk fills the new one.
    m_previousMerged.swap(m_merged);
    m_merged.clear();
    for (const auto& assembly : simulation.getAssemblies()) {
        collect(*assembly);
    }
    m_dataKinds.noteMaterials(*simulation.getMaterialManager());
    // m_order holds the joints met in this walk and m_joints those known: with three known and one
    // gone, 2 differs from 3.
    m_dirty = m_dirty || m_merged != m_previousMerged ||
              std::any_of(m_bodies.begin(), m_bodies.end(),
                          [](const auto& body) { return !body->seen; }) ||
              m_order.size() != m_joints.size();
}

} // namespace kvoBullet
