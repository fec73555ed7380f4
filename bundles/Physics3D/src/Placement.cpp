#include "velmora/Physics3D/Placement.h"

#include "velmora/Math/Quat.h"
#include "velmora/Math/Vec3.h"
#include "velmora/Physics3D/Bodies/RigidBody.h"
#include "velmora/Physics3D/Bodies/RigidBodyKinematics.h"
#include "velmora/Physics3D/System.h"

#include "Snap/Geometry.h"

#include <fmt/format.h>

#include <initializer_list>
#include <stdexcept>

namespace velmora::Physics3D {

namespace {

bool declaresAll(const Core::Object& part, std::initializer_list<const char*> names)
{
    for (const auto* name : names) {
        if (!part.hasDeclaredMember(name)) {
            return false;
        }
    }
    return true;
}

const Math::AffineTransform& required(const std::shared_ptr<Math::AffineTransform>& transform,
                                      const Core::Object& holder)
{
    if (!transform) {
        const auto& types = holder.getTypeNames();
        throw std::runtime_error(fmt::format(
            "\"{}\" ({}) has no local_transform to reduce to the world system", holder.getName(),
            types.empty() ? std::string("velmora::Core::Object") : types.back()));
    }
    return *transform;
}

// The object's own local transform, copied; the identity for an object that has none of its own
// kind.
std::shared_ptr<Math::AffineTransform> ownTransform(const Core::Object& object)
{
    if (const auto* body = dynamic_cast<const Bodies::RigidBody*>(&object)) {
        const auto kinematics = body->kinematics();
        return Snap::copyOf(required(kinematics ? kinematics->local_transform() : nullptr, object));
    }
    if (const auto* system = dynamic_cast<const System*>(&object)) {
        return Snap::copyOf(required(system->local_transform(), object));
    }
    return Math::AffineTransform::create();
}

std::shared_ptr<System> systemOwnerOf(const Core::Object& object)
{
    return std::dynamic_pointer_cast<System>(object.getOwner());
}

} // namespace

bool isDefaultTransform(const std::shared_ptr<Math::AffineTransform>& transform)
{
    if (!transform) {
        return true;
    }
    const auto position = transform->position();
    const auto rotation = transform->rotation();
    return (!position || declaresAll(*position, {"x", "y", "z"})) &&
           (!rotation || declaresAll(*rotation, {"x", "y", "z", "w"}));
}

std::shared_ptr<Math::AffineTransform> reduceToWorldSystemTransform(const Core::Object& object)
{
    auto transform = ownTransform(object);
    for (auto owner = systemOwnerOf(object); owner; owner = systemOwnerOf(*owner)) {
        transform = Snap::copyOf(required(owner->local_transform(), *owner)) * transform;
    }
    return transform;
}

} // namespace velmora::Physics3D
