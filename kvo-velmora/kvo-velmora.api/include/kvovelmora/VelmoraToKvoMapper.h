#pragma once

#include "kvovelmora/KvoCache.h"
#include "kvovelmora/MemberIndex.h"
#include "kvovelmora/VelmoraMaterialManager.h"

#include "kvo/AffineMatrix4x4.h"
#include "kvo/BallJoint.h"
#include "kvo/BasicControllerConstraint.h"
#include "kvo/Constraint1DOF.h"
#include "kvo/Constraint2DOF.h"
#include "kvo/ContactMaterial.h"
#include "kvo/CylindricalJoint.h"
#include "kvo/Frame.h"
#include "kvo/Hinge.h"
#include "kvo/Line.h"
#include "kvo/LockJoint.h"
#include "kvo/Material.h"
#include "kvo/MergedBody.h"
#include "kvo/Name.h"
#include "kvo/ObserverFrame.h"
#include "kvo/Prismatic.h"
#include "kvo/RigidBody.h"
#include "kvo/SlackCylindricalJoint.h"
#include "kvo/SlackHingeJoint.h"
#include "kvo/SlackLockJoint.h"
#include "kvo/SlackPrismaticJoint.h"
#include "kvo/Vec3.h"
#include "kvo/observer_ptr.h"
#include "kvoCollide/Geometry.h"
#include "kvoDriveTrain/GearBox.h"
#include "kvoDriveTrain/VelocityConstraint.h"
#include "kvoModel/SuctionGripper.h"
#include "kvoPowerLine/Connector.h"
#include "kvoPowerLine/PowerLine.h"
#include "kvoPowerLine/Unit.h"
#include "kvoSDK/Assembly.h"
#include "kvoSDK/EventListener.h"
#include "kvoSDK/Simulation.h"
#include "kvoTerrain/Terrain.h"
#include "kvoVehicle/Track.h"
#include "kvoVehicle/TrackWheel.h"
#include "velmora/DriveTrain/Forward.h"
#include "velmora/ErrorReporter.h"
#include "velmora/Math/AffineTransform.h"
#include "velmora/Math/Line.h"
#include "velmora/Math/Vec3.h"
#include "velmora/Object.h"
#include "velmora/Physics/Charges/Material.h"
#include "velmora/Physics/Forward.h"
#include "velmora/Physics1D/Forward.h"
#include "velmora/Physics3D/Bodies/RigidBody.h"
#include "velmora/Physics3D/Forward.h"
#include "velmora/Physics3D/System.h"
#include "velmora/Robotics/Forward.h"
#include "velmora/Simulation/Forward.h"
#include "velmora/Terrain/Forward.h"
#include "velmora/Token.h"
#include "velmora/Vehicles/Forward.h"
#include "velmora/Vehicles/Tracks/System.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kvovelmora {

// Maps one evaluated model object tree (a Physics3D system, or a lone rigid body) into engine
// objects inside the caller's simulation. Mapping errors go to the error reporter and mapping
// goes on; the caller reads the reporter afterwards. Not for use from two threads at once.
class VelmoraToKvoMapper {
public:
    using SystemPtr = std::shared_ptr<velmora::Physics3D::System>;
    using RigidBodyPtr = std::shared_ptr<velmora::Physics3D::Bodies::RigidBody>;
    using MaterialPtr = std::shared_ptr<velmora::Physics::Charges::Material>;
    using GeometryPtr = std::shared_ptr<velmora::Physics3D::Charges::ContactGeometry>;
    using MateConnectorPtr = std::shared_ptr<velmora::Physics3D::Charges::MateConnector>;
    using TrackSystemPtr = std::shared_ptr<velmora::Vehicles::Tracks::System>;
    using TracksMap = std::unordered_map<TrackSystemPtr, kvo::ref_ptr<kvoVehicle::Track>>;
    using HingePtr = std::shared_ptr<velmora::Physics3D::Interactions::Hinge>;
    using CylindricalPtr = std::shared_ptr<velmora::Physics3D::Interactions::Cylindrical>;
    using PrismaticPtr = std::shared_ptr<velmora::Physics3D::Interactions::Prismatic>;
    using BallPtr = std::shared_ptr<velmora::Physics3D::Interactions::Ball>;
    using LockPtr = std::shared_ptr<velmora::Physics3D::Interactions::Lock>;
    using SurfaceContactModelPtr =
        std::shared_ptr<velmora::Physics::Interactions::SurfaceContact::Model>;
    using RotationalBodyPtr = std::shared_ptr<velmora::Physics1D::Bodies::RotationalBody>;
    using GearPtr = std::shared_ptr<velmora::DriveTrain::Gear>;
    using GearBoxPtr = std::shared_ptr<velmora::DriveTrain::GearBox>;
    using DifferentialPtr = std::shared_ptr<velmora::DriveTrain::Differential>;
    using TorqueConverterPtr = std::shared_ptr<velmora::DriveTrain::EmpiricalTorqueConverter>;
    using ClutchPtr = std::shared_ptr<velmora::DriveTrain::ManualClutch>;
    using CombustionEnginePtr = std::shared_ptr<velmora::DriveTrain::CombustionEngine>;
    using TerrainPtr = std::shared_ptr<velmora::Terrain::Terrain>;
    using ShovelPtr = std::shared_ptr<velmora::Terrain::Shovel>;
    using KinematicLockPtr = std::shared_ptr<velmora::Physics::KinematicLock>;
    using CollisionGroupPtr = std::shared_ptr<velmora::Simulation::CollisionGroup>;
    using VacuumGripperPtr = std::shared_ptr<velmora::Robotics::EndEffectors::VacuumGripper>;
    using OutputPtr = std::shared_ptr<velmora::Physics3D::Signals::MateConnector::Output>;

    // A mapper without a simulation or an error reporter can be made, but maps nothing:
    // mapObject raises std::runtime_error, and so does every other function that reports an
    // error without a reporter. The simulation is observed, not held (a load's Result, which
    // holds the mapper, leaves the simulation to its owner): once it is gone, the mapper is one
    // without a simulation.
    VelmoraToKvoMapper(kvoSDK::Simulation* simulation, std::string sourceId,
                       std::shared_ptr<KvoCache> kvoCache = nullptr,
                       std::shared_ptr<VelmoraMaterialManager> materialManager = nullptr,
                       std::shared_ptr<velmora::ErrorReporter> errorReporter =
                           std::make_shared<velmora::ErrorReporter>());

    // The assembly that holds everything mapped and the power line "VelmoraPowerLine"; never
    // empty. Raises std::runtime_error for a null object, and for a mapper without a simulation
    // or an error reporter.
    kvoSDK::AssemblyRef mapObject(const std::shared_ptr<velmora::Core::Object>& object);

    // Null without a simulation, or once it is gone.
    kvoSDK::Simulation* getSimulation() const { return m_simulation.get(); }
    const kvoPowerLine::PowerLineRef& getPowerLine() const { return m_powerLine; }
    const std::shared_ptr<velmora::ErrorReporter>& getErrorReporter() const
    {
        return m_errorReporter;
    }
    const std::shared_ptr<KvoCache>& getKvoCache() const { return m_kvoCache; }
    const std::vector<kvoSDK::EventListenerRef>& getEventListeners() const
    {
        return m_eventListeners;
    }
    const TracksMap& getTracksMap() const { return m_tracks; }
    // The engine terrain made for a model terrain; null when none was made.
    kvoTerrain::TerrainRef getKvoTerrainFor(const TerrainPtr& terrain) const;
    // Empty when the body was not mapped.
    kvo::RigidBodyRef lookupKvoRigidBody(const RigidBodyPtr& body) const;

    // A new engine material of the model material's unique name, density and (for a linear
    // elastic material) Young's modulus; neither recorded nor added to the simulation.
    static kvo::MaterialRef mapMaterial(velmora::Physics::Charges::Material& material);
    // The engine material the first pass recorded for the model material; null, with an error
    // line, when it recorded none.
    kvo::MaterialRef lookupMaterial(const MaterialPtr& material) const;
    // A new observer frame named after the connector, at its position and axes, on the engine
    // body of the rigid body that holds it (or that a redirected connector names); a static
    // frame, with a warning, when there is no such engine body. Not added to anything.
    kvo::ObserverFrameRef mapMateConnectorToObserverFrame(const MateConnectorPtr& connector) const;

    // The transform and name conversions; they use no mapper state.
    static void mapLocalTransform(kvo::Frame& frame,
                                  const velmora::Math::AffineTransform& transform);
    static kvo::AffineMatrix4x4 mapTransform(const velmora::Math::AffineTransform& transform);
    static kvo::Vec3 mapVec3(const velmora::Math::Vec3& vector, double scale);
    static kvo::Name mapName(const std::string& text);
    static kvo::Line mapLine(const velmora::Math::Line& line);

    // Applies the engine settings that the track system's "kvo_track_" and "kvo_set_"
    // annotations give; an annotation that is missing or of the wrong kind leaves a setting as
    // it is.
    static void mapTrackProperties(const velmora::Vehicles::Tracks::System& system,
                                   kvoVehicle::Track& track);
    // A wheel of the engine model 0 (sprocket), 1 (idler) or 2 (roller) with the properties 16
    // and 8 enabled; std::invalid_argument for what the engine's wheel refuses.
    static kvoVehicle::TrackWheelRef createTrackWheel(int model, double radius,
                                                      kvo::RigidBody* body,
                                                      const kvo::AffineMatrix4x4& transform);

    // Reports an error of `code` at the assignment of `key` in the declaration of `object` (or
    // of the models it extends), with the source id of the document that holds it; logs an
    // error instead when no assignment has that name.
    void reportErrorFromKey(const std::string& key, std::uint64_t code,
                            const velmora::Core::Object& object);
    // The last target token of the member of the owner's declaration that made the object; a
    // token at line 0, column 0 when there is no owner or no such member.
    static velmora::Token getDeclarationToken(const velmora::Core::Object& object);

    // A new parentless frame at the connector: relative to its body for a connector on a body,
    // in world terms for one on a system. Error 15 for a connector held by anything else, error
    // 4 for a normal along the main axis; the frame is made all the same.
    kvo::FrameRef mapMateConnectorToFrame(const MateConnectorPtr& connector);

    // The index in the engine gear box's ratio list of gear number `gear` of the model gear box
    // (negative reverse, 0 neutral, positive forward): a number beyond the model's gears warns
    // and takes the highest gear of its direction; an index outside the engine's list logs an
    // error and is returned as it is. Raises std::runtime_error without either gear box.
    static int mapGearBoxGear(const GearBoxPtr& gearBox,
                              const kvo::ref_ptr<kvoDriveTrain::GearBox>& kvoGearBox,
                              std::int64_t gear);

private:
    // The error reporter; std::runtime_error when the mapper has none.
    velmora::ErrorReporter& reporter() const;
    // Where an error about an object is placed, and the source id of the document that says so.
    struct Position {
        velmora::Token token;
        std::string sourceId;
    };
    Position declarationPosition(const velmora::Core::Object& object) const;
    // A position in a document that a plug-in made of an imported file without lines: the file
    // is named with the element beside it (the object's path in the model, and a scene file
    // entry's uuid where the model has one), at the import's path in the importing file when
    // the document keeps its import.
    Position inImportedFile(Position position, const velmora::Core::Object& object) const;
    // Where the assignment of `key` in the object's declaration (or in the models it extends)
    // is; empty when no assignment has that name.
    std::optional<Position> memberPosition(const std::string& key,
                                           const velmora::Core::Object& object) const;
    void reportAt(std::uint64_t code, const velmora::Core::Object& object);
    // A warning that stands where an error about the object would, its position first as an
    // error line gives it: a hint beside an error whose own text says little.
    void warnAt(const velmora::Core::Object& object, const std::string& text) const;
    // The same error, reported with a string parameter.
    void reportAt(std::uint64_t code, const velmora::Core::Object& object,
                  const std::string& parameter);
    // Where the assignment of `key` in the object's declaration is, else where the object is
    // declared.
    Position memberOrDeclarationPosition(const std::string& key,
                                         const velmora::Core::Object& object) const;
    // An error of `code` at the assignment of `key` in the object's declaration, else at the
    // object's declaration.
    void reportAtMember(std::uint64_t code, const std::string& key,
                        const velmora::Core::Object& object);
    // The same error, reported with a string parameter.
    void reportAtMember(std::uint64_t code, const std::string& key,
                        const velmora::Core::Object& object, const std::string& parameter);
    // Returns `inRange`; when it is false, reports that the object's `key` of `value` is out of
    // range, at the assignment of `key`, else at the object's declaration.
    bool requireInRange(bool inRange, const std::string& key, const std::string& value,
                        const velmora::Core::Object& object);

    // The index of the object's members, made at its first use in a mapping.
    MemberIndex& membersOf(const velmora::Core::Object& object);

    kvoSDK::AssemblyRef mapSystemPass1(const SystemPtr& system);
    void mapSystemPass2(const SystemPtr& system, kvoSDK::Assembly& assembly);
    void mapSystemPass3(const SystemPtr& system, kvoSDK::Assembly& assembly);
    void mapSystemPass4(const SystemPtr& system, kvoSDK::Assembly& assembly);
    void mapSystemPass5(const SystemPtr& system, kvoSDK::Assembly& assembly);
    // Runs a pass on each sub-system that has an assembly, before the system's own entries.
    void forEachSubSystem(const SystemPtr& system,
                          void (VelmoraToKvoMapper::*pass)(const SystemPtr&, kvoSDK::Assembly&));
    void setKinematicallyControlled(const velmora::Physics3D::System& system);
    template <typename Actuator>
    void
    addActuators(const std::vector<std::pair<std::string, std::shared_ptr<Actuator>>>& entries);
    // Maps each mate of one kind with `mapSlack` when its clearance is a SlackClearance (void:
    // never), else with `map`; records and adds every joint made.
    template <typename MateType, typename SlackClearance, typename Joint, typename SlackJoint>
    void mapMates(const SystemPtr& system, kvoSDK::Assembly& assembly,
                  Joint (VelmoraToKvoMapper::*map)(const std::shared_ptr<MateType>&,
                                                   const std::string&, const SystemPtr&),
                  SlackJoint (VelmoraToKvoMapper::*mapSlack)(const std::shared_ptr<MateType>&,
                                                             const std::string&, const SystemPtr&));
    // Gears, gear boxes, differentials, torque converters, clutches, then combustion engines.
    void mapDriveTrain(const SystemPtr& system);

    // Each group below is the mapping of one kind of model entry, in its own source file.

    // Bodies, geometries, materials and observer frames.
    // Records one engine material per const model material; error 19 for a material that is
    // owned or not const. Default materials are skipped.
    void createEngineMaterial(const MaterialPtr& material);
    // mapMaterial, with error 25 at the material's density when that is negative or not finite.
    kvo::MaterialRef mapCheckedMaterial(velmora::Physics::Charges::Material& material);
    // createEngineMaterial of each direct contact geometry's material.
    void createGeometryMaterials(const velmora::Core::Object& holder);
    // The geometries of the holder's members that carry a "uuid" of a cached shape (only with a
    // shape cache), then those made from their fields.
    kvoCollide::GeometryRefVector mapHeldGeometries(const velmora::Core::Object& holder);
    // The holder's direct contact geometries not mapped yet, by kind: boxes, cylinders,
    // capsules, spheres, external meshes, convex meshes, triangle meshes.
    kvoCollide::GeometryRefVector mapObjectGeometries(const velmora::Core::Object& holder);
    kvoCollide::GeometryRef mapBox(const velmora::Physics3D::Charges::Box& box);
    kvoCollide::GeometryRef mapConvexMesh(const velmora::Physics3D::Charges::ConvexMesh& mesh);
    kvoCollide::GeometryRef
    mapExternalTriMeshGeometry(const velmora::Physics3D::Charges::ExternalTriMeshGeometry& mesh);
    kvoCollide::GeometryRef mapTriMesh(const velmora::Physics3D::Charges::TriMesh& mesh);
    // A geometry on the shape (a shapeless one for none) with the model geometry's properties.
    kvoCollide::GeometryRef makeGeometry(kvoCollide::Shape* shape,
                                         const velmora::Physics3D::Charges::ContactGeometry& model);
    void mapGeometryProperties(const velmora::Physics3D::Charges::ContactGeometry& model,
                               kvoCollide::Geometry& geometry);
    // A geometry on the shape cached under `uuid` (the first claim takes the shape, later ones a
    // clone); null when the cache holds no shape under it.
    kvoCollide::GeometryRef handleCachedShapes(const GeometryPtr& model, const std::string& uuid);
    // Null, with error 11, for a body without geometries or an explicit inertia tensor.
    kvo::RigidBodyRef mapBody(const RigidBodyPtr& body, kvoSDK::Assembly& assembly);
    // False when it reported error 12, 13 or 21. `cmTransform` may be null.
    bool mapMassProperties(kvo::RigidBody& body, const velmora::Physics3D::Bodies::Inertia& inertia,
                           const velmora::Math::AffineTransform* cmTransform);
    static void mapVelocities(kvo::RigidBody& engineBody,
                              const velmora::Physics3D::Bodies::RigidBody& body);
    // The frames the body's mate connectors ask for by annotation, added to the assembly.
    void mapBodyObserverFrames(const velmora::Physics3D::Bodies::RigidBody& body,
                               kvoSDK::Assembly& assembly);
    // The frames of the output's connectors that the assembly has none of the name of yet; the
    // world connector as `relative_to` needs none.
    void mapOutputObserverFrames(const OutputPtr& output, kvoSDK::Assembly& assembly);

    // Joints (MapJoints.cpp).
    using InteractionPtr = std::shared_ptr<velmora::Physics::Interactions::Interaction>;
    using FrictionPtr =
        std::shared_ptr<velmora::Physics::Interactions::Dissipation::DefaultFriction>;
    // A new engine joint of class Joint (one of the nine joint and slack joint classes) between
    // the bodies of the interaction's first two charges, attached at their connectors' frames;
    // the second body first when both have one, the world on the other side when only one has.
    // Enabled as the interaction is, with its kvo_solve_type. Error 2 at `name` in the system
    // when no connector belongs to a mapped body and none is redirected; the joint is made all
    // the same. Records a mate under its first charge. Never empty; not named, recorded
    // otherwise or added to anything.
    template <typename Joint>
    kvo::ref_ptr<Joint> createJoint(const InteractionPtr& interaction, const std::string& name,
                                    const SystemPtr& system);
    // Records a mate under its first charge (there is one) with the joint made for it.
    void recordMate(const velmora::Physics::Interactions::Interaction& mate,
                    const std::vector<std::shared_ptr<velmora::Physics::Charges::Charge>>& charges,
                    kvo::Constraint* joint);
    // The engine body of a connector's holder (a redirected connector's parent); null for none.
    kvo::RigidBodyRef connectorBody(const MateConnectorPtr& connector) const;
    // Dry friction sets the coefficient, limit frictions the minimum static force range; any
    // other kind of friction, or none, leaves the controller disabled.
    static void mapConstraintFriction(kvo::FrictionController& controller,
                                      const FrictionPtr& friction);
    // A hinge or prismatic, recorded as the mate's one-DOF joint, with the mate's friction.
    template <typename Joint, typename Mate>
    kvo::ref_ptr<Joint> mapOneDofMate(const std::shared_ptr<Mate>& mate, const std::string& name,
                                      const SystemPtr& system);
    kvo::HingeRef mapHingeMate(const HingePtr& hinge, const std::string& name,
                               const SystemPtr& system);
    kvo::SlackHingeJointRef mapSlackHingeMate(const HingePtr& hinge, const std::string& name,
                                              const SystemPtr& system);
    kvo::CylindricalJointRef mapCylindricalMate(const CylindricalPtr& cylindrical,
                                                const std::string& name, const SystemPtr& system);
    kvo::SlackCylindricalJointRef mapSlackCylindricalMate(const CylindricalPtr& cylindrical,
                                                          const std::string& name,
                                                          const SystemPtr& system);
    kvo::PrismaticRef mapPrismaticMate(const PrismaticPtr& prismatic, const std::string& name,
                                       const SystemPtr& system);
    kvo::SlackPrismaticJointRef mapSlackPrismaticMate(const PrismaticPtr& prismatic,
                                                      const std::string& name,
                                                      const SystemPtr& system);
    kvo::BallJointRef mapBallMate(const BallPtr& ball, const std::string& name,
                                  const SystemPtr& system);
    kvo::LockJointRef mapLockMate(const LockPtr& lock, const std::string& name,
                                  const SystemPtr& system);
    // A slack joint with the play of the mate's constant clearance, named and softened as the
    // mate says; slack joints get no friction.
    template <typename SlackJoint, typename Clearance, typename Mate>
    kvo::ref_ptr<SlackJoint> mapSlackMate(const std::shared_ptr<Mate>& mate,
                                          const std::string& name, const SystemPtr& system);
    kvo::SlackLockJointRef mapSlackLockMate(const LockPtr& lock, const std::string& name,
                                            const SystemPtr& system);

    // Surface contact definitions (MapSurfaceContacts.cpp).
    void mapSurfaceContactDefinition(const SurfaceContactModelPtr& model);
    // The recorded engine material of a contact model's material; one the first pass did not
    // record (a material on no geometry) is made, added to the simulation and recorded.
    kvo::MaterialRef contactEngineMaterial(const MaterialPtr& material);
    // The Young's modulus, damping and contact-area approach of the model's normal flexibility.
    void mapNormalFlexibility(const velmora::Physics::Interactions::SurfaceContact::Model& model,
                              kvo::ContactMaterial& contact) const;
    // The frame of the engine body or geometry of an oriented friction's reference; null without
    // a reference, and with error 2 or 9 when the reference has no engine counterpart.
    kvo::Frame* frictionReferenceFrame(const velmora::Core::Object& friction);

    // Drive train (MapDriveTrain.cpp), motors, ranges and springs (MapMotors.cpp), actuators
    // (MapActuators.cpp).
    kvoPowerLine::UnitRef mapRotationalBody(const RotationalBodyPtr& body);
    kvoPowerLine::ConnectorRef mapGear(const GearPtr& gear, const std::string& name,
                                       const SystemPtr& system);
    kvoPowerLine::ConnectorRef mapGearBox(const GearBoxPtr& gearBox, const std::string& name,
                                          const SystemPtr& system);
    kvoPowerLine::ConnectorRef mapDifferential(const DifferentialPtr& differential,
                                               const std::string& name, const SystemPtr& system);
    kvoPowerLine::ConnectorRef mapTorqueConverter(const TorqueConverterPtr& converter,
                                                  const std::string& name, const SystemPtr& system);
    kvoPowerLine::ConnectorRef mapClutch(const ClutchPtr& clutch, const std::string& name,
                                         const SystemPtr& system);
    kvoPowerLine::UnitRef mapCombustionEngine(const CombustionEnginePtr& engine,
                                              const std::string& name, const SystemPtr& system);
    // Joins the connector's side 0 to the unit of the shaft of the mate's first connector and
    // side 1 to that of its second; error 2 at the mate's member, and nothing joined, when
    // either has no shaft with a unit.
    void connectBetweenShafts(const velmora::Physics1D::Interactions::Mate& mate,
                              kvoPowerLine::Connector& connector, const std::string& name,
                              const SystemPtr& system);
    // Pass 5 of one system: velocity and effort motors, shaft velocity motors, ranges and
    // springs, in this order, each kind in entry order.
    void mapMotorsRangesAndSprings(const SystemPtr& system, kvoSDK::Assembly& assembly);
    // A mate recorded under its first connector: its second connector (null with one) and
    // number of connectors, its class, the hinge or prismatic, or the cylindrical joint, made
    // for it (slack ones included; none for the other kinds), and which of that joint's own
    // motors, ranges and locks an interaction has taken.
    struct MappedMate {
        const velmora::Physics::Interactions::Interaction* mate = nullptr;
        const velmora::Core::Object* secondCharge = nullptr;
        std::size_t chargeCount = 0;
        bool hinge = false;
        bool prismatic = false;
        bool cylindrical = false;
        kvo::ref_ptr<kvo::Constraint1DOF> oneDof;
        kvo::ref_ptr<kvo::Constraint2DOF> twoDof;
        // One bit per own controller: motor, range and lock of degree of freedom 0, then of 1.
        std::uint8_t usedControllers = 0;
        // The next record of the same first connector; none for the last.
        std::size_t next = none;
        static constexpr std::size_t none = static_cast<std::size_t>(-1);
    };
    // The mapped mate an interaction acts on: the first, in mapping order, of the mates under
    // its first connector, itself skipped, with one connector when it has one, or with the same
    // second connector when it has two. None for no connector, three or more, or no match.
    // Its place among the records; MappedMate::none without one.
    std::size_t findMateForInteraction(const InteractionPtr& interaction) const;
    // Sets up the joint controller of an interaction whose mate's record is at `mate`: the own
    // controller of the kind of its mate's joint the first time, a secondary controller on it
    // after that, or, without a mapped mate of the joint's kind, a joint of its own (in no map)
    // that only its controller acts on. Joint is kvo::Hinge for the rotational kinds,
    // kvo::Prismatic for the linear ones.
    template <typename Joint, typename Controller, typename Model, typename Recipe>
    void mapInteraction1DOF(const std::shared_ptr<Model>& interaction, std::size_t mate,
                            kvoSDK::Assembly& assembly, const std::string& name,
                            const SystemPtr& system, const Recipe& configure);
    // A velocity constraint on the unit of the shaft of the motor's first connector; null
    // without one.
    kvoDriveTrain::VelocityConstraintRef mapVelocityMotor1D(
        const std::shared_ptr<velmora::Physics1D::Interactions::RotationalVelocityMotor>& motor)
        const;
    void mapActuators();

    // Terrain and shovels (MapTerrain.cpp), tracks (MapTracks.cpp, their settings in
    // MapTrackProperties.cpp). A size out of range reports error 20 and makes nothing.
    kvoSDK::AssemblyRef mapTerrain(const TerrainPtr& terrain);
    bool terrainSizesInRange(const velmora::Terrain::Terrain& terrain);
    // The library material, engine material and density of a terrain whose material is not the
    // default one; error 18 when the library has no material of the name.
    void mapTerrainMaterial(const velmora::Terrain::Terrain& terrain,
                            kvoTerrain::Terrain& engineTerrain);
    void mapShovel(const ShovelPtr& shovel);
    kvo::ref_ptr<kvoVehicle::Track> mapTrackSystem(const TrackSystemPtr& system);
    void mapRoadWheel(kvoVehicle::Track& track,
                      const std::shared_ptr<velmora::Vehicles::Tracks::RoadWheel>& wheel);
    // The track's material from the link box's, and the nodes, each with the link box sized
    // for it and the link description's mass properties.
    void mapBoxLinks(kvoVehicle::Track& track,
                     const velmora::Vehicles::Tracks::BoxLinkDescription& links);

    // Collision groups and kinematic locks (MapCollisionGroups.cpp), vacuum grippers
    // (MapVacuumGrippers.cpp).
    kvo::MergedBodyRef mapKinematicLock(const KinematicLockPtr& lock);
    // Puts the group's name on every engine geometry of the systems (tracks included), bodies
    // and geometries it lists; geometries of no mapped rigid body never join.
    void mapCollisionGroup(const CollisionGroupPtr& group);
    void mapSystemToCollisionGroup(const SystemPtr& system, const std::string& group);
    void mapBodyToCollisionGroup(const velmora::Physics3D::Bodies::Body& body,
                                 const std::string& group);
    void mapGeometryToCollisionGroup(const velmora::Physics3D::Charges::ContactGeometry& geometry,
                                     const std::string& group);
    // The disabled pairs of the sub-systems, depth first, then the system's own.
    void disableCollisionPairs(const SystemPtr& system);
    // One suction gripper per holder that has an engine body, holders in the order of the cup
    // list; the first is named after the gripper.
    std::vector<kvo::ref_ptr<kvoModel::SuctionGripper>>
    mapVacuumGripper(const VacuumGripperPtr& gripper, kvoSDK::Assembly& assembly);
    // The cup on its gripper's holder, fed by the gripper's vacuum system; empty when the cup's
    // body has no engine body.
    kvoModel::SuctionCupRef
    mapSuctionCup(const std::shared_ptr<velmora::Robotics::EndEffectors::SuctionCup>& cup,
                  kvoModel::SuctionGripper& gripper);
    // The deformer of a six-degree-of-freedom cup's mesh and the toggler of its joints, when its
    // geometry is a mapped triangle mesh.
    void addSuctionCupListeners(const velmora::Robotics::EndEffectors::SixDofSuctionCup& cup,
                                kvoModel::SuctionCup& engineCup, kvoModel::SuctionGripper& gripper);

    kvo::observer_ptr<kvoSDK::Simulation> m_simulation;
    kvoPowerLine::PowerLineRef m_powerLine;
    std::string m_sourceId;
    std::shared_ptr<velmora::ErrorReporter> m_errorReporter;
    std::shared_ptr<KvoCache> m_kvoCache;
    std::shared_ptr<VelmoraMaterialManager> m_materialManager;
    // The actuators met by pass 4, in the order met.
    std::vector<std::shared_ptr<velmora::Core::Object>> m_actuators;
    std::unordered_set<const velmora::Core::Object*> m_actuatorSet;
    // The mate connectors given an observer frame by the mapping under way: one frame each.
    std::unordered_set<const velmora::Core::Object*> m_observedConnectors;
    std::vector<kvoSDK::EventListenerRef> m_eventListeners;
    // The member indexes of the systems and bodies of the mapping under way.
    MemberIndexes m_memberIndexes;
    std::unordered_map<SystemPtr, kvoSDK::AssemblyRef> m_systemAssemblies;
    std::unordered_map<RigidBodyPtr, kvo::RigidBodyRef> m_rigidBodies;
    // Every joint made by pass 4, by its model interaction.
    std::unordered_map<std::shared_ptr<velmora::Physics::Interactions::Interaction>,
                       kvo::ConstraintRef>
        m_interactions;
    std::unordered_map<RotationalBodyPtr, kvoPowerLine::UnitRef> m_shafts;
    std::unordered_map<SystemPtr, kvo::FrameRef> m_systemFrames;
    std::unordered_map<GeometryPtr, kvoCollide::GeometryRef> m_geometries;
    std::unordered_map<MaterialPtr, kvo::MaterialRef> m_materials;
    std::unordered_map<TerrainPtr, kvo::ref_ptr<kvoTerrain::Terrain>> m_terrains;
    TracksMap m_tracks;
    // The mates of the joints made, in the order made, each record holding what the motors,
    // ranges and springs on the same connectors ask of the mate, so that they read neither the
    // mate nor a map of joints again; one array, each record beside the one made before it.
    std::vector<MappedMate> m_mappedMates;
    // The first and last of the records of each mate's first connector, the records of one
    // connector chained in the order made (a multimap would not keep that order for equal
    // keys).
    struct MateChain {
        std::size_t first;
        std::size_t last;
    };
    std::unordered_map<const velmora::Core::Object*, MateChain> m_connectorToMate;
};

} // namespace kvovelmora
