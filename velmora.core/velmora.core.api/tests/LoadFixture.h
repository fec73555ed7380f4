/*
 * Loads a model text and keeps the context, the root object and the errors together for a test to
 * look at. loadText makes the context, sets the uuid namespace if one is given, which has to come
 * before the load, and then loads. Loaded afterwards reads errors from the context and values from
 * the root.
 */
#pragma once

#include "velmora/Any.h"
#include "velmora/ErrorFormatter.h"
#include "velmora/Object.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraCoreApi.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora::test {

// One load of a model text in a fresh context, with its errors as formatted lines.
struct Loaded {
    std::unique_ptr<Core::Api::VelmoraContext> context;
    std::shared_ptr<Core::Object> root;

    std::vector<std::string> errorLines() const
    {
        std::vector<std::string> lines;
        ErrorFormatter formatter;
        for (const auto& error : context->getErrors()) {
            lines.push_back(formatter.format(*error));
        }
        return lines;
    }

    // The value at a dotted member path below the root ("a.b.c").
    Core::Any valueAt(const std::string& path) const
    {
        const auto dot = path.rfind('.');
        // "a.b.c" is read as member c of the object a.b. A dotted path needs a root; without one
        // only a plain name gives Undefined.
        const auto holder =
            dot == std::string::npos ? root : root->resolveObjectPath(path.substr(0, dot));
        return holder ? holder->getDynamic(path.substr(dot == std::string::npos ? 0 : dot + 1))
                      : Core::Any::Undefined;
    }
};

inline Loaded loadText(const std::string& text, std::optional<std::string> modelName = std::nullopt,
                       const std::string& uuidNamespace = "")
{
    Loaded loaded{std::make_unique<Core::Api::VelmoraContext>(std::vector<std::string>{}), nullptr};
    if (!uuidNamespace.empty()) {
        loaded.context->setUuidv5Namespace(uuidNamespace);
    }
    loaded.root = Core::Api::loadModelFromString(text, std::move(modelName), *loaded.context);
    return loaded;
}

} // namespace velmora::test
