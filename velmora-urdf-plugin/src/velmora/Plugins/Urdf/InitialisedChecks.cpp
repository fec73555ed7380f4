// The word about imported robots once every value of the loaded model is known: the meshes of
// links that name no file (a package reference that no package path resolved, or a file that
// does not exist), and the joints whose motors the model leaves without effort.

#include "velmora/Plugins/Urdf/UrdfPlugin.h"

#include "UrdfPluginImpl.h"

#include "velmora/Any.h"
#include "velmora/Log.h"
#include "velmora/ModelDeclaration.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

namespace velmora::Plugins::Urdf {

namespace {

namespace fs = std::filesystem;

bool hasType(const Core::Object& object, std::string_view type)
{
    const auto& names = object.getTypeNames();
    return std::find(names.begin(), names.end(), type) != names.end();
}

// The contact and the visual meshes, by the type names the evaluated objects carry.
bool isMesh(const Core::Object& object)
{
    return hasType(object, "velmora::Physics3D::Charges::ExternalTriMeshGeometry") ||
           hasType(object, "velmora::Visuals::Geometries::ExternalTriMeshGeometry");
}

// The name under which the object is a member of its owner (an object's own name is its whole
// path: Scene.arm.base_link).
std::string memberName(const Core::Object& object)
{
    const auto& name = object.getName();
    const auto owner = object.getOwner();
    const auto prefix = owner ? owner->getName() + "." : std::string();
    return !prefix.empty() && name.starts_with(prefix) ? name.substr(prefix.size()) : name;
}

// What is wrong with a mesh name after initialisation; empty when nothing is. A relative name
// is left alone: the import makes every name of a URDF file absolute.
std::string fault(const std::string& mesh)
{
    if (mesh.starts_with("package://")) {
        return "no package path resolves the mesh " + mesh;
    }
    std::error_code error;
    if (fs::path(mesh).is_absolute() && !fs::is_regular_file(mesh, error)) {
        return "the mesh file " + mesh + " does not exist";
    }
    return {};
}

// One warning for each link and faulty mesh name (a link's contact and visual often name the
// same file), sorted, so that they come in the same order at every load.
void warnAboutMissingMeshes(const Core::ObjectSet& objects)
{
    std::vector<std::pair<std::string, std::string>> faults;
    for (const auto& object : objects) {
        const auto link = object->getOwner();
        if (!link || !hasType(*link, "velmora::Robotics::Links::RigidLink") || !isMesh(*object)) {
            continue;
        }
        const auto path = object->getDynamic("path");
        if (auto found = path.isString() ? fault(path.asString()) : std::string(); !found.empty()) {
            faults.emplace_back(memberName(*link), std::move(found));
        }
    }
    std::sort(faults.begin(), faults.end());
    faults.erase(std::unique(faults.begin(), faults.end()), faults.end());
    for (const auto& [link, found] : faults) {
        VELMORA_LOG_WARN("Link {}: {}", link, found);
    }
}

// Whether the object's model is the declaration or extends it.
bool isOfModel(const Core::Object& object, const ModelDeclaration* declaration)
{
    std::unordered_set<const ModelDeclaration*> passed;
    for (const ModelDeclaration* model = object.getDeclaration().get();
         model != nullptr && passed.insert(model).second; model = model->getBaseModel().get()) {
        if (model == declaration) {
            return true;
        }
    }
    return false;
}

// The real value of the object's member; none where it has no such member.
std::optional<double> realMember(const Core::Object& object, const std::string& name)
{
    const Core::Any value = object.getDynamic(name);
    return value.isReal() ? std::optional<double>(value.asReal()) : std::nullopt;
}

// Whether the joint `member` of the robot has an actuator whose effort bounds are both 0.
bool leftWithoutEffort(const Core::Object& robot, const std::string& member)
{
    const Core::Any joint = robot.getDynamic(member);
    const auto jointObject = joint.isObject() ? joint.asObject() : nullptr;
    const Core::Any actuator = jointObject ? jointObject->getDynamic("actuator") : Core::Any();
    const auto actuatorObject = actuator.isObject() ? actuator.asObject() : nullptr;
    return actuatorObject && realMember(*actuatorObject, "min_effort") == 0.0 &&
           realMember(*actuatorObject, "max_effort") == 0.0;
}

// One warning for each robot and joint of an effort limit of 0 whose bounds the model did not
// set: by robot, in the order of the joints in the URDF.
void warnAboutZeroEfforts(const std::vector<UrdfPluginImpl::ZeroEffortJoint>& joints,
                          const Core::ObjectSet& objects)
{
    if (joints.empty()) {
        return;
    }
    // The robot's path in the model that holds it, then the joint's place among the joints.
    std::vector<std::pair<std::string, std::size_t>> unset;
    for (const auto& object : objects) {
        for (std::size_t i = 0; i < joints.size(); ++i) {
            const auto robot = joints[i].robot.lock();
            if (robot && isOfModel(*object, robot.get()) &&
                leftWithoutEffort(*object, joints[i].member)) {
                unset.emplace_back(object->getOwner() ? memberName(*object) + "." : "", i);
            }
        }
    }
    // Robots of one member in several copies of a model are set in that model, once.
    std::sort(unset.begin(), unset.end());
    unset.erase(std::unique(unset.begin(), unset.end()), unset.end());
    for (const auto& [holder, i] : unset) {
        const std::string actuator = holder + joints[i].actuator;
        VELMORA_LOG_WARN("Joint {} has the effort limit 0: a motor as its actuator exerts no "
                         "force or torque. Set {}.min_effort and {}.max_effort in the model that "
                         "uses the robot to let it drive the joint",
                         joints[i].joint, actuator, actuator);
    }
}

} // namespace

void UrdfPlugin::checkInitialised(const Core::ObjectSet& objects)
{
    warnAboutMissingMeshes(objects);
    warnAboutZeroEfforts(m_impl->zeroEffortJoints(), objects);
}

} // namespace velmora::Plugins::Urdf
