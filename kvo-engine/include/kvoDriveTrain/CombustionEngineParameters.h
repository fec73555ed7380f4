/*
 * Holds the plain values that describe an engine, each starting from its default in kvo::defaults.
 */
#pragma once

#include "kvo/Defaults.h"

namespace kvoDriveTrain {

// What describes a combustion engine, members in this order.
struct CombustionEngineParameters {
    double displacementVolume = kvo::defaults::engineDisplacementVolume;
    double maxTorque = kvo::defaults::engineMaxTorque;
    double maxTorqueRPM = kvo::defaults::engineMaxTorqueRPM;
    double maxPowerRPM = kvo::defaults::engineMaxPowerRPM;
    double idleRPM = kvo::defaults::engineIdleRPM;
    double maxPower = kvo::defaults::engineMaxPower;
    // CombustionEngine passes this to its RotationalUnit base when constructed.
    double crankShaftInertia = kvo::defaults::engineCrankShaftInertia;

    // Compares exactly, without tolerance; a NaN member makes a set unequal even to itself.
    bool operator==(const CombustionEngineParameters&) const = default;
};

} // namespace kvoDriveTrain
