#pragma once

#include "kvo/LockJoint.h"
#include "kvo/SlackParameters.h"

namespace kvo {

// A lock joint with play in its constrained directions.
class SlackLockJoint : public LockJoint, public SlackParameters<Vec3> {
public:
    using LockJoint::LockJoint;
};

using SlackLockJointRef = ref_ptr<SlackLockJoint>;

} // namespace kvo
