/*
 * Folds the local transforms along an object's chain of owning systems into one placement. The
 * walk runs on plain values, starting with the object's own transform and going outwards. Model
 * objects are built only at the end, and only for callers that ask for a transform object. A
 * missing position or rotation is filled in on the way, while a missing local transform ends the
 * walk with an exception.
 */
#include "velmora/Physics3D/Placement.h"

#include "velmora/Math/Quat.h"
#include "velmora/Math/Vec3.h"
#include "velmora/Physics3D/Bodies/RigidBody.h"
#include "velmora/Physics3D/Bodies/RigidBodyKinematics.h"
#include "velmora/Physics3D/System.h"

#include <fmt/format.h>

#include <initializer_list>
#include <stdexcept>

namespace velmora::Physics3D {

namespace {

// One name that is no longer reported as declared is enough to fail the whole part.
bool declaresAll(const Core::Object& part, std::initializer_list<const char*> names)
{
    for (const auto* name : names) {
        if (!part.hasDeclaredMember(name)) {
            return false;
        }
    }
    return true;
}

// Turns a null transform into an error that names its holder; the last type name is used, or a
// generic one when the object lists none.
const Math::AffineTransform& required(const Math::AffineTransform* transform,
                                      const Core::Object& holder)
{
    if (transform == nullptr) {
        const auto& types = holder.getTypeNames();
        throw std::runtime_error(fmt::format(
            "\"{}\" ({}) has no local_transform to reduce to the world system", holder.getName(),
            types.empty() ? std::string("velmora::Core::Object") : types.back()));
    }
    return *transform;
}

// The transform as values; an empty position or rotation reads as zero or the identity.
Math::Values::Placement placementOf(const Math::AffineTransform& transform)
{
    Math::Values::Placement placement;
    if (const auto* position = transform.position_ref()) {
        placement.position = {position->x(), position->y(), position->z()};
    }
    if (const auto* rotation = transform.rotation_ref()) {
        placement.rotation = {rotation->x(), rotation->y(), rotation->z(), rotation->w()};
    }
    return placement;
}

// The object's own local transform; the identity for an object that has none of its own kind.
Math::Values::Placement ownPlacement(const Core::Object& object)
{
    if (const auto* body = dynamic_cast<const Bodies::RigidBody*>(&object)) {
        // A body without kinematics is treated like one whose kinematics has no transform: both
        // raise.
        const auto* kinematics = body->kinematics_ref();
        return placementOf(
            required(kinematics ? kinematics->local_transform_ref() : nullptr, object));
    }
    if (const auto* system = dynamic_cast<const System*>(&object)) {
        return placementOf(required(system->local_transform_ref(), object));
    }
    return {};
}

// The object's own transform object when it is a rigid body or a system; empty for any other
// object.
std::shared_ptr<Math::AffineTransform> ownTransform(const Core::Object& object)
{
    std::shared_ptr<Math::AffineTransform> transform;
    if (const auto* body = dynamic_cast<const Bodies::RigidBody*>(&object)) {
        const auto kinematics = body->kinematics();
        transform = kinematics ? kinematics->local_transform() : nullptr;
    } else if (const auto* system = dynamic_cast<const System*>(&object)) {
        transform = system->local_transform();
    } else {
        return nullptr;
    }
    // Called only for its exception; the returned reference is not needed.
    required(transform.get(), object);
    return transform;
}

// Null when the owner is missing or is no System, which ends the walk even if a system stands
// further up.
std::shared_ptr<System> systemOwnerOf(const Core::Object& object)
{
    return std::dynamic_pointer_cast<System>(object.getOwner());
}

} // namespace

bool isDefaultTransform(const Math::AffineTransform* transform)
{
    if (transform == nullptr) {
        return true;
    }
    const auto* position = transform->position_ref();
    const auto* rotation = transform->rotation_ref();
    return (!position || declaresAll(*position, {"x", "y", "z"})) &&
           (!rotation || declaresAll(*rotation, {"x", "y", "z", "w"}));
}

Math::Values::Placement worldSystemPlacement(const Core::Object& object)
{
    auto placement = ownPlacement(object);
    // Goes from the innermost system outwards, so each owner is composed on the left. Without
    // rotations, a body at x = 1 in a system at 10 inside one at 100 gives 11, then 111.
    for (auto owner = systemOwnerOf(object); owner; owner = systemOwnerOf(*owner)) {
        placement = Math::Values::compose(
            placementOf(required(owner->local_transform_ref(), *owner)), placement);
    }
    return placement;
}

std::shared_ptr<Math::AffineTransform> reduceToWorldSystemTransform(const Core::Object& object)
{
    // Only an object outside any system may hand out its own transform. Objects of other kinds get
    // null from ownTransform and go on to a new identity transform below.
    if (!systemOwnerOf(object)) {
        if (auto own = ownTransform(object)) {
            return own;
        }
    }
    const auto placement = worldSystemPlacement(object);
    const auto& [position, rotation] = placement;
    return Math::AffineTransform::from(
        Math::Vec3::from_xyz(position.x, position.y, position.z),
        Math::Quat::from_xyzw(rotation.x, rotation.y, rotation.z, rotation.w));
}

} // namespace velmora::Physics3D
