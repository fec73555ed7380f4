#include "kvovelmora/VelmoraToKvoMapper.h"

#include "kvovelmora/EngineName.h"
#include "kvovelmora/SuctionCupStateToggler.h"

#include "kvoCollide/Trimesh.h"
#include "kvoUtil/TrimeshDeformer.h"
#include "velmora/Log.h"
#include "velmora/Physics3D/Charges/ExternalTriMeshGeometry.h"
#include "velmora/Physics3D/Charges/RedirectedMateConnector.h"
#include "velmora/Robotics/EndEffectors/ConstantVacuumSystem.h"
#include "velmora/Robotics/EndEffectors/SixDofSuctionCup.h"
#include "velmora/Robotics/EndEffectors/SixDofSuctionCupJoint.h"
#include "velmora/Robotics/EndEffectors/SuctionCup.h"
#include "velmora/Robotics/EndEffectors/VacuumGripper.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <utility>

namespace kvovelmora {

namespace {

using velmora::Robotics::EndEffectors::SuctionCup;

// The level a vacuum gripper's source holds; a source of another kind stands for 0.5.
double vacuumLevelOf(const velmora::Robotics::EndEffectors::VacuumGripper& gripper)
{
    const auto constant =
        std::dynamic_pointer_cast<velmora::Robotics::EndEffectors::ConstantVacuumSystem>(
            gripper.vacuum_system());
    return constant ? constant->vacuum_level() : 0.5;
}

// The body that holds a cup: its gripper connector's redirected parent; null for none.
std::shared_ptr<velmora::Physics3D::Bodies::Body> holderOf(const SuctionCup& cup)
{
    const auto connector = cup.gripper_connector();
    return connector ? connector->redirected_parent() : nullptr;
}

// The engine vector of a model vector; zero for none.
kvo::Vec3 vectorOf(const std::shared_ptr<velmora::Math::Vec3>& vector)
{
    return vector ? VelmoraToKvoMapper::mapVec3(*vector, 1.0) : kvo::Vec3();
}

// The first triangle mesh among a geometry's shapes; null for none.
kvoCollide::Trimesh* firstTrimesh(const kvoCollide::Geometry& geometry)
{
    for (const auto& shape : geometry.getShapes()) {
        if (auto* trimesh = dynamic_cast<kvoCollide::Trimesh*>(shape.get())) {
            return trimesh;
        }
    }
    return nullptr;
}

} // namespace

std::vector<kvo::ref_ptr<kvoModel::SuctionGripper>>
VelmoraToKvoMapper::mapVacuumGripper(const VacuumGripperPtr& gripper, kvoSDK::Assembly& assembly)
{
    // The cups of each holder, holders in the order of the cup list.
    std::vector<std::pair<std::shared_ptr<velmora::Physics3D::Bodies::Body>,
                          std::vector<std::shared_ptr<SuctionCup>>>>
        holders;
    std::unordered_map<const velmora::Core::Object*, std::size_t> holderIndex;
    for (const auto& cup : gripper->suction_cups()) {
        const auto holder = cup ? holderOf(*cup) : nullptr;
        if (!holder) {
            continue;
        }
        const auto [found, added] = holderIndex.emplace(holder.get(), holders.size());
        if (added) {
            holders.emplace_back(holder, std::vector<std::shared_ptr<SuctionCup>>());
        }
        holders[found->second].second.push_back(cup);
    }

    std::vector<kvo::ref_ptr<kvoModel::SuctionGripper>> grippers;
    for (const auto& [holder, cups] : holders) {
        const kvo::RigidBodyRef holderBody = lookupKvoRigidBody(
            std::dynamic_pointer_cast<velmora::Physics3D::Bodies::RigidBody>(holder));
        if (!holderBody) {
            continue;
        }
        kvo::ref_ptr<kvoModel::SuctionGripper> suctionGripper =
            new kvoModel::SuctionGripper(holderBody.get());
        if (grippers.empty()) {
            suctionGripper->setName(mapName(engineName(*gripper)));
        }
        const auto& bodies = assembly.getRigidBodies();
        if (std::find(bodies.begin(), bodies.end(), holderBody) == bodies.end()) {
            VELMORA_LOG_WARN("Holder not defined in same system as VacuumGripper, implement "
                             "assembly = getAssembly(kvo_body)");
        }
        suctionGripper->setVacuumSystem(new kvoModel::VacuumSystem(vacuumLevelOf(*gripper)));
        suctionGripper->getVacuumSystem()->setEnablePump(gripper->activated());
        for (const auto& cup : cups) {
            if (const kvoModel::SuctionCupRef engineCup = mapSuctionCup(cup, *suctionGripper)) {
                suctionGripper->addSuctionCup(engineCup.get());
            }
        }
        grippers.push_back(suctionGripper);
    }
    return grippers;
}

kvoModel::SuctionCupRef VelmoraToKvoMapper::mapSuctionCup(const std::shared_ptr<SuctionCup>& cup,
                                                          kvoModel::SuctionGripper& gripper)
{
    const kvo::RigidBodyRef body = lookupKvoRigidBody(cup->body());
    if (!body) {
        return {};
    }
    kvoModel::SuctionCupRef engineCup = new kvoModel::SuctionCup(
        body.get(), cup->lip_radius(), cup->resting_height(), 8, vectorOf(cup->lip_normal()), 0.01);
    if (const auto sixDof =
            std::dynamic_pointer_cast<velmora::Robotics::EndEffectors::SixDofSuctionCup>(cup)) {
        addSuctionCupListeners(*sixDof, *engineCup, gripper);
    }
    return engineCup;
}

// The cup body is left where its system's assembly places it: the cup's local transform is
// already the frame of that assembly, and applying it to the body again would move the body
// away from where the model and its joints have it.
void VelmoraToKvoMapper::addSuctionCupListeners(
    const velmora::Robotics::EndEffectors::SixDofSuctionCup& cup, kvoModel::SuctionCup& engineCup,
    kvoModel::SuctionGripper& gripper)
{
    const auto geometry = m_geometries.find(cup.geometry());
    if (geometry == m_geometries.end()) {
        return;
    }
    kvoCollide::Trimesh* trimesh = firstTrimesh(*geometry->second);
    if (trimesh == nullptr) {
        return;
    }
    kvo::ref_ptr<kvoUtil::TrimeshDeformer> deformer =
        new kvoUtil::TrimeshDeformer(trimesh, geometry->second.get());
    deformer->setEnableUpdateCollisionGeometry(false);

    kvo::FrameRef holderFrame = new kvo::Frame();
    holderFrame->setParent(gripper.getHolderRigidBody()->getFrame());
    if (const auto connector = cup.gripper_connector()) {
        holderFrame->setLocalTranslate(vectorOf(connector->position()));
    }
    kvo::FrameRef cupFrame = new kvo::Frame();
    cupFrame->setParent(engineCup.getRigidBody()->getFrame());

    deformer->activateDualFrameInterapolation(cupFrame.get(), holderFrame.get(),
                                              vectorOf(cup.local_geometry_axis()));
    m_eventListeners.push_back(deformer.get());

    const auto engineJoint = [this](const auto& joint) -> kvo::Constraint* {
        const auto found = m_interactions.find(joint);
        return found == m_interactions.end() ? nullptr : found->second.get();
    };
    m_eventListeners.push_back(new SuctionCupStateToggler(
        &engineCup, holderFrame.get(), cupFrame.get(), engineJoint(cup.collapsed_joint()),
        engineJoint(cup.resting_joint()), gripper.getVacuumSystem()));
}

} // namespace kvovelmora
