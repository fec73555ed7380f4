/*
 * Converts vectors, rotations and transforms between the engine's types and Bullet's, component by
 * component, with no change of axes or units.
 */
#pragma once

#include "kvo/AffineMatrix4x4.h"
#include "kvo/Quat.h"
#include "kvo/Vec3.h"

#include <LinearMath/btTransform.h>

namespace kvoBullet {

inline btVector3 toBullet(const kvo::Vec3& v)
{
    return btVector3(v.x, v.y, v.z);
}

inline kvo::Vec3 toKvo(const btVector3& v)
{
    return kvo::Vec3(v.x(), v.y(), v.z());
}

inline btTransform toBullet(const kvo::Quat& rotation, const kvo::Vec3& translation)
{
    return btTransform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w),
                       toBullet(translation));
}

inline btTransform toBullet(const kvo::AffineMatrix4x4& transform)
{
    // Only the rotation and translation are carried over, so the result is a rigid frame.
    return toBullet(transform.getRotate(), transform.getTranslate());
}

inline kvo::Quat toKvo(const btQuaternion& q)
{
    return kvo::Quat(q.x(), q.y(), q.z(), q.w());
}

} // namespace kvoBullet
