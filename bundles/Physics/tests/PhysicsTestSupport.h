#pragma once

// Shared by the Physics tests: a registry holding the bundle, objects made by factory key, and
// the message a call raises.

#include "velmora/ModelClassChecks.h"
#include "velmora/Physics/Physics.h"

#include "velmora/Registry.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velmora::Physics::test {

// Each name with the prefix before it.
inline std::vector<std::string> prefixed(const std::string& prefix,
                                         const std::vector<std::string>& names)
{
    std::vector<std::string> keys;
    for (const auto& name : names) {
        keys.push_back(prefix + name);
    }
    return keys;
}

class Registry {
public:
    Registry() { registerBundle(m_context); }

    std::shared_ptr<Core::Object> make(const std::string& key) const
    {
        const auto factory = m_context.findTypeFactory(key);
        if (factory == nullptr) {
            throw std::logic_error("no factory " + key);
        }
        return factory();
    }

    Core::Any call(const std::string& key, std::vector<Core::Any> arguments) const
    {
        const auto function = m_context.findStaticFunction(key);
        if (function == nullptr) {
            throw std::logic_error("no static function " + key);
        }
        return function(std::move(arguments));
    }

    const Core::Registry& context() const { return m_context; }

private:
    Core::Registry m_context;
};

// The message of the runtime error the call raises; empty when it raises none.
inline std::string raised(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return {};
}

using velmora::Testing::entryNames;

} // namespace velmora::Physics::test
