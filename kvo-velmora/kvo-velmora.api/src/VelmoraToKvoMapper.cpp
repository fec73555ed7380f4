/*
 * Maps a velmora object, a lone rigid body or a tree of systems, to an engine assembly and one
 * power line. mapObject runs five passes, each finished for the whole tree before the next starts:
 * pass 1 builds and records an assembly per system, and the later ones fill those with bodies,
 * tracks, joints and motors. The passes meet through maps kept as members, such as m_shafts and
 * m_interactions, so a pass can rely on what earlier ones recorded. Passes 2 to 5 handle
 * sub-systems before the system that holds them. A null result from a mapping function is not
 * added.
 */
#include "kvovelmora/VelmoraToKvoMapper.h"

#include "Reserve.h"
#include "kvovelmora/EngineName.h"
#include "kvovelmora/KvoVelmoraErrors.h"

#include "kvo/AutoInit.h"
#include "velmora/DriveTrain/CombustionEngine.h"
#include "velmora/DriveTrain/Differential.h"
#include "velmora/DriveTrain/EmpiricalTorqueConverter.h"
#include "velmora/DriveTrain/Gear.h"
#include "velmora/DriveTrain/GearBox.h"
#include "velmora/DriveTrain/HingeActuator.h"
#include "velmora/DriveTrain/ManualClutch.h"
#include "velmora/DriveTrain/PrismaticActuator.h"
#include "velmora/Log.h"
#include "velmora/Math/Quat.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/Physics/Interactions/SurfaceContact/Model.h"
#include "velmora/Physics/KinematicLock.h"
#include "velmora/Physics1D/Bodies/RotationalBody.h"
#include "velmora/Physics3D/Charges/ContactGeometry.h"
#include "velmora/Physics3D/Interactions/Ball.h"
#include "velmora/Physics3D/Interactions/Clearance/ConstantCylindricalClearance.h"
#include "velmora/Physics3D/Interactions/Clearance/ConstantHingeClearance.h"
#include "velmora/Physics3D/Interactions/Clearance/ConstantLockClearance.h"
#include "velmora/Physics3D/Interactions/Clearance/ConstantPrismaticClearance.h"
#include "velmora/Physics3D/Interactions/Cylindrical.h"
#include "velmora/Physics3D/Interactions/Hinge.h"
#include "velmora/Physics3D/Interactions/Lock.h"
#include "velmora/Physics3D/Interactions/Prismatic.h"
#include "velmora/Physics3D/Signals/MateConnector/Output.h"
#include "velmora/Robotics/EndEffectors/VacuumGripper.h"
#include "velmora/Simulation/CollisionGroup.h"
#include "velmora/Terrain/Shovel.h"
#include "velmora/Terrain/Terrain.h"
#include "velmora/VarAssignment.h"

#include <fmt/format.h>

#include <iterator>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace kvovelmora {

namespace {

using velmora::Core::Object;

// The quaternion (x, y, z, w) of a transform's rotation; the identity when it has none.
kvo::Quat rotationOf(const velmora::Math::AffineTransform& transform)
{
    const auto* rotation = transform.rotation_ref();
    return rotation != nullptr
               ? kvo::Quat(rotation->x(), rotation->y(), rotation->z(), rotation->w())
               : kvo::Quat();
}

// The (x, y, z) of a transform's position; the origin when it has none.
kvo::Vec3 positionOf(const velmora::Math::AffineTransform& transform)
{
    const auto* position = transform.position_ref();
    return position != nullptr ? VelmoraToKvoMapper::mapVec3(*position, 1.0) : kvo::Vec3();
}

} // namespace

// Only stores its arguments. A null simulation or error reporter is refused later, by mapObject; a
// null material manager is allowed there and just skips the scene merge.
VelmoraToKvoMapper::VelmoraToKvoMapper(kvoSDK::Simulation* simulation, std::string sourceId,
                                       std::shared_ptr<KvoCache> kvoCache,
                                       std::shared_ptr<VelmoraMaterialManager> materialManager,
                                       std::shared_ptr<velmora::ErrorReporter> errorReporter)
    : m_simulation(simulation)
    , m_sourceId(std::move(sourceId))
    , m_errorReporter(std::move(errorReporter))
    , m_kvoCache(std::move(kvoCache))
    , m_materialManager(std::move(materialManager))
{}

// Missing inputs throw before any state is touched, while an unsupported model or an engine that
// is not initialised goes to the error reporter and still yields an assembly. Getting an assembly
// back is therefore no sign of success: the reporter has to be read too.
kvoSDK::AssemblyRef VelmoraToKvoMapper::mapObject(const std::shared_ptr<Object>& object)
{
    if (!object) {
        throw std::runtime_error("VelmoraToKvoMapper::mapObject was given no object to map");
    }
    if (!m_simulation) {
        throw std::runtime_error("VelmoraToKvoMapper needs a simulation to map into");
    }
    if (!m_errorReporter) {
        throw std::runtime_error("VelmoraToKvoMapper needs an error reporter");
    }
    // Members read by an earlier mapping may have changed since.
    m_memberIndexes.clear();
    m_observedConnectors.clear();
    kvoSDK::AssemblyRef result = new kvoSDK::Assembly();
    // Held in a member because the passes add shafts, connectors and engines to it directly. A new
    // one for each call keeps the units of one mapping out of the next.
    m_powerLine = new kvoPowerLine::PowerLine();
    m_powerLine->setName("VelmoraPowerLine");

    // Checked before anything is built from the model. The caller still gets an assembly, with an
    // empty power line in it, and not null.
    if (!kvo::isInitialized()) {
        reporter().reportError(
            velmora::Error::create(velmora::kvoerror::EngineNotInitialized, 0, 0, ""));
        result->add(m_powerLine.get());
        return result;
    }

    if (auto body = std::dynamic_pointer_cast<velmora::Physics3D::Bodies::RigidBody>(object)) {
        // A lone body's materials, which no system pass records.
        createGeometryMaterials(*body);
        if (const kvo::RigidBodyRef mapped = mapBody(body, *result)) {
            result->add(mapped.get());
        }
    } else if (auto system = std::dynamic_pointer_cast<velmora::Physics3D::System>(object)) {
        if (m_materialManager) {
            m_materialManager->registerAndMergeScene(*system);
        }
        // Pass 1 replaces the assembly made above with the root system's own. The order of the
        // passes follows from what they read: forEachSubSystem needs the assemblies of pass 1, the
        // kinematically controlled entries of pass 4 need the bodies of pass 2, and the collision
        // groups of pass 4 may list a track system mapped in pass 3.
        result = mapSystemPass1(system);
        mapSystemPass2(system, *result);
        mapSystemPass3(system, *result);
        mapSystemPass4(system, *result);
        mapSystemPass5(system, *result);
        // Placed after the last pass, so that a listener recorded by any of them is registered as
        // well.
        for (const auto& listener : m_eventListeners) {
            m_simulation->add(listener.get(), 50);
        }
        disableCollisionPairs(system);
    } else if (object->getDeclaration()) {
        // A declared model that is neither a body nor a system is reported as an error, whereas an
        // object without a declaration only leaves a debug line. Both end with an assembly that
        // holds just the power line.
        reportAt(velmora::kvoerror::UnsupportedSimulatedModel, *object);
    } else {
        VELMORA_LOG_DEBUG("The object {} was a plain Core::Object - will return empty assembly",
                          static_cast<const void*>(object.get()));
    }

    // Added this late because the system branch swaps result for another assembly; a power line
    // added before that would be lost with the first one.
    result->add(m_powerLine.get());
    // Pass 4 only queues the actuators. They are mapped here, when the mates and shafts of the
    // whole tree have been through their passes.
    mapActuators();
    // Emptied again so that no cached member outlives the mapping. An exception from a pass skips
    // these two lines, and the same clears at the start then cover the next call.
    m_memberIndexes.clear();
    m_observedConnectors.clear();
    return result;
}

MemberIndex& VelmoraToKvoMapper::membersOf(const Object& object)
{
    return m_memberIndexes.of(object);
}

// Uses find so that asking about an unmapped body gives a null reference and adds no entry.
// Callers have to test the result.
kvo::RigidBodyRef VelmoraToKvoMapper::lookupKvoRigidBody(const RigidBodyPtr& body) const
{
    const auto found = m_rigidBodies.find(body);
    return found == m_rigidBodies.end() ? kvo::RigidBodyRef() : found->second;
}

// Runs a pass on each direct sub-system, with the assembly pass 1 recorded for it; one without a
// recorded assembly is skipped. The passes call this function first thing, which makes the walk
// depth-first: for a Scene holding an axle that holds a wheel, the members of the wheel are mapped
// first, then those of the axle, then those of the Scene.
void VelmoraToKvoMapper::forEachSubSystem(const SystemPtr& system,
                                          void (VelmoraToKvoMapper::*pass)(const SystemPtr&,
                                                                           kvoSDK::Assembly&))
{
    for (const auto& subSystem : membersOf(*system).fieldsOf<velmora::Physics3D::System>()) {
        const auto found = m_systemAssemblies.find(subSystem);
        if (found != m_systemAssemblies.end()) {
            (this->*pass)(subSystem, *found->second);
        }
    }
}

// Builds the skeleton the other passes fill in: an assembly per system, nested as the systems are,
// recorded by system so that they can find it again. Engine materials are created here as well.
kvoSDK::AssemblyRef VelmoraToKvoMapper::mapSystemPass1(const SystemPtr& system)
{
    kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly(mapName(engineName(*system)));
    // A system without a local transform leaves the frame of its assembly as it was created.
    if (const auto transform = system->local_transform()) {
        mapLocalTransform(*assembly->getFrame(), *transform);
    }
    m_systemFrames.emplace(system, assembly->getFrame());
    m_systemAssemblies.emplace(system, assembly);

    for (const auto& subSystem : membersOf(*system).fieldsOf<velmora::Physics3D::System>()) {
        assembly->add(mapSystemPass1(subSystem).get());
    }
    // This pass covers the whole tree before pass 2 begins, so the materials gathered here exist
    // before pass 2 maps its first geometry, body or terrain.
    for (const auto& body : membersOf(*system).fieldsOf<velmora::Physics3D::Bodies::RigidBody>()) {
        createGeometryMaterials(*body);
    }
    createGeometryMaterials(*system);
    for (const auto& terrain : membersOf(*system).fieldsOf<velmora::Terrain::Terrain>()) {
        createEngineMaterial(terrain->material());
    }
    return assembly;
}

// Maps what has a shape or a mass of its own: free geometries, shafts, bodies and terrains. Joints
// wait for pass 4, since a mate may connect bodies of different systems.
void VelmoraToKvoMapper::mapSystemPass2(const SystemPtr& system, kvoSDK::Assembly& assembly)
{
    forEachSubSystem(system, &VelmoraToKvoMapper::mapSystemPass2);
    for (const auto& geometry : mapHeldGeometries(*system)) {
        assembly.add(geometry.get());
    }
    for (const auto& shaft :
         membersOf(*system).fieldsOf<velmora::Physics1D::Bodies::RotationalBody>()) {
        // Shafts go to the shared power line and not to the assembly. One that could not be mapped
        // is left out of m_shafts as well, so a unit found there is not null.
        if (const kvoPowerLine::UnitRef unit = mapRotationalBody(shaft)) {
            m_shafts.emplace(shaft, unit);
            m_powerLine->add(unit.get());
        }
    }
    for (const auto& body : membersOf(*system).fieldsOf<velmora::Physics3D::Bodies::RigidBody>()) {
        // A body can be a member of several systems; once mapped, it is not mapped again.
        if (m_rigidBodies.count(body)) {
            continue;
        }
        const auto owner = body->getOwner();
        // Only the owner maps a body, so it lands in the owner's assembly. If Scene merely refers
        // to a body owned by its sub-system axle, the owner is another system and Scene passes
        // over it in silence.
        if (owner == system) {
            if (const kvo::RigidBodyRef mapped = mapBody(body, assembly)) {
                assembly.add(mapped.get());
            }
            // The later passes read systems: the body's members are released while they are
            // still in the cache, not in a pass of their own after the mapping.
            m_memberIndexes.forget(*body);
        } else if (!std::dynamic_pointer_cast<velmora::Physics3D::System>(owner)) {
            // Reached when the owner is no system at all, or when there is none: no system's turn
            // would map this body, so it is reported.
            reportAt(velmora::kvoerror::MisplacedBody, *body, body->getName());
        }
    }
    for (const auto& terrain : membersOf(*system).fieldsOf<velmora::Terrain::Terrain>()) {
        if (const kvoSDK::AssemblyRef terrainAssembly = mapTerrain(terrain)) {
            assembly.add(terrainAssembly.get());
        }
    }
}

// Runs when the bodies of the whole tree have been mapped, and records each track under its track
// system for later lookups.
void VelmoraToKvoMapper::mapSystemPass3(const SystemPtr& system, kvoSDK::Assembly& assembly)
{
    forEachSubSystem(system, &VelmoraToKvoMapper::mapSystemPass3);
    for (const auto& trackSystem :
         membersOf(*system).fieldsOf<velmora::Vehicles::Tracks::System>()) {
        if (const auto track = mapTrackSystem(trackSystem)) {
            assembly.add(track.get());
            m_tracks.emplace(trackSystem, track);
        }
    }
}

// Connects what passes 2 and 3 made: locks, drive train, mates, contacts, collision groups,
// grippers, shovels and observer frames. Both ends of a connection may lie anywhere in the tree,
// as the bodies of all systems have had their turn.
void VelmoraToKvoMapper::mapSystemPass4(const SystemPtr& system, kvoSDK::Assembly& assembly)
{
    forEachSubSystem(system, &VelmoraToKvoMapper::mapSystemPass4);
    for (const auto& lock : membersOf(*system).fieldsOf<velmora::Physics::KinematicLock>()) {
        if (const kvo::MergedBodyRef merged = mapKinematicLock(lock)) {
            assembly.add(merged.get());
        }
    }
    mapDriveTrain(system);
    mapMates<velmora::Physics3D::Interactions::Hinge,
             velmora::Physics3D::Interactions::Clearance::ConstantHingeClearance>(
        system, assembly, &VelmoraToKvoMapper::mapHingeMate,
        &VelmoraToKvoMapper::mapSlackHingeMate);
    // Queued only, not mapped yet. Within a system the hinge actuators enter the queue before the
    // prismatic ones, and those of sub-systems come before both.
    addActuators(membersOf(*system).entriesOf<velmora::DriveTrain::HingeActuator>());
    mapMates<velmora::Physics3D::Interactions::Cylindrical,
             velmora::Physics3D::Interactions::Clearance::ConstantCylindricalClearance>(
        system, assembly, &VelmoraToKvoMapper::mapCylindricalMate,
        &VelmoraToKvoMapper::mapSlackCylindricalMate);
    mapMates<velmora::Physics3D::Interactions::Prismatic,
             velmora::Physics3D::Interactions::Clearance::ConstantPrismaticClearance>(
        system, assembly, &VelmoraToKvoMapper::mapPrismaticMate,
        &VelmoraToKvoMapper::mapSlackPrismaticMate);
    // Ball mates have no slack variant. The void clearance compiles that branch of mapMates out,
    // so the null pointer is never called; and since a joint type cannot be deduced from nullptr,
    // all four template arguments are spelled out.
    mapMates<velmora::Physics3D::Interactions::Ball, void, kvo::BallJointRef, kvo::BallJointRef>(
        system, assembly, &VelmoraToKvoMapper::mapBallMate, nullptr);
    addActuators(membersOf(*system).entriesOf<velmora::DriveTrain::PrismaticActuator>());
    mapMates<velmora::Physics3D::Interactions::Lock,
             velmora::Physics3D::Interactions::Clearance::ConstantLockClearance>(
        system, assembly, &VelmoraToKvoMapper::mapLockMate, &VelmoraToKvoMapper::mapSlackLockMate);
    for (const auto& model :
         membersOf(*system).fieldsOf<velmora::Physics::Interactions::SurfaceContact::Model>()) {
        // A disabled contact model leaves no trace in the engine.
        if (model->enabled()) {
            mapSurfaceContactDefinition(model);
        }
    }
    for (const auto& group : membersOf(*system).fieldsOf<velmora::Simulation::CollisionGroup>()) {
        mapCollisionGroup(group);
    }
    setKinematicallyControlled(*system);
    for (const auto& gripper :
         membersOf(*system).fieldsOf<velmora::Robotics::EndEffectors::VacuumGripper>()) {
        for (const auto& suctionGripper : mapVacuumGripper(gripper, assembly)) {
            assembly.add(suctionGripper.get());
        }
    }
    for (const auto& shovel : membersOf(*system).fieldsOf<velmora::Terrain::Shovel>()) {
        mapShovel(shovel);
    }
    for (const auto& output :
         membersOf(*system).fieldsOf<velmora::Physics3D::Signals::MateConnector::Output>()) {
        mapOutputObserverFrames(output, assembly);
    }
}

// The set decides whether an actuator is new and the vector keeps the order of arrival, so an
// actuator held under two member names, or by two systems, is queued once.
template <typename Actuator>
void VelmoraToKvoMapper::addActuators(
    const std::vector<std::pair<std::string, std::shared_ptr<Actuator>>>& entries)
{
    for (const auto& [member, actuator] : entries) {
        if (m_actuatorSet.insert(actuator.get()).second) {
            m_actuators.push_back(actuator);
        }
    }
}

// Gives each mate of one type a single joint. A mate whose clearance is a SlackClearance goes to
// mapSlack, any other, or one without clearance, to map: a hinge with a ConstantHingeClearance
// becomes a slack hinge, a hinge without one an ordinary hinge.
template <typename MateType, typename SlackClearance, typename Joint, typename SlackJoint>
void VelmoraToKvoMapper::mapMates(
    const SystemPtr& system, kvoSDK::Assembly& assembly,
    Joint (VelmoraToKvoMapper::*map)(const std::shared_ptr<MateType>&, const std::string&,
                                     const SystemPtr&),
    SlackJoint (VelmoraToKvoMapper::*mapSlack)(const std::shared_ptr<MateType>&, const std::string&,
                                               const SystemPtr&))
{
    // Held by value, so the list stays intact whatever the mapping functions do to the member
    // cache during the loop.
    const auto entries = membersOf(*system).entriesOf<MateType>();
    // Each mate adds at most one entry to each of these.
    reserveFor(m_interactions, m_interactions.size() + entries.size());
    reserveFor(m_connectorToMate, m_connectorToMate.size() + entries.size());
    reserveFor(m_mappedMates, m_mappedMates.size() + entries.size());
    const auto mapOne = [&](const std::string& member, const std::shared_ptr<MateType>& mate) {
        // A mate another system holds too was mapped there (sub-systems come first): one mate,
        // one joint.
        if (m_interactions.count(mate)) {
            return;
        }
        kvo::ConstraintRef joint;
        if constexpr (!std::is_void_v<SlackClearance>) {
            if (std::dynamic_pointer_cast<SlackClearance>(mate->clearance())) {
                joint = (this->*mapSlack)(mate, member, system);
            }
        }
        // Also the fallback when mapSlack gave no joint: such a mate is then tried as one without
        // slack.
        if (!joint) {
            joint = (this->*map)(mate, member, system);
        }
        // A mate that gave no joint stays out of m_interactions, so another system that holds it
        // will try again.
        if (joint) {
            m_interactions.emplace(mate, joint);
            assembly.add(joint.get());
        }
    };
    for (const auto& [member, mate] : entries) {
        mapOne(member, mate);
    }
}

// Adds the drive train of one system to the shared power line. It needs the shafts of pass 2,
// which the gears, clutches and the like connect.
void VelmoraToKvoMapper::mapDriveTrain(const SystemPtr& system)
{
    // A generic lambda, because each call brings its own entry type and the mapping member that
    // accepts it. A null connector is left out.
    const auto addSubGraphs = [&](const auto& entries, auto map) {
        for (const auto& [member, mate] : entries) {
            if (const kvoPowerLine::ConnectorRef connector = (this->*map)(mate, member, system)) {
                m_powerLine->add(connector.get());
            }
        }
    };
    addSubGraphs(membersOf(*system).entriesOf<velmora::DriveTrain::Gear>(),
                 &VelmoraToKvoMapper::mapGear);
    addSubGraphs(membersOf(*system).entriesOf<velmora::DriveTrain::GearBox>(),
                 &VelmoraToKvoMapper::mapGearBox);
    addSubGraphs(membersOf(*system).entriesOf<velmora::DriveTrain::Differential>(),
                 &VelmoraToKvoMapper::mapDifferential);
    addSubGraphs(membersOf(*system).entriesOf<velmora::DriveTrain::EmpiricalTorqueConverter>(),
                 &VelmoraToKvoMapper::mapTorqueConverter);
    addSubGraphs(membersOf(*system).entriesOf<velmora::DriveTrain::ManualClutch>(),
                 &VelmoraToKvoMapper::mapClutch);
    // An engine maps to a unit and not to a connector, hence a loop of its own.
    for (const auto& [member, engine] :
         membersOf(*system).entriesOf<velmora::DriveTrain::CombustionEngine>()) {
        if (const kvoPowerLine::UnitRef unit = mapCombustionEngine(engine, member, system)) {
            m_powerLine->add(unit.get());
        }
    }
}

// A pass of its own, so that the joints of every system are already in m_interactions, not just
// those of the systems visited so far.
void VelmoraToKvoMapper::mapSystemPass5(const SystemPtr& system, kvoSDK::Assembly& assembly)
{
    forEachSubSystem(system, &VelmoraToKvoMapper::mapSystemPass5);
    mapMotorsRangesAndSprings(system, assembly);
}

// Handles the older way of marking bodies, a dynamic member that lists them. If it is absent or no
// array, nothing happens.
void VelmoraToKvoMapper::setKinematicallyControlled(const velmora::Physics3D::System& system)
{
    const velmora::Core::Any entries = system.getDynamic("kinematically_controlled");
    if (!entries.isArray()) {
        return;
    }
    for (const auto& entry : entries.asArray()) {
        // Logged for each entry, before the entry is checked: a list of three valid bodies warns
        // three times, an empty list not at all.
        VELMORA_LOG_WARN("Use of deprecated Physics3D.System kinematically_controlled. Consider "
                         "using Physics3D.RigidBody is_dynamic instead.");
        if (!entry.isObject()) {
            continue;
        }
        const auto object = entry.asObject();
        const auto body = lookupKvoRigidBody(
            std::dynamic_pointer_cast<velmora::Physics3D::Bodies::RigidBody>(object));
        // An entry that is a null object, something other than a rigid body, or a body that was
        // not mapped ends up here. The exception leaves mapObject, so the whole mapping stops,
        // unlike faults that go to the reporter.
        if (!body) {
            throw std::runtime_error(
                fmt::format("kinematically_controlled entry {} has no engine rigid body",
                            object ? object->getName() : std::string("(none)")));
        }
        body->setMotionControl(2);
    }
}

// Writes both parts, so a transform without a rotation or position resets that part of the frame
// instead of keeping it.
void VelmoraToKvoMapper::mapLocalTransform(kvo::Frame& frame,
                                           const velmora::Math::AffineTransform& transform)
{
    frame.setLocalRotate(rotationOf(transform));
    frame.setLocalTranslate(positionOf(transform));
}

// The same two parts as in mapLocalTransform, given back as a matrix.
kvo::AffineMatrix4x4
VelmoraToKvoMapper::mapTransform(const velmora::Math::AffineTransform& transform)
{
    kvo::AffineMatrix4x4 matrix;
    matrix.setRotate(rotationOf(transform));
    matrix.setTranslate(positionOf(transform));
    return matrix;
}

// Scales each component alike: (1, 2, 3) with a scale of 0.5 gives (0.5, 1, 1.5). Positions pass
// 1.0 and stay unchanged.
kvo::Vec3 VelmoraToKvoMapper::mapVec3(const velmora::Math::Vec3& vector, double scale)
{
    return kvo::Vec3(vector.x() * scale, vector.y() * scale, vector.z() * scale);
}

kvo::Name VelmoraToKvoMapper::mapName(const std::string& text)
{
    return kvo::Name(text);
}

} // namespace kvovelmora
