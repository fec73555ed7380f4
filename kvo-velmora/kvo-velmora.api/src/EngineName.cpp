#include "kvovelmora/EngineName.h"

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

} // namespace kvovelmora
