#pragma once

// A context that knows the Robotics bundle and the bundles below it, and the listing helpers of
// the Robotics tests.

#include "velmora/DriveTrain/DriveTrain.h"
#include "velmora/ErrorFormatter.h"
#include "velmora/Math/Math.h"
#include "velmora/ModelClassChecks.h"
#include "velmora/Physics/Physics.h"
#include "velmora/Physics1D/Physics1D.h"
#include "velmora/Physics3D/Physics3D.h"
#include "velmora/Robotics/Robotics.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraContextInternal.h"
#include "velmora/VelmoraCoreApi.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velmora::Robotics::test {

class RoboticsContext {
public:
    RoboticsContext()
        : m_context({VELMORA_BUNDLE_Math_MODEL_DIR, VELMORA_BUNDLE_Physics_MODEL_DIR,
                     VELMORA_BUNDLE_Physics1D_MODEL_DIR, VELMORA_BUNDLE_Physics3D_MODEL_DIR,
                     VELMORA_BUNDLE_DriveTrain_MODEL_DIR, VELMORA_BUNDLE_Robotics_MODEL_DIR})
    {
        for (const auto registerBundle :
             {&Math::registerBundle, &Physics::registerBundle, &Physics1D::registerBundle,
              &Physics3D::registerBundle, &DriveTrain::registerBundle, &Robotics::registerBundle}) {
            registerBundle(registry());
        }
    }

    Core::EvaluatorContext& registry() { return *m_context.getInternal().getEvaluatorContext(); }

    Core::Any callStatic(const std::string& key, std::vector<Core::Any> arguments)
    {
        const auto function = registry().findStaticFunction(key);
        if (function == nullptr) {
            throw std::logic_error("no static " + key);
        }
        return function(std::move(arguments));
    }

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

private:
    Core::Api::VelmoraContext m_context;
};

using velmora::Testing::entryNames;

inline std::vector<std::shared_ptr<Core::Object>> objectFields(const Core::Object& object)
{
    std::vector<std::shared_ptr<Core::Object>> objects;
    object.extractObjectFieldsTo(objects);
    return objects;
}

// The message of the runtime error the call raises; empty when it raises none.
template <typename Call>
std::string raisedBy(Call&& call)
{
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return {};
}

} // namespace velmora::Robotics::test
