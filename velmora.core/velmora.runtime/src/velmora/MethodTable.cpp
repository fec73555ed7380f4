/*
 * Fills a class's table of methods once and calls a method by name through it, handing names
 * without a usable entry to Object's own callDynamic.
 */
#include "velmora/MethodTable.h"

#include "velmora/Object.h"

namespace velmora::Core {

void fillMethodTable(ClassMethods& methods,
                     std::initializer_list<std::pair<const char*, MethodFn>> entries)
{
    std::call_once(methods.filled, [&] {
        for (const auto& [name, function] : entries) {
            methods.table.insert_or_assign(name, function);
        }
    });
}

Any callMethod(const MethodTable& table, Object& self, const std::string& name,
               const std::vector<Any>& arguments)
{
    const auto found = table.find(name);
    if (found == table.end() || found->second == nullptr) {
        // The qualified name rules out virtual dispatch, so an override of callDynamic that led
        // here is not entered again.
        return self.Object::callDynamic(name, arguments);
    }
    return found->second(&self, arguments);
}

} // namespace velmora::Core
