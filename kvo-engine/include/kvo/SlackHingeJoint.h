#pragma once

#include "kvo/Hinge.h"
#include "kvo/SlackParameters.h"

namespace kvo {

// A hinge with play in its constrained directions.
class SlackHingeJoint : public Hinge, public SlackParameters<Vec3> {
public:
    using Hinge::Hinge;
};

using SlackHingeJointRef = ref_ptr<SlackHingeJoint>;

} // namespace kvo
