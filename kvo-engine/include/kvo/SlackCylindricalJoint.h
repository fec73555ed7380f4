#pragma once

#include "kvo/CylindricalJoint.h"
#include "kvo/SlackParameters.h"

namespace kvo {

// A cylindrical joint with play in its constrained directions.
class SlackCylindricalJoint : public CylindricalJoint, public SlackParameters<Vec2> {
public:
    using CylindricalJoint::CylindricalJoint;
};

using SlackCylindricalJointRef = ref_ptr<SlackCylindricalJoint>;

} // namespace kvo
