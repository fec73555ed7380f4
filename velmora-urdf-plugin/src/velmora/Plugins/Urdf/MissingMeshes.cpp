// The word about the meshes of robot links that name no file once every package path of the
// loaded model ran: a package reference that none resolved, or a file that does not exist.

#include "velmora/Plugins/Urdf/UrdfPlugin.h"

#include "velmora/Log.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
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

} // namespace

void UrdfPlugin::checkInitialised(const Core::ObjectSet& objects)
{
    // The link of each faulty mesh and the fault; sorted, so that the warnings come in the same
    // order at every load.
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
    for (const auto& [link, found] : faults) {
        VELMORA_LOG_WARN("Link {}: {}", link, found);
    }
}

} // namespace velmora::Plugins::Urdf
