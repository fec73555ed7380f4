#include "kvovelmora/VelmoraToKvoMapper.h"

#include "Reserve.h"
#include "kvovelmora/EngineName.h"
#include "kvovelmora/KvoVelmoraErrors.h"

#include "kvo/AutoInit.h"
#include "velmora/Annotation.h"
#include "velmora/Constant.h"
#include "velmora/Document.h"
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
#include "velmora/StringParameterError.h"
#include "velmora/Terrain/Shovel.h"
#include "velmora/Terrain/Terrain.h"
#include "velmora/VarAssignment.h"

#include <fmt/format.h>

#include <iterator>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace kvovelmora {

namespace {

using velmora::Core::Object;

// The assignment of `member` in the declaration or the models it extends; null for none.
velmora::VarAssignPtr findAssignment(const velmora::ModelDeclPtr& declaration,
                                     const std::string& member)
{
    if (!declaration) {
        return nullptr;
    }
    const velmora::NodePtr found = declaration->findMember(member);
    return found ? found->asVarAssignment() : nullptr;
}

// The source id of the document of the model that holds an assignment; empty without one.
std::string documentSourceId(const velmora::ModelDeclPtr& model)
{
    const velmora::DocPtr document = model ? model->getOwningDocument() : nullptr;
    return document ? document->getSourceId() : "";
}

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

// The assignment of a member's block that names `member`; null for none.
velmora::VarAssignPtr findNested(const velmora::VarAssignPtr& block, const std::string& member)
{
    for (const auto& nested : block->getNestedAssignments()) {
        if (!nested->getTargetSegments().empty() && nested->getName() == member) {
            return nested;
        }
    }
    return nullptr;
}

// The assignment that made the object: a member of its owner's declaration, or, for an object
// declared inline in a member that is itself declared inline, the assignment in that member's
// block, found from the nearest owner whose declaration holds the outermost member. Null
// without an owner or such an assignment.
velmora::VarAssignPtr declaringAssignment(const Object& object)
{
    std::vector<std::string> path{engineName(object)};
    for (auto owner = object.getOwner(); owner; owner = owner->getOwner()) {
        velmora::VarAssignPtr assignment = findAssignment(owner->getDeclaration(), path.back());
        for (auto name = std::next(path.rbegin()); assignment && name != path.rend(); ++name) {
            assignment = findNested(assignment, *name);
        }
        if (assignment && !assignment->getTargetSegments().empty()) {
            return assignment;
        }
        path.push_back(engineName(*owner));
    }
    return nullptr;
}

// Whether the assignment's target is the path, written from its last segment back.
bool targets(const velmora::VarAssignment& assignment, const std::vector<std::string>& reversed)
{
    const auto segments = assignment.getTargetSegments();
    if (segments.size() != reversed.size()) {
        return false;
    }
    for (std::size_t i = 0; i < reversed.size(); ++i) {
        if (segments[segments.size() - 1 - i].text != reversed[i]) {
            return false;
        }
    }
    return true;
}

// The assignment of the declaration (or the models it extends) whose target is the path.
velmora::VarAssignPtr findDotted(const velmora::ModelDeclPtr& declaration,
                                 const std::vector<std::string>& reversed)
{
    for (auto model = declaration; model; model = model->getBaseModel()) {
        for (const auto& member : model->getMembers()) {
            const velmora::VarAssignPtr assignment = member->asVarAssignment();
            if (assignment && targets(*assignment, reversed)) {
                return assignment;
            }
        }
    }
    return nullptr;
}

// The assignment that sets `key` of the object through a dotted target from an owner: from
// the nearest owner on, in the block of the member that made it, then in its declaration
// (`inertia.mass: …` in a body's model, `cart.inertia.mass: …` in the system holding it). Null
// for none.
velmora::VarAssignPtr dottedAssignment(const Object& object, const std::string& key)
{
    std::vector<std::string> reversed{key, engineName(object)};
    for (auto owner = object.getOwner(); owner; owner = owner->getOwner()) {
        if (const velmora::VarAssignPtr made = declaringAssignment(*owner)) {
            for (const auto& nested : made->getNestedAssignments()) {
                if (targets(*nested, reversed)) {
                    return nested;
                }
            }
        }
        if (velmora::VarAssignPtr found = findDotted(owner->getDeclaration(), reversed)) {
            return found;
        }
        reversed.push_back(engineName(*owner));
    }
    return nullptr;
}

// The uuid a scene file's entry gave the model of the object or of its nearest owner that has
// one (a "uuid" annotation of text); none for none.
std::optional<std::string> entryUuid(const Object& object)
{
    for (const Object* each = &object; each; each = each->getOwner().get()) {
        const velmora::ModelDeclPtr& declaration = each->getDeclaration();
        if (!declaration) {
            continue;
        }
        for (const auto& annotation : declaration->getAnnotations()) {
            const auto value = std::dynamic_pointer_cast<velmora::Constant>(annotation->getValue());
            if (annotation->getKey().text == "uuid" && value &&
                value->getToken().kind == velmora::TokenType::String) {
                return value->getStringValue();
            }
        }
    }
    return std::nullopt;
}

// The source id of the document that holds an assignment, nested ones included.
std::string assignmentSourceId(const velmora::VarAssignPtr& assignment)
{
    const std::string sourceId = documentSourceId(assignment->getOwningModel());
    return sourceId.empty() ? assignment->getSourceId() : sourceId;
}

} // namespace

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

velmora::ErrorReporter& VelmoraToKvoMapper::reporter() const
{
    if (!m_errorReporter) {
        throw std::runtime_error("VelmoraToKvoMapper needs an error reporter");
    }
    return *m_errorReporter;
}

kvoSDK::AssemblyRef VelmoraToKvoMapper::mapObject(const std::shared_ptr<Object>& object)
{
    if (!object) {
        throw std::runtime_error("VelmoraToKvoMapper::mapObject was given no object to map");
    }
    if (m_simulation == nullptr) {
        throw std::runtime_error("VelmoraToKvoMapper needs a simulation to map into");
    }
    if (!m_errorReporter) {
        throw std::runtime_error("VelmoraToKvoMapper needs an error reporter");
    }
    // Members read by an earlier mapping may have changed since.
    m_memberIndexes.clear();
    m_observedConnectors.clear();
    kvoSDK::AssemblyRef result = new kvoSDK::Assembly();
    m_powerLine = new kvoPowerLine::PowerLine();
    m_powerLine->setName("VelmoraPowerLine");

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
        result = mapSystemPass1(system);
        mapSystemPass2(system, *result);
        mapSystemPass3(system, *result);
        mapSystemPass4(system, *result);
        mapSystemPass5(system, *result);
        for (const auto& listener : m_eventListeners) {
            m_simulation->add(listener.get(), 50);
        }
        disableCollisionPairs(system);
    } else if (object->getDeclaration()) {
        reportAt(velmora::kvoerror::UnsupportedSimulatedModel, *object);
    } else {
        VELMORA_LOG_DEBUG("The object {} was a plain Core::Object - will return empty assembly",
                          static_cast<const void*>(object.get()));
    }

    result->add(m_powerLine.get());
    mapActuators();
    m_memberIndexes.clear();
    m_observedConnectors.clear();
    return result;
}

MemberIndex& VelmoraToKvoMapper::membersOf(const Object& object)
{
    return m_memberIndexes.of(object);
}

kvo::RigidBodyRef VelmoraToKvoMapper::lookupKvoRigidBody(const RigidBodyPtr& body) const
{
    const auto found = m_rigidBodies.find(body);
    return found == m_rigidBodies.end() ? kvo::RigidBodyRef() : found->second;
}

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

kvoSDK::AssemblyRef VelmoraToKvoMapper::mapSystemPass1(const SystemPtr& system)
{
    kvoSDK::AssemblyRef assembly = new kvoSDK::Assembly(mapName(engineName(*system)));
    if (const auto transform = system->local_transform()) {
        mapLocalTransform(*assembly->getFrame(), *transform);
    }
    m_systemFrames.emplace(system, assembly->getFrame());
    m_systemAssemblies.emplace(system, assembly);

    for (const auto& subSystem : membersOf(*system).fieldsOf<velmora::Physics3D::System>()) {
        assembly->add(mapSystemPass1(subSystem).get());
    }
    for (const auto& body : membersOf(*system).fieldsOf<velmora::Physics3D::Bodies::RigidBody>()) {
        createGeometryMaterials(*body);
    }
    createGeometryMaterials(*system);
    for (const auto& terrain : membersOf(*system).fieldsOf<velmora::Terrain::Terrain>()) {
        createEngineMaterial(terrain->material());
    }
    return assembly;
}

void VelmoraToKvoMapper::mapSystemPass2(const SystemPtr& system, kvoSDK::Assembly& assembly)
{
    forEachSubSystem(system, &VelmoraToKvoMapper::mapSystemPass2);
    for (const auto& geometry : mapHeldGeometries(*system)) {
        assembly.add(geometry.get());
    }
    for (const auto& shaft :
         membersOf(*system).fieldsOf<velmora::Physics1D::Bodies::RotationalBody>()) {
        if (const kvoPowerLine::UnitRef unit = mapRotationalBody(shaft)) {
            m_shafts.emplace(shaft, unit);
            m_powerLine->add(unit.get());
        }
    }
    for (const auto& body : membersOf(*system).fieldsOf<velmora::Physics3D::Bodies::RigidBody>()) {
        if (m_rigidBodies.count(body)) {
            continue;
        }
        const auto owner = body->getOwner();
        if (owner == system) {
            if (const kvo::RigidBodyRef mapped = mapBody(body, assembly)) {
                assembly.add(mapped.get());
            }
            // The later passes read systems: the body's members are released while they are
            // still in the cache, not in a pass of their own after the mapping.
            m_memberIndexes.forget(*body);
        } else if (!std::dynamic_pointer_cast<velmora::Physics3D::System>(owner)) {
            reportAt(velmora::kvoerror::MisplacedBody, *body, body->getName());
        }
    }
    for (const auto& terrain : membersOf(*system).fieldsOf<velmora::Terrain::Terrain>()) {
        if (const kvoSDK::AssemblyRef terrainAssembly = mapTerrain(terrain)) {
            assembly.add(terrainAssembly.get());
        }
    }
}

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
    addActuators(membersOf(*system).entriesOf<velmora::DriveTrain::HingeActuator>());
    mapMates<velmora::Physics3D::Interactions::Cylindrical,
             velmora::Physics3D::Interactions::Clearance::ConstantCylindricalClearance>(
        system, assembly, &VelmoraToKvoMapper::mapCylindricalMate,
        &VelmoraToKvoMapper::mapSlackCylindricalMate);
    mapMates<velmora::Physics3D::Interactions::Prismatic,
             velmora::Physics3D::Interactions::Clearance::ConstantPrismaticClearance>(
        system, assembly, &VelmoraToKvoMapper::mapPrismaticMate,
        &VelmoraToKvoMapper::mapSlackPrismaticMate);
    mapMates<velmora::Physics3D::Interactions::Ball, void, kvo::BallJointRef, kvo::BallJointRef>(
        system, assembly, &VelmoraToKvoMapper::mapBallMate, nullptr);
    addActuators(membersOf(*system).entriesOf<velmora::DriveTrain::PrismaticActuator>());
    mapMates<velmora::Physics3D::Interactions::Lock,
             velmora::Physics3D::Interactions::Clearance::ConstantLockClearance>(
        system, assembly, &VelmoraToKvoMapper::mapLockMate, &VelmoraToKvoMapper::mapSlackLockMate);
    for (const auto& model :
         membersOf(*system).fieldsOf<velmora::Physics::Interactions::SurfaceContact::Model>()) {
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

template <typename MateType, typename SlackClearance, typename Joint, typename SlackJoint>
void VelmoraToKvoMapper::mapMates(
    const SystemPtr& system, kvoSDK::Assembly& assembly,
    Joint (VelmoraToKvoMapper::*map)(const std::shared_ptr<MateType>&, const std::string&,
                                     const SystemPtr&),
    SlackJoint (VelmoraToKvoMapper::*mapSlack)(const std::shared_ptr<MateType>&, const std::string&,
                                               const SystemPtr&))
{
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
        if (!joint) {
            joint = (this->*map)(mate, member, system);
        }
        if (joint) {
            m_interactions.emplace(mate, joint);
            assembly.add(joint.get());
        }
    };
    for (const auto& [member, mate] : entries) {
        mapOne(member, mate);
    }
}

void VelmoraToKvoMapper::mapDriveTrain(const SystemPtr& system)
{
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
    for (const auto& [member, engine] :
         membersOf(*system).entriesOf<velmora::DriveTrain::CombustionEngine>()) {
        if (const kvoPowerLine::UnitRef unit = mapCombustionEngine(engine, member, system)) {
            m_powerLine->add(unit.get());
        }
    }
}

void VelmoraToKvoMapper::mapSystemPass5(const SystemPtr& system, kvoSDK::Assembly& assembly)
{
    forEachSubSystem(system, &VelmoraToKvoMapper::mapSystemPass5);
    mapMotorsRangesAndSprings(system, assembly);
}

void VelmoraToKvoMapper::setKinematicallyControlled(const velmora::Physics3D::System& system)
{
    const velmora::Core::Any entries = system.getDynamic("kinematically_controlled");
    if (!entries.isArray()) {
        return;
    }
    for (const auto& entry : entries.asArray()) {
        VELMORA_LOG_WARN("Use of deprecated Physics3D.System kinematically_controlled. Consider "
                         "using Physics3D.RigidBody is_dynamic instead.");
        if (!entry.isObject()) {
            continue;
        }
        const auto object = entry.asObject();
        const auto body = lookupKvoRigidBody(
            std::dynamic_pointer_cast<velmora::Physics3D::Bodies::RigidBody>(object));
        if (!body) {
            throw std::runtime_error(
                fmt::format("kinematically_controlled entry {} has no engine rigid body",
                            object ? object->getName() : std::string("(none)")));
        }
        body->setMotionControl(2);
    }
}

void VelmoraToKvoMapper::mapLocalTransform(kvo::Frame& frame,
                                           const velmora::Math::AffineTransform& transform)
{
    frame.setLocalRotate(rotationOf(transform));
    frame.setLocalTranslate(positionOf(transform));
}

kvo::AffineMatrix4x4
VelmoraToKvoMapper::mapTransform(const velmora::Math::AffineTransform& transform)
{
    kvo::AffineMatrix4x4 matrix;
    matrix.setRotate(rotationOf(transform));
    matrix.setTranslate(positionOf(transform));
    return matrix;
}

kvo::Vec3 VelmoraToKvoMapper::mapVec3(const velmora::Math::Vec3& vector, double scale)
{
    return kvo::Vec3(vector.x() * scale, vector.y() * scale, vector.z() * scale);
}

kvo::Name VelmoraToKvoMapper::mapName(const std::string& text)
{
    return kvo::Name(text);
}

void VelmoraToKvoMapper::reportErrorFromKey(const std::string& key, std::uint64_t code,
                                            const Object& object)
{
    const std::optional<Position> position = memberPosition(key, object);
    if (!position) {
        const velmora::ModelDeclPtr& declaration = object.getDeclaration();
        VELMORA_LOG_ERROR("Invalid key {} for {}", key,
                          declaration ? declaration->getFullName(".") : "");
        return;
    }
    reporter().reportError(velmora::Error::create(code, position->token.line,
                                                  position->token.column, position->sourceId));
}

std::optional<VelmoraToKvoMapper::Position>
VelmoraToKvoMapper::memberPosition(const std::string& key, const Object& object) const
{
    const velmora::ModelDeclPtr& declaration = object.getDeclaration();
    // The block of an object declared inline sets its members before its model does.
    const velmora::VarAssignPtr made = declaringAssignment(object);
    velmora::VarAssignPtr assignment = made ? findNested(made, key) : nullptr;
    if (!assignment) {
        assignment = dottedAssignment(object, key);
    }
    if (!assignment) {
        assignment = findAssignment(declaration, key);
    }
    if (!assignment || assignment->getTargetSegments().empty()) {
        return std::nullopt;
    }
    std::string sourceId = assignmentSourceId(assignment);
    if (sourceId.empty() && declaration) {
        sourceId = declaration->getFullName(".");
    }
    return inImportedFile({assignment->getTargetSegments().back(), sourceId}, object);
}

VelmoraToKvoMapper::Position VelmoraToKvoMapper::inImportedFile(Position position,
                                                                const Object& object) const
{
    if (position.token.line != 0 || position.sourceId.empty() || position.sourceId == m_sourceId) {
        return position;
    }
    std::string element = object.getName();
    if (const std::optional<std::string> uuid = entryUuid(object)) {
        element += ", entry " + *uuid;
    }
    position.sourceId += " (" + element + ")";
    return position;
}

VelmoraToKvoMapper::Position
VelmoraToKvoMapper::memberOrDeclarationPosition(const std::string& key, const Object& object) const
{
    return memberPosition(key, object).value_or(declarationPosition(object));
}

void VelmoraToKvoMapper::reportAtMember(std::uint64_t code, const std::string& key,
                                        const Object& object)
{
    const Position position = memberOrDeclarationPosition(key, object);
    reporter().reportError(velmora::Error::create(code, position.token.line, position.token.column,
                                                  position.sourceId));
}

void VelmoraToKvoMapper::reportAtMember(std::uint64_t code, const std::string& key,
                                        const Object& object, const std::string& parameter)
{
    const Position position = memberOrDeclarationPosition(key, object);
    reporter().reportError(velmora::StringParameterError::create(
        code, position.token.line, position.token.column, position.sourceId, parameter));
}

bool VelmoraToKvoMapper::requireInRange(bool inRange, const std::string& key,
                                        const std::string& value, const Object& object)
{
    if (!inRange) {
        reportAtMember(velmora::kvoerror::ValueOutOfRange, key, object, key + " " + value);
    }
    return inRange;
}

VelmoraToKvoMapper::Position VelmoraToKvoMapper::declarationPosition(const Object& object) const
{
    // The member that made the object, in the document that declares it ...
    if (const velmora::VarAssignPtr assignment = declaringAssignment(object)) {
        const std::string sourceId = assignmentSourceId(assignment);
        return inImportedFile(
            {assignment->getTargetSegments().back(), sourceId.empty() ? m_sourceId : sourceId},
            object);
    }
    // ... else the name of the object's own declaration ...
    const velmora::ModelDeclPtr& declaration = object.getDeclaration();
    if (declaration) {
        const std::string sourceId = documentSourceId(declaration);
        return inImportedFile(
            {declaration->getNameToken(), sourceId.empty() ? m_sourceId : sourceId}, object);
    }
    // ... else no position.
    return {velmora::Token{}, m_sourceId};
}

velmora::Token VelmoraToKvoMapper::getDeclarationToken(const Object& object)
{
    const velmora::VarAssignPtr assignment = declaringAssignment(object);
    return assignment ? assignment->getTargetSegments().back() : velmora::Token{};
}

void VelmoraToKvoMapper::reportAt(std::uint64_t code, const Object& object)
{
    const Position position = declarationPosition(object);
    reporter().reportError(velmora::Error::create(code, position.token.line, position.token.column,
                                                  position.sourceId));
}

void VelmoraToKvoMapper::reportAt(std::uint64_t code, const Object& object,
                                  const std::string& parameter)
{
    const Position position = declarationPosition(object);
    reporter().reportError(velmora::StringParameterError::create(
        code, position.token.line, position.token.column, position.sourceId, parameter));
}

} // namespace kvovelmora
