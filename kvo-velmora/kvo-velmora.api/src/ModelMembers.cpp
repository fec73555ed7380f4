#include "kvovelmora/ModelMembers.h"

#include <stdexcept>

namespace kvovelmora {

std::shared_ptr<velmora::Core::Object>
modelMember(const std::shared_ptr<velmora::Core::Object>& object, const std::string& path)
{
    std::shared_ptr<velmora::Core::Object> reached = object;
    std::string::size_type start = 0;
    while (reached) {
        const auto end = path.find('.', start);
        const std::string name = path.substr(start, end - start);
        const velmora::Core::Any value = reached->getDynamic(name);
        if (!value.isObject() || !value.asObject()) {
            throw std::runtime_error(path + ": " + name + " is no object member");
        }
        reached = value.asObject();
        if (end == std::string::npos) {
            return reached;
        }
        start = end + 1;
    }
    throw std::runtime_error(path + ": no object to start from");
}

std::shared_ptr<velmora::Physics::Signals::Input>
modelInput(const std::shared_ptr<velmora::Core::Object>& scene, const std::string& path)
{
    auto input =
        std::dynamic_pointer_cast<velmora::Physics::Signals::Input>(modelMember(scene, path));
    if (!input) {
        throw std::runtime_error(path + " reaches no input");
    }
    return input;
}

} // namespace kvovelmora
