#pragma once

// Which kind of output the output-signal listener reads an output as, found by the output's class
// (OutputSignalReadings.h), and what that kind reads.

#include "velmora/Object.h"
#include "velmora/Physics/Signals/Output.h"

#include <memory>

namespace kvovelmora {

enum class OutputKind {
    None,
    Bool,
    Int,
    Force1D,
    Duration,
    Angle,
    Torque1D,
    Position1D,
    AngularVelocity1D,
    LinearVelocity1D,
    Fraction,
    RelativeVelocity1D,
    Position3D,
    Rpy,
    LinearVelocity3D,
    AngularVelocity3D,
    MatePosition,
    MateRpy,
    MateAngularAcceleration,
    MateAcceleration,
    PumpTorque,
    TurbineTorque,
};

// An output's kind and what it reads: its source and, for mate-connector outputs, the connector
// it reports relative to.
struct KindedOutput {
    OutputKind kind = OutputKind::None;
    std::shared_ptr<velmora::Core::Object> source;
    std::shared_ptr<velmora::Core::Object> relativeTo;
};

// The kind of the output and what it reads, as it is now; None for an output of no kind read.
KindedOutput kindOf(const velmora::Physics::Signals::Output& output);

// Whether the output is of a kind that reads a source, and its source is unset.
bool lacksSource(const velmora::Physics::Signals::Output& output);

} // namespace kvovelmora
