#pragma once

#include "kvoDriveTrain/Gear.h"

namespace kvoDriveTrain {

// A gear that may slip: only the speeds of its units are coupled.
class SlipGear : public Gear {
public:
    using Gear::Gear;
};

using SlipGearRef = kvo::ref_ptr<SlipGear>;

} // namespace kvoDriveTrain
