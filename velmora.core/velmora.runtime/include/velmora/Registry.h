#pragma once

// Registration of a bundle's native code. Each function enters the function under the key,
// replacing whatever an earlier registration of the same key stored: the last one wins.
//
// Key formats:
//   type factory      "Physics3D::Bodies::RigidBody"        (full model name joined with "::")
//   static function   "Math::Quat::from_xyzw"               (factory key, "::", function name)
//   binary operator   "Math::operator_*::Real::Math.Vec3"   (namespace, operator, left, right)
//   unary operator    "Math::operator_-::Math.Vec3"
// Native methods go into the class's own MethodTable (MethodTable.h).

#include "velmora/EvaluatorContext.h"
#include "velmora/MethodTable.h"
