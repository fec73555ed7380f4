#pragma once

// A context with the Math, Physics and Physics3D bundles registered and on its bundle paths, and
// the helpers the Physics3D tests share.

#include "velmora/Math/Math.h"
#include "velmora/ModelClassChecks.h"
#include "velmora/Physics/Physics.h"
#include "velmora/Physics3D/Physics3D.h"

#include "velmora/EvaluatorContext.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraContextInternal.h"
#include "velmora/VelmoraCoreApi.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::Physics3D::Testing {

class BundleContext {
public:
    BundleContext()
        : m_context({VELMORA_BUNDLE_Math_MODEL_DIR, VELMORA_BUNDLE_Physics_MODEL_DIR,
                     VELMORA_BUNDLE_Physics3D_MODEL_DIR})
    {
        auto& registry = registryOf();
        Math::registerBundle(registry);
        Physics::registerBundle(registry);
        registerBundle(registry);
    }

    Core::EvaluatorContext& registryOf() { return *m_context.getInternal().getEvaluatorContext(); }

    // A new object made by the factory registered under the key.
    std::shared_ptr<Core::Object> create(const std::string& key)
    {
        const auto factory = registryOf().findTypeFactory(key);
        if (!factory) {
            throw std::runtime_error("no factory registered under " + key);
        }
        return factory();
    }

    std::shared_ptr<Core::Object> load(const std::string& text)
    {
        return Core::Api::loadModelFromString(text, std::nullopt, m_context);
    }

    Core::Api::VelmoraContext& context() { return m_context; }

private:
    Core::Api::VelmoraContext m_context;
};

using velmora::Testing::entryNames;

} // namespace velmora::Physics3D::Testing
