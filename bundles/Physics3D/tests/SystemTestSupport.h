#pragma once

// Shared by the Physics3D tests: a context with the bundle and the bundles it builds on
// registered, model text loaded from a string, and small object builders.

#include "velmora/Math/Math.h"
#include "velmora/Physics3D/Physics3D.h"

#include "velmora/ErrorFormatter.h"
#include "velmora/EvaluatorContext.h"
#include "velmora/VelmoraContext.h"
#include "velmora/VelmoraContextInternal.h"
#include "velmora/VelmoraCoreApi.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace velmora::Physics3D::test {

// Registers the bundles Physics3D builds on, in the order the built-in registration uses.
inline void registerDependencies(Core::EvaluatorContext& context)
{
    Math::registerBundle(context);
}

inline void registerBundles(Core::EvaluatorContext& context)
{
    registerDependencies(context);
    Physics3D::registerBundle(context);
}

class ModelLoad {
public:
    ModelLoad()
        : m_context({VELMORA_BUNDLE_Math_MODEL_DIR, VELMORA_BUNDLE_Physics3D_MODEL_DIR})
    {
        registerBundles(*m_context.getInternal().getEvaluatorContext());
    }

    // The evaluated and initialised model; a reported error fails the test.
    std::shared_ptr<Core::Object> load(const std::string& text)
    {
        auto root = Core::Api::loadModelFromString(text, std::nullopt, m_context);
        for (const auto& error : m_context.getErrors()) {
            ADD_FAILURE() << ErrorFormatter().format(*error);
        }
        return root;
    }

    Core::Api::VelmoraContext& context() { return m_context; }

private:
    Core::Api::VelmoraContext m_context;
};

inline std::shared_ptr<Math::AffineTransform> makeTransform(double x, double y, double z,
                                                            std::shared_ptr<Math::Quat> rotation)
{
    return Math::AffineTransform::from(Math::Vec3::from_xyz(x, y, z), std::move(rotation));
}

// A rigid body with kinematics and the given local transform (which may be empty).
inline std::shared_ptr<Bodies::RigidBody>
rigidBody(std::shared_ptr<Math::AffineTransform> localTransform)
{
    auto kinematics = std::make_shared<Bodies::RigidBodyKinematics>();
    if (localTransform) {
        kinematics->setDynamic("local_transform",
                               Core::Any(std::shared_ptr<Core::Object>(std::move(localTransform))));
    }
    auto body = std::make_shared<Bodies::RigidBody>();
    body->setDynamic("kinematics", Core::Any(std::shared_ptr<Core::Object>(kinematics)));
    return body;
}

template <typename T>
Core::Any objectValue(std::shared_ptr<T> object)
{
    return Core::Any(std::shared_ptr<Core::Object>(std::move(object)));
}

// Makes `member` a member of `holder` that holds `object`, as the evaluator does.
template <typename T>
void hold(Core::Object& holder, const std::string& member, const std::shared_ptr<T>& object,
          const std::shared_ptr<Core::Object>& holderPointer)
{
    object->setOwner(holderPointer);
    holder.setDynamic(member, objectValue(object));
}

} // namespace velmora::Physics3D::test
