#include "kvovelmora/EngineName.h"

#include "velmora/Physics3D/System.h"

#include <iterator>
#include <memory>
#include <vector>

namespace kvovelmora {

std::string engineName(const velmora::Core::Object& object)
{
    const std::string& name = object.getName();
    if (!object.getOwner()) {
        return name;
    }
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

std::string enginePath(const velmora::Core::Object& object)
{
    // The enclosing systems, innermost first; the root, which has no owner, is not among them.
    std::vector<std::shared_ptr<velmora::Core::Object>> systems;
    for (auto owner = object.getOwner(); owner && owner->getOwner(); owner = owner->getOwner()) {
        if (dynamic_cast<const velmora::Physics3D::System*>(owner.get())) {
            systems.push_back(owner);
        }
    }
    std::string path;
    for (auto system = systems.rbegin(); system != systems.rend(); ++system) {
        path += engineName(**system);
        path += '.';
    }
    return path + engineName(object);
}

} // namespace kvovelmora
