#pragma once

// Vectors and quaternions between the model objects and the plain values their kernels compute
// on.

#include "velmora/Math/Quat.h"
#include "velmora/Math/Values.h"
#include "velmora/Math/Vec3.h"

#include <memory>

namespace velmora::Math {

inline Values::Vector3 valueOf(const Vec3& v)
{
    return {v.x(), v.y(), v.z()};
}

inline Values::Quaternion valueOf(const Quat& q)
{
    return {q.x(), q.y(), q.z(), q.w()};
}

inline std::shared_ptr<Vec3> objectOf(const Values::Vector3& v)
{
    return Vec3::from_xyz(v.x, v.y, v.z);
}

inline std::shared_ptr<Quat> objectOf(const Values::Quaternion& q)
{
    return Quat::from_xyzw(q.x, q.y, q.z, q.w);
}

} // namespace velmora::Math
