#pragma once

#include "kvo/FrictionController.h"
#include "kvo/LockController.h"
#include "kvo/RangeController.h"
#include "kvo/TargetSpeedController.h"

namespace kvo {

// The controllers a joint carries for one of its free degrees of freedom, all disabled.
struct BuiltInControllers {
    explicit BuiltInControllers(const ConstraintAngleBasedData& data)
        : motor(new TargetSpeedController(data))
        , range(new RangeController(data))
        , lock(new LockController(data))
        , friction(new FrictionController(data))
    {}

    TargetSpeedControllerRef motor;
    RangeControllerRef range;
    LockControllerRef lock;
    FrictionControllerRef friction;
};

} // namespace kvo
