#pragma once

// Shared by the tests of system initialisation, world transforms and the natives: model text
// loaded without errors, and small object builders.

#include "Physics3DTestSupport.h"

#include "velmora/ErrorFormatter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velmora::Physics3D::test {

// The evaluated and initialised model; a reported error fails the test.
inline std::shared_ptr<Core::Object> loadWithoutErrors(Testing::BundleContext& bundles,
                                                       const std::string& text)
{
    auto root = bundles.load(text);
    for (const auto& error : bundles.context().getErrors()) {
        ADD_FAILURE() << ErrorFormatter().format(*error);
    }
    return root;
}

inline std::shared_ptr<Math::AffineTransform> makeTransform(double x, double y, double z,
                                                            std::shared_ptr<Math::Quat> rotation)
{
    return Math::AffineTransform::from(Math::Vec3::from_xyz(x, y, z), std::move(rotation));
}

template <typename T>
Core::Any objectValue(std::shared_ptr<T> object)
{
    return Core::Any(std::shared_ptr<Core::Object>(std::move(object)));
}

// A rigid body with kinematics and the given local transform (which may be empty).
inline std::shared_ptr<Bodies::RigidBody>
rigidBody(std::shared_ptr<Math::AffineTransform> localTransform)
{
    auto kinematics = std::make_shared<Bodies::RigidBodyKinematics>();
    if (localTransform) {
        kinematics->setDynamic("local_transform", objectValue(std::move(localTransform)));
    }
    auto body = std::make_shared<Bodies::RigidBody>();
    body->setDynamic("kinematics", objectValue(std::move(kinematics)));
    return body;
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
