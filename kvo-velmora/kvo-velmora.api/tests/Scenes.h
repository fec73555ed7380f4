#pragma once

// Model text loaded with the built-in bundles, one context per text (a context loads once), kept
// alive as long as the loaded objects are used.

#include "velmora/BuiltinBundles.h"
#include "velmora/LoadingContext.h"
#include "velmora/Physics3D/System.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>

namespace kvovelmora::test {

class Scenes {
public:
    // The root of the text, which must load without errors.
    std::shared_ptr<velmora::Core::Object> load(const std::string& text)
    {
        auto& context = m_contexts.emplace_back(std::vector<std::string>{});
        velmora::registerBuiltinBundles(context.context());
        auto root = context.load(text);
        context.expectNoErrors();
        EXPECT_TRUE(root) << text;
        return root;
    }

    std::shared_ptr<velmora::Physics3D::System> loadSystem(const std::string& text)
    {
        auto system = std::dynamic_pointer_cast<velmora::Physics3D::System>(load(text));
        EXPECT_TRUE(system) << text;
        return system;
    }

private:
    std::list<velmora::Testing::LoadingContext> m_contexts;
};

} // namespace kvovelmora::test
