#include "kvovelmora/EngineName.h"

#include "kvoSDK/KeyPiece.h"
#include "velmora/Physics3D/System.h"

#include <algorithm>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace kvovelmora {

std::string engineName(const velmora::Core::Object& object)
{
    const std::string& name = object.getName();
    const auto owner = object.getOwner();
    if (!owner) {
        return name;
    }
    // What follows the owner's name is the member's own name, dots and all ("link_1.001").
    const std::string& ownerName = owner->getName();
    if (name.size() > ownerName.size() + 1 && name.starts_with(ownerName) &&
        name[ownerName.size()] == '.') {
        return name.substr(ownerName.size() + 1);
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

std::vector<std::string> enclosingEngineNames(const velmora::Core::Object& object)
{
    // The enclosing systems, innermost first; the root, which has no owner, is not among them.
    std::vector<std::string> names;
    for (auto owner = object.getOwner(); owner && owner->getOwner(); owner = owner->getOwner()) {
        if (isSystem(*owner)) {
            names.push_back(engineName(*owner));
        }
    }
    std::reverse(names.begin(), names.end());
    return names;
}

std::string enginePath(const velmora::Core::Object& object)
{
    std::string path;
    for (const auto& name : enclosingEngineNames(object)) {
        path += kvoSDK::keyPiece(name);
        path += '.';
    }
    return path + kvoSDK::keyPiece(engineName(object));
}

} // namespace kvovelmora
