/*
 * Puts engine geometries into named collision groups, switches contacts off between pairs of
 * groups, and merges the bodies that a lock holds together. A group is resolved downwards: systems
 * lead to their bodies and nested systems, bodies to their contact geometries, and each geometry
 * is looked up by name on its owner's engine body, where the group name is added. Bodies and
 * geometries must therefore be mapped before their groups are, since a body or geometry that is
 * not found is passed over without an error. Pairs are switched off by group name in the
 * simulation's space.
 */
#include "kvovelmora/VelmoraToKvoMapper.h"

#include "kvovelmora/EngineName.h"

#include "velmora/Log.h"
#include "velmora/Physics/KinematicLock.h"
#include "velmora/Physics3D/Bodies/Body.h"
#include "velmora/Physics3D/Charges/ContactGeometry.h"
#include "velmora/Simulation/CollisionGroup.h"
#include "velmora/Simulation/DisableCollisionPair.h"

namespace kvovelmora {

// Collision groups are known to the engine only as names on geometries: a group's name is its
// member name, so like-named groups of two systems are one engine group.
void VelmoraToKvoMapper::mapCollisionGroup(const CollisionGroupPtr& group)
{
    const std::string name = engineName(*group);
    for (const auto& entry : group->systems()) {
        if (const auto system = std::dynamic_pointer_cast<velmora::Physics3D::System>(entry)) {
            mapSystemToCollisionGroup(system, name);
        }
    }
    for (const auto& entry : group->bodies()) {
        if (const auto body = std::dynamic_pointer_cast<velmora::Physics3D::Bodies::Body>(entry)) {
            mapBodyToCollisionGroup(*body, name);
        }
    }
    for (const auto& entry : group->geometries()) {
        if (const auto geometry =
                std::dynamic_pointer_cast<velmora::Physics3D::Charges::ContactGeometry>(entry)) {
            mapGeometryToCollisionGroup(*geometry, name);
        }
    }
}

void VelmoraToKvoMapper::mapSystemToCollisionGroup(const SystemPtr& system,
                                                   const std::string& group)
{
    // A track puts its own nodes' geometries in the group, those of nodes made later too.
    const auto track =
        m_tracks.find(std::dynamic_pointer_cast<velmora::Vehicles::Tracks::System>(system));
    // A track is handled in addition to the walk below, not instead of it: the system's own bodies
    // and nested systems still get the group.
    if (track != m_tracks.end()) {
        track->second->addGroup(mapName(group));
    }
    for (const auto& body : membersOf(*system).fieldsOf<velmora::Physics3D::Bodies::RigidBody>()) {
        mapBodyToCollisionGroup(*body, group);
    }
    // The group name goes down unchanged, so bodies at any depth of nesting end up in the same
    // engine group.
    for (const auto& subSystem : membersOf(*system).fieldsOf<velmora::Physics3D::System>()) {
        mapSystemToCollisionGroup(subSystem, group);
    }
}

void VelmoraToKvoMapper::mapBodyToCollisionGroup(const velmora::Physics3D::Bodies::Body& body,
                                                 const std::string& group)
{
    for (const auto& geometry :
         membersOf(body).fieldsOf<velmora::Physics3D::Charges::ContactGeometry>()) {
        mapGeometryToCollisionGroup(*geometry, group);
    }
}

void VelmoraToKvoMapper::mapGeometryToCollisionGroup(
    const velmora::Physics3D::Charges::ContactGeometry& geometry, const std::string& group)
{
    // The engine body is found through the geometry's owner, so a geometry listed directly in a
    // group and one reached through its body take the same path.
    const kvo::RigidBodyRef body = lookupKvoRigidBody(
        std::dynamic_pointer_cast<velmora::Physics3D::Bodies::RigidBody>(geometry.getOwner()));
    if (!body) {
        return;
    }
    const std::string name = engineName(geometry);
    VELMORA_LOG_TRACE("Adding {} to collision group {}", name, group);
    // This finds the geometry only because mapGeometryProperties names it the same way, with
    // engineName and then mapName; a change to one side must be made to the other.
    if (kvoCollide::Geometry* engineGeometry = body->getGeometry(mapName(name))) {
        engineGeometry->addGroup(mapName(group));
    }
}

void VelmoraToKvoMapper::disableCollisionPairs(const SystemPtr& system)
{
    for (const auto& subSystem : membersOf(*system).fieldsOf<velmora::Physics3D::System>()) {
        disableCollisionPairs(subSystem);
    }
    for (const auto& pair :
         membersOf(*system).fieldsOf<velmora::Simulation::DisableCollisionPair>()) {
        const auto group1 = pair->group1();
        const auto group2 = pair->group2();
        // A group a pair holds itself (its default one) is no group of the model: its name would
        // switch off whatever groups happen to be named "group1" or "group2".
        const auto isPairsOwn = [](const CollisionGroupPtr& group) {
            return !group || std::dynamic_pointer_cast<velmora::Simulation::DisableCollisionPair>(
                                 group->getOwner());
        };
        if (isPairsOwn(group1) || isPairsOwn(group2)) {
            VELMORA_LOG_WARN("DisableCollisionPair {} skipped: group1 and group2 must both be "
                             "set to collision groups of the model",
                             pair->getName());
            continue;
        }
        // The names are built as in mapCollisionGroup, engineName and then mapName, which is what
        // makes the pair match the groups set on the geometries.
        m_simulation->getSpace()->setEnablePair(mapName(engineName(*group1)),
                                                mapName(engineName(*group2)), false);
    }
}

kvo::MergedBodyRef VelmoraToKvoMapper::mapKinematicLock(const KinematicLockPtr& lock)
{
    const auto bodies = lock->bodies();
    if (bodies.empty()) {
        return {};
    }
    const auto engineBody = [this](const std::shared_ptr<velmora::Physics::Bodies::Body>& body) {
        return lookupKvoRigidBody(
            std::dynamic_pointer_cast<velmora::Physics3D::Bodies::RigidBody>(body));
    };
    const kvo::RigidBodyRef hub = engineBody(bodies.front());
    if (!hub) {
        return {};
    }
    // A star of edges from the first body; one unmapped body drops the whole lock.
    kvo::MergedBodyRef merged = new kvo::MergedBody();
    // Bodies A, B and C give the edges A-B and A-C. A lock with one body gives a merged body
    // without edges; the check for an empty list above is what allows begin() + 1.
    for (auto body = bodies.begin() + 1; body != bodies.end(); ++body) {
        const kvo::RigidBodyRef other = engineBody(*body);
        if (!other) {
            return {};
        }
        merged->add(new kvo::MergedBody::EmptyEdgeInteraction(hub.get(), other.get()));
    }
    return merged;
}

} // namespace kvovelmora
