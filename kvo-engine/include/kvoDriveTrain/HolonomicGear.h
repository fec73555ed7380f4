#pragma once

#include "kvoDriveTrain/Gear.h"

namespace kvoDriveTrain {

// A gear whose coupling holds the positions of its units, not only their speeds.
class HolonomicGear : public Gear {
public:
    using Gear::Gear;
};

using HolonomicGearRef = kvo::ref_ptr<HolonomicGear>;

} // namespace kvoDriveTrain
