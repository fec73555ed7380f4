#pragma once

#include "kvovelmora/KvoCache.h"
#include "kvovelmora/VelmoraMaterialManager.h"

#include "kvo/AffineMatrix4x4.h"
#include "kvo/Frame.h"
#include "kvo/Name.h"
#include "kvo/RigidBody.h"
#include "kvo/Vec3.h"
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
#include "velmora/Physics3D/Bodies/RigidBody.h"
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

    kvoSDK::AssemblyRef mapSystemPass1(const SystemPtr& system);
    void mapSystemPass2(const SystemPtr& system, kvoSDK::Assembly& assembly);
    void mapSystemPass3(const SystemPtr& system, kvoSDK::Assembly& assembly);
    void mapSystemPass4(const SystemPtr& system, kvoSDK::Assembly& assembly);
    void mapSystemPass5(const SystemPtr& system, kvoSDK::Assembly& assembly);
    // Runs a pass on each sub-system that has an assembly, before the system's own entries.
    void forEachSubSystem(const SystemPtr& system,
                          void (VelmoraToKvoMapper::*pass)(const SystemPtr&, kvoSDK::Assembly&));
    void setKinematicallyControlled(const velmora::Physics3D::System& system);

    // Operations that the mapping of bodies, geometries, materials, joints, the drive train,
    // terrains, tracks, grippers and collision groups will fill; until then they map nothing.
    kvo::RigidBodyRef mapBody(const RigidBodyPtr& body);
    void createEngineMaterial(const std::shared_ptr<velmora::Physics::Charges::Material>& material);
    void mapSystemGeometries(const SystemPtr& system, kvoSDK::Assembly& assembly);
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
    TracksMap m_tracks;
};

} // namespace kvovelmora
