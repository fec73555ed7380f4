#pragma once

#include "kvo/Constraint.h"

namespace kvo {

// The kind of a joint as models name it: "hinge", "prismatic", "cylindrical", "ball" or
// "lock", with "slack " before it for a slack joint; "constraint" for any other constraint.
const char* jointKindName(const Constraint& constraint);

} // namespace kvo
