#include "kvovelmora/EngineName.h"

#include "velmora/Physics3D/System.h"

#include <memory>
#include <typeinfo>
#include <unordered_map>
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

namespace {

// Whether the object is a Physics3D system, tested once per class and thread: on the long class
// chains of robots and their joints the test costs more than the rest of a path, and the signal
// listeners make a path for every signal of every step. A class whose type_info has two
// addresses (one per shared library) is tested once for each.
bool isSystem(const velmora::Core::Object& object)
{
    thread_local std::unordered_map<const std::type_info*, bool> tested;
    const auto [found, added] = tested.try_emplace(&typeid(object), false);
    if (added) {
        found->second = dynamic_cast<const velmora::Physics3D::System*>(&object) != nullptr;
    }
    return found->second;
}

} // namespace

std::string enginePath(const velmora::Core::Object& object)
{
    // The enclosing systems, innermost first; the root, which has no owner, is not among them.
    std::vector<std::shared_ptr<velmora::Core::Object>> systems;
    for (auto owner = object.getOwner(); owner && owner->getOwner(); owner = owner->getOwner()) {
        if (isSystem(*owner)) {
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
