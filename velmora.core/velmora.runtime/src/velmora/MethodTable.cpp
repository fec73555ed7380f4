#include "velmora/MethodTable.h"

#include "velmora/Object.h"

namespace velmora::Core {

Any callMethod(const MethodTable& table, Object& self, const std::string& name,
               const std::vector<Any>& arguments)
{
    const auto found = table.find(name);
    if (found == table.end() || found->second == nullptr) {
        return self.Object::callDynamic(name, arguments);
    }
    return found->second(&self, arguments);
}

} // namespace velmora::Core
