#pragma once

// A context with the Math, Physics and Physics3D bundles registered and on its bundle paths, and
// the helpers the Physics3D tests share.

#include "velmora/LoadingContext.h"
#include "velmora/Math/Math.h"
#include "velmora/ModelClassChecks.h"
#include "velmora/Physics/Physics.h"
#include "velmora/Physics3D/Physics3D.h"

#include "velmora/Registry.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::Physics3D::Testing {

class BundleContext : public velmora::Testing::LoadingContext {
public:
    BundleContext()
        : LoadingContext({VELMORA_BUNDLE_Math_MODEL_DIR, VELMORA_BUNDLE_Physics_MODEL_DIR,
                          VELMORA_BUNDLE_Physics3D_MODEL_DIR},
                         &Math::registerBundle, &Physics::registerBundle, &registerBundle)
    {}

    // A new object made by the factory registered under the key.
    std::shared_ptr<Core::Object> create(const std::string& key)
    {
        const auto factory = registry().findTypeFactory(key);
        if (!factory) {
            throw std::runtime_error("no factory registered under " + key);
        }
        return factory();
    }
};

using velmora::Testing::entryNames;

} // namespace velmora::Physics3D::Testing
