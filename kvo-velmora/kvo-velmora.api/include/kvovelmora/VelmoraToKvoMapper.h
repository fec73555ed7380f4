#pragma once

#include "kvovelmora/KvoCache.h"
#include "kvovelmora/VelmoraMaterialManager.h"

#include "kvo/AffineMatrix4x4.h"
#include "kvo/Frame.h"
#include "kvo/Material.h"
#include "kvo/Name.h"
#include "kvo/ObserverFrame.h"
#include "kvo/RigidBody.h"
#include "kvo/Vec3.h"
#include "kvoCollide/Geometry.h"
#include "kvoPowerLine/PowerLine.h"
#include "kvoSDK/Assembly.h"
#include "kvoSDK/EventListener.h"
#include "kvoSDK/Simulation.h"
#include "kvoVehicle/Track.h"
#include "velmora/ErrorReporter.h"
#include "velmora/Math/AffineTransform.h"
#include "velmora/Math/Vec3.h"
#include "velmora/Object.h"
#include "velmora/Physics/Charges/Material.h"
#include "velmora/Physics3D/Bodies/Inertia.h"
#include "velmora/Physics3D/Bodies/RigidBody.h"
#include "velmora/Physics3D/Charges/Box.h"
#include "velmora/Physics3D/Charges/ContactGeometry.h"
#include "velmora/Physics3D/Charges/ConvexMesh.h"
#include "velmora/Physics3D/Charges/ExternalTriMeshGeometry.h"
#include "velmora/Physics3D/Charges/MateConnector.h"
#include "velmora/Physics3D/Charges/TriMesh.h"
#include "velmora/Physics3D/System.h"
#include "velmora/Token.h"
#include "velmora/Vehicles/Tracks/System.h"

#include <cstdint>
#include <memory>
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

    // Raises std::runtime_error without a simulation or an error reporter.
    VelmoraToKvoMapper(kvoSDK::Simulation* simulation, std::string sourceId,
                       std::shared_ptr<KvoCache> kvoCache = nullptr,
                       std::shared_ptr<VelmoraMaterialManager> materialManager = nullptr,
                       std::shared_ptr<velmora::ErrorReporter> errorReporter =
                           std::make_shared<velmora::ErrorReporter>());

    // The assembly that holds everything mapped and the power line "VelmoraPowerLine"; never
    // empty. Raises std::runtime_error for a null object.
    kvoSDK::AssemblyRef mapObject(const std::shared_ptr<velmora::Core::Object>& object);

    kvoSDK::Simulation* getSimulation() const { return m_simulation; }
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

    // Reports an error of `code` at the assignment of `key` in the declaration of `object` (or
    // of the models it extends), with the source id of the document that holds it; logs an
    // error instead when no assignment has that name.
    void reportErrorFromKey(const std::string& key, std::uint64_t code,
                            const velmora::Core::Object& object);
    // The last target token of the member of the owner's declaration that made the object; a
    // token at line 0, column 0 when there is no owner or no such member.
    static velmora::Token getDeclarationToken(const velmora::Core::Object& object);

private:
    // Where an error about an object is placed, and the source id of the document that says so.
    struct Position {
        velmora::Token token;
        std::string sourceId;
    };
    Position declarationPosition(const velmora::Core::Object& object) const;
    void reportAt(std::uint64_t code, const velmora::Core::Object& object);
    // The same error, reported with a string parameter.
    void reportAt(std::uint64_t code, const velmora::Core::Object& object,
                  const std::string& parameter);

    kvoSDK::AssemblyRef mapSystemPass1(const SystemPtr& system);
    void mapSystemPass2(const SystemPtr& system, kvoSDK::Assembly& assembly);
    void mapSystemPass3(const SystemPtr& system, kvoSDK::Assembly& assembly);
    void mapSystemPass4(const SystemPtr& system, kvoSDK::Assembly& assembly);
    void mapSystemPass5(const SystemPtr& system, kvoSDK::Assembly& assembly);
    // Runs a pass on each sub-system that has an assembly, before the system's own entries.
    void forEachSubSystem(const SystemPtr& system,
                          void (VelmoraToKvoMapper::*pass)(const SystemPtr&, kvoSDK::Assembly&));
    void setKinematicallyControlled(const velmora::Physics3D::System& system);

    // Bodies, geometries, materials.
    // Records one engine material per const model material; error 19 for a material that is
    // owned or not const. Default materials are skipped.
    void createEngineMaterial(const MaterialPtr& material);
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
    // False when it reported error 12 or 13.
    bool mapMassProperties(kvo::RigidBody& body, const velmora::Physics3D::Bodies::Inertia& inertia,
                           const std::shared_ptr<velmora::Math::AffineTransform>& cmTransform);
    static void mapVelocities(kvo::RigidBody& engineBody,
                              const velmora::Physics3D::Bodies::RigidBody& body);

    // Operations that the mapping of joints, the drive train, terrains, tracks, grippers and
    // collision groups will fill; until then they map nothing.
    void mapShafts(const SystemPtr& system);
    void mapTerrains(const SystemPtr& system, kvoSDK::Assembly& assembly);
    void mapTrackSystems(const SystemPtr& system, kvoSDK::Assembly& assembly);
    void mapConstraintsAndDriveTrain(const SystemPtr& system, kvoSDK::Assembly& assembly);
    void mapGrippersShovelsAndOutputs(const SystemPtr& system, kvoSDK::Assembly& assembly);
    void mapMotorsRangesAndSprings(const SystemPtr& system, kvoSDK::Assembly& assembly);
    void disableCollisionPairs(const SystemPtr& system);
    void mapActuators();

    kvoSDK::Simulation* m_simulation;
    kvoPowerLine::PowerLineRef m_powerLine;
    std::string m_sourceId;
    std::shared_ptr<velmora::ErrorReporter> m_errorReporter;
    std::shared_ptr<KvoCache> m_kvoCache;
    std::shared_ptr<VelmoraMaterialManager> m_materialManager;
    // The actuators met by pass 4, in the order met.
    std::vector<std::shared_ptr<velmora::Core::Object>> m_actuators;
    std::unordered_set<const velmora::Core::Object*> m_actuatorSet;
    std::vector<kvoSDK::EventListenerRef> m_eventListeners;
    std::unordered_map<SystemPtr, kvoSDK::AssemblyRef> m_systemAssemblies;
    std::unordered_map<RigidBodyPtr, kvo::RigidBodyRef> m_rigidBodies;
    std::unordered_map<SystemPtr, kvo::FrameRef> m_systemFrames;
    std::unordered_map<GeometryPtr, kvoCollide::GeometryRef> m_geometries;
    std::unordered_map<MaterialPtr, kvo::MaterialRef> m_materials;
    TracksMap m_tracks;
};

} // namespace kvovelmora
