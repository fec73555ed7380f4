#pragma once

#include "kvo/Prismatic.h"
#include "kvo/SlackParameters.h"

namespace kvo {

// A prismatic with play in its constrained directions.
class SlackPrismaticJoint : public Prismatic, public SlackParameters<Vec2> {
public:
    using Prismatic::Prismatic;
};

using SlackPrismaticJointRef = ref_ptr<SlackPrismaticJoint>;

} // namespace kvo
