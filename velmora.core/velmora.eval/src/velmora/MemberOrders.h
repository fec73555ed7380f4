#pragma once

// The order in which an object lists the dynamic members its model declaration names.

#include "velmora/DynamicFields.h"
#include "velmora/Node.h"

#include <memory>

namespace velmora::Core {

// The members named by the model's assignments, each at its first place: the base-most model
// first and the model itself last; within a model the members of its traits (a trait's base
// trait first) before its own, each in source order; then the members named by the nested
// assignments of `block`, the assignment whose indented block fills the object (may be null),
// in source order. An assignment names the member of its first target name
// ("arm.kinematics: ..." names "arm"). A base chain that loops back on itself ends where it
// would repeat a model.
std::shared_ptr<const MemberOrder> buildMemberOrder(const velmora::ModelDeclaration& model,
                                                    const velmora::VarAssignment* block);

} // namespace velmora::Core
