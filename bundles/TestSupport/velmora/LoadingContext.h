#pragma once

// A loading context for tests that load model text: made with its bundle paths and the
// registrations of its bundles, it loads through the loading API and gives the errors the loads
// reported, each formatted as one line; and the values below a loaded root by their paths.

#include "velmora/ErrorFormatter.h"
#include "velmora/Object.h"
#include "velmora/Registry.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora::Testing {

class LoadingContext {
public:
    // Calls each registration, in turn, with the registry.
    template <typename... Registrations>
    explicit LoadingContext(const std::vector<std::string>& bundlePaths,
                            Registrations... registrations)
        : m_context(bundlePaths)
    {
        (registrations(registry()), ...);
    }

    Core::Api::VelmoraContext& context() { return m_context; }

    Core::Registry& registry() { return m_context.getRegistry(); }

    // The root of the model text; empty when the load failed.
    std::shared_ptr<Core::Object> load(const std::string& text)
    {
        return Core::Api::loadModelFromString(text, std::nullopt, m_context);
    }

    std::vector<std::string> errors() const
    {
        ErrorFormatter formatter;
        std::vector<std::string> texts;
        for (const auto& error : m_context.getErrors()) {
            texts.push_back(formatter.format(*error));
        }
        return texts;
    }

    // Fails the running test once for every error reported so far.
    void expectNoErrors() const
    {
        for (const auto& text : errors()) {
            ADD_FAILURE() << text;
        }
    }

private:
    Core::Api::VelmoraContext m_context;
};

// The value of a member path below the root: a member of the root, or one of the object at the
// dotted path before the last dot; Undefined when there is no such object.
inline Core::Any valueAt(const Core::Object& root, const std::string& path)
{
    const auto dot = path.rfind('.');
    if (dot == std::string::npos) {
        return root.getDynamic(path);
    }
    const auto owner = root.resolveObjectPath(path.substr(0, dot));
    return owner ? owner->getDynamic(path.substr(dot + 1)) : Core::Any::Undefined;
}

} // namespace velmora::Testing
