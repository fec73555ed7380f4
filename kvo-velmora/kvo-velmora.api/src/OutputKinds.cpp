/*
 * Classifies an output by its runtime class and reads the objects it refers to. A constant table
 * pairs each output class with a kind, a class test and a reader; kindRowOf picks the first row
 * whose test passes and remembers it per class, and kindOf then runs that row's reader on the
 * output. The remembered part is only the class-to-row choice, while the source and the connector
 * are read afresh on each call. An output that matches no row gives kind None with both pointers
 * null.
 */
#include "OutputKinds.h"

#include "velmora/DriveTrain/EmpiricalTorqueConverter.h"
#include "velmora/DriveTrain/Signals/TorqueConverterPumpTorqueOutput.h"
#include "velmora/DriveTrain/Signals/TorqueConverterTurbineTorqueOutput.h"
#include "velmora/Physics/Signals/AngleOutput.h"
#include "velmora/Physics/Signals/AngleOutputTrait.h"
#include "velmora/Physics/Signals/AngularVelocity1DOutput.h"
#include "velmora/Physics/Signals/AngularVelocity1DOutputTrait.h"
#include "velmora/Physics/Signals/BoolOutput.h"
#include "velmora/Physics/Signals/BoolOutputTrait.h"
#include "velmora/Physics/Signals/DurationOutput.h"
#include "velmora/Physics/Signals/DurationOutputTrait.h"
#include "velmora/Physics/Signals/Force1DOutput.h"
#include "velmora/Physics/Signals/Force1DOutputTrait.h"
#include "velmora/Physics/Signals/FractionOutput.h"
#include "velmora/Physics/Signals/FractionOutputTrait.h"
#include "velmora/Physics/Signals/IntOutput.h"
#include "velmora/Physics/Signals/IntOutputTrait.h"
#include "velmora/Physics/Signals/LinearVelocity1DOutput.h"
#include "velmora/Physics/Signals/LinearVelocity1DOutputTrait.h"
#include "velmora/Physics/Signals/Position1DOutput.h"
#include "velmora/Physics/Signals/Position1DOutputTrait.h"
#include "velmora/Physics/Signals/RelativeVelocity1DOutput.h"
#include "velmora/Physics/Signals/RelativeVelocity1DOutputTrait.h"
#include "velmora/Physics/Signals/Torque1DOutput.h"
#include "velmora/Physics/Signals/Torque1DOutputTrait.h"
#include "velmora/Physics3D/Charges/MateConnector.h"
#include "velmora/Physics3D/Signals/AngularVelocity3DOutput.h"
#include "velmora/Physics3D/Signals/AngularVelocity3DOutputTrait.h"
#include "velmora/Physics3D/Signals/LinearVelocity3DOutput.h"
#include "velmora/Physics3D/Signals/LinearVelocity3DOutputTrait.h"
#include "velmora/Physics3D/Signals/MateConnector/Acceleration3DOutput.h"
#include "velmora/Physics3D/Signals/MateConnector/AngularAcceleration3DOutput.h"
#include "velmora/Physics3D/Signals/MateConnector/AngularVelocity3DOutput.h"
#include "velmora/Physics3D/Signals/MateConnector/LinearVelocity3DOutput.h"
#include "velmora/Physics3D/Signals/MateConnector/PositionOutput.h"
#include "velmora/Physics3D/Signals/MateConnector/RPYOutput.h"
#include "velmora/Physics3D/Signals/Position3DOutput.h"
#include "velmora/Physics3D/Signals/Position3DOutputTrait.h"
#include "velmora/Physics3D/Signals/RPYOutput.h"
#include "velmora/Physics3D/Signals/RPYOutputTrait.h"

#include <absl/container/flat_hash_map.h>

#include <algorithm>
#include <array>
#include <typeinfo>

namespace kvovelmora {

namespace {

namespace Signals = velmora::Physics::Signals;
namespace P3D = velmora::Physics3D;
namespace TorqueConverterSignals = velmora::DriveTrain::Signals;

// The readers of the kinds: each takes an output of its class.
template <typename Typed>
KindedOutput sourced(OutputKind kind, const Signals::Output& output)
{
    // The static_cast is valid only because the row's isA test for the same class has already
    // passed, so a reader must never be paired with a test for another class. The source comes
    // back null when it is unset or is not a velmora::Core::Object; callers see the two cases
    // alike.
    return {kind,
            std::dynamic_pointer_cast<velmora::Core::Object>(
                static_cast<const Typed&>(output).source()),
            nullptr};
}

template <typename Typed>
KindedOutput mateConnector(OutputKind kind, const Signals::Output& output)
{
    // Unlike sourced, this reader also fills relativeTo, from the connector the output itself
    // names; it carries the same precondition on the class.
    const auto& typed = static_cast<const Typed&>(output);
    return {kind, typed.source(), typed.relative_to()};
}

// The 3D velocity outputs: the mate-connector subclass also reports relative to a connector.
template <typename Typed, typename MateTyped>
KindedOutput velocity3D(OutputKind kind, const Signals::Output& output)
{
    KindedOutput kinded = sourced<Typed>(kind, output);
    // The base class row catches the mate-connector subclass too, so the subclass is told apart
    // here instead of by a row of its own. For a plain 3D velocity output the cast fails and
    // relativeTo stays null.
    if (const auto* mate = dynamic_cast<const MateTyped*>(&output)) {
        kinded.relativeTo = mate->relative_to();
    }
    return kinded;
}

template <typename Typed>
KindedOutput torqueConverter(OutputKind kind, const Signals::Output& output)
{
    // Here the torque converter takes the place of the source, so the null check in lacksSource
    // covers these outputs as well.
    return {kind, static_cast<const Typed&>(output).torque_converter(), nullptr};
}

// An output class and how its outputs are read.
struct KindRow {
    OutputKind kind;
    // Plain function pointers, not std::function, let the whole table be a compile-time constant.
    bool (*is)(const Signals::Output&);
    KindedOutput (*read)(OutputKind, const Signals::Output&);
};

template <typename Typed>
bool isA(const Signals::Output& output)
{
    // The pointer form of dynamic_cast gives null on a mismatch instead of throwing, and it also
    // accepts classes derived from Typed.
    return dynamic_cast<const Typed*>(&output) != nullptr;
}

// Binds the test and the default reader to the same Typed, which keeps the reader's static_cast
// valid. A row that passes its own reader must instantiate it for that class too.
template <typename Typed, KindedOutput (*read)(OutputKind, const Signals::Output&) = sourced<Typed>>
constexpr KindRow row(OutputKind kind)
{
    return {kind, isA<Typed>, read};
}

namespace MateOutputs = P3D::Signals::MateConnector;

// The output classes in the order they are tried: an output is of the first row its class is (or
// derives from).
constexpr std::array kindRows{
    row<Signals::BoolOutput>(OutputKind::Bool),
    row<Signals::IntOutput>(OutputKind::Int),
    row<Signals::Force1DOutput>(OutputKind::Force1D),
    row<Signals::DurationOutput>(OutputKind::Duration),
    row<Signals::AngleOutput>(OutputKind::Angle),
    row<Signals::Torque1DOutput>(OutputKind::Torque1D),
    row<Signals::Position1DOutput>(OutputKind::Position1D),
    row<Signals::AngularVelocity1DOutput>(OutputKind::AngularVelocity1D),
    row<Signals::LinearVelocity1DOutput>(OutputKind::LinearVelocity1D),
    row<Signals::FractionOutput>(OutputKind::Fraction),
    row<Signals::RelativeVelocity1DOutput>(OutputKind::RelativeVelocity1D),
    row<P3D::Signals::Position3DOutput>(OutputKind::Position3D),
    row<P3D::Signals::RPYOutput>(OutputKind::Rpy),
    row<P3D::Signals::LinearVelocity3DOutput,
        velocity3D<P3D::Signals::LinearVelocity3DOutput, MateOutputs::LinearVelocity3DOutput>>(
        OutputKind::LinearVelocity3D),
    row<P3D::Signals::AngularVelocity3DOutput,
        velocity3D<P3D::Signals::AngularVelocity3DOutput, MateOutputs::AngularVelocity3DOutput>>(
        OutputKind::AngularVelocity3D),
    row<MateOutputs::PositionOutput, mateConnector<MateOutputs::PositionOutput>>(
        OutputKind::MatePosition),
    row<MateOutputs::RPYOutput, mateConnector<MateOutputs::RPYOutput>>(OutputKind::MateRpy),
    row<MateOutputs::AngularAcceleration3DOutput,
        mateConnector<MateOutputs::AngularAcceleration3DOutput>>(
        OutputKind::MateAngularAcceleration),
    row<MateOutputs::Acceleration3DOutput, mateConnector<MateOutputs::Acceleration3DOutput>>(
        OutputKind::MateAcceleration),
    row<TorqueConverterSignals::TorqueConverterPumpTorqueOutput,
        torqueConverter<TorqueConverterSignals::TorqueConverterPumpTorqueOutput>>(
        OutputKind::PumpTorque),
    row<TorqueConverterSignals::TorqueConverterTurbineTorqueOutput,
        torqueConverter<TorqueConverterSignals::TorqueConverterTurbineTorqueOutput>>(
        OutputKind::TurbineTorque),
};

// The row of the output's class, found once per class: the listeners ask it of every output at
// every step.
const KindRow* kindRowOf(const Signals::Output& output)
{
    // Each thread has its own cache, so lookups need no lock. The keys are type_info addresses and
    // the values point into the constant table, so neither goes stale while outputs come and go.
    thread_local absl::flat_hash_map<const std::type_info*, const KindRow*> rows;
    // One lookup both finds and reserves the entry. A class already present skips the search, even
    // if its stored row is null, so an unknown class is also searched for just once per thread.
    const auto [found, added] = rows.try_emplace(&typeid(output), nullptr);
    if (added) {
        // The search runs a chain of dynamic_casts, up to one per row, which is the cost the cache
        // avoids. It does not touch the map, so the iterator found stays valid for the assignment
        // below.
        const auto* first = std::find_if(kindRows.begin(), kindRows.end(),
                                         [&output](const KindRow& row) { return row.is(output); });
        found->second = first != kindRows.end() ? first : nullptr;
    }
    return found->second;
}

} // namespace

KindedOutput kindOf(const Signals::Output& output)
{
    // The row's kind is handed to its reader, which lets one reader template serve several kinds.
    const KindRow* row = kindRowOf(output);
    return row ? row->read(row->kind, output) : KindedOutput{};
}

bool lacksSource(const Signals::Output& output)
{
    // An output of kind None is not counted as lacking a source, since nothing would have been
    // read from it anyway.
    const KindedOutput kinded = kindOf(output);
    return kinded.kind != OutputKind::None && !kinded.source;
}

} // namespace kvovelmora
