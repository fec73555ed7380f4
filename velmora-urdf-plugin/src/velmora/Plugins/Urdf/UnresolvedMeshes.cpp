// The word about package references that no package path of the loaded model resolved: the
// mesh keeps a name no file is found by.

#include "velmora/Plugins/Urdf/UrdfPlugin.h"

#include "velmora/Log.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::Plugins::Urdf {

namespace {

// The contact and the visual meshes, by the type names the evaluated objects carry.
bool isMesh(const Core::Object& object)
{
    static constexpr std::string_view meshTypes[]{
        "velmora::Physics3D::Charges::ExternalTriMeshGeometry",
        "velmora::Visuals::Geometries::ExternalTriMeshGeometry"};
    const auto& names = object.getTypeNames();
    return std::any_of(std::begin(meshTypes), std::end(meshTypes), [&](std::string_view type) {
        return std::find(names.begin(), names.end(), type) != names.end();
    });
}

// The name under which the object is a member of its owner (an object's own name is its whole
// path: Scene.arm.base_link); empty without an object.
std::string memberName(const std::shared_ptr<Core::Object>& object)
{
    if (!object) {
        return {};
    }
    const auto& name = object->getName();
    const auto owner = object->getOwner();
    const auto prefix = owner ? owner->getName() + "." : std::string();
    return !prefix.empty() && name.starts_with(prefix) ? name.substr(prefix.size()) : name;
}

} // namespace

void UrdfPlugin::checkInitialised(const Core::ObjectSet& objects)
{
    // The body holding each unresolved mesh, and the mesh's name; sorted, so that the warnings
    // come in the same order at every load.
    std::vector<std::pair<std::string, std::string>> unresolved;
    for (const auto& object : objects) {
        if (!isMesh(*object)) {
            continue;
        }
        const auto path = object->getDynamic("path");
        if (!path.isString() || !path.asString().starts_with("package://")) {
            continue;
        }
        unresolved.emplace_back(memberName(object->getOwner()), path.asString());
    }
    std::sort(unresolved.begin(), unresolved.end());
    for (const auto& [link, mesh] : unresolved) {
        VELMORA_LOG_WARN("URDF link {}: no package path resolves the mesh {}", link, mesh);
    }
}

} // namespace velmora::Plugins::Urdf
