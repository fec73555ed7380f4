#include "OutputSignalReadings.h"

#include "ClassTest.h"

#include "kvo/Constraint1DOF.h"
#include "kvo/LockController.h"
#include "kvoDriveTrain/DryClutch.h"
#include "kvoDriveTrain/Gear.h"
#include "kvoDriveTrain/GearBox.h"
#include "kvoDriveTrain/TorqueConverter.h"
#include "kvoDriveTrain/VelocityConstraint.h"
#include "kvoModel/SuctionGripper.h"
#include "kvoPowerLine/RotationalUnit.h"
#include "velmora/DriveTrain/AutomaticClutch.h"
#include "velmora/DriveTrain/CombustionEngine.h"
#include "velmora/DriveTrain/EmpiricalTorqueConverter.h"
#include "velmora/DriveTrain/Gear.h"
#include "velmora/DriveTrain/GearBox.h"
#include "velmora/DriveTrain/ManualClutch.h"
#include "velmora/DriveTrain/Signals/AutomaticClutchDisengagementDurationOutput.h"
#include "velmora/DriveTrain/Signals/AutomaticClutchEngagementDurationOutput.h"
#include "velmora/DriveTrain/Signals/TorqueConverterLockedUpOutput.h"
#include "velmora/DriveTrain/Signals/TorqueConverterPumpTorqueOutput.h"
#include "velmora/DriveTrain/Signals/TorqueConverterTurbineTorqueOutput.h"
#include "velmora/DriveTrain/TorqueMotor.h"
#include "velmora/Log.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/Physics/Interactions/Interaction.h"
#include "velmora/Physics/Signals/ActivatedOutput.h"
#include "velmora/Physics/Signals/AngleOutput.h"
#include "velmora/Physics/Signals/AngularVelocity1DOutput.h"
#include "velmora/Physics/Signals/BoolOutput.h"
#include "velmora/Physics/Signals/DurationOutput.h"
#include "velmora/Physics/Signals/EngagedOutput.h"
#include "velmora/Physics/Signals/Force1DOutput.h"
#include "velmora/Physics/Signals/FractionOutput.h"
#include "velmora/Physics/Signals/IntOutput.h"
#include "velmora/Physics/Signals/InteractionEnabledOutput.h"
#include "velmora/Physics/Signals/LinearVelocity1DOutput.h"
#include "velmora/Physics/Signals/Position1DOutput.h"
#include "velmora/Physics/Signals/RelativeVelocity1DOutput.h"
#include "velmora/Physics/Signals/Torque1DOutput.h"
#include "velmora/Physics/Signals/ValueOutputSignal.h"
#include "velmora/Physics1D/Bodies/RotationalBody.h"
#include "velmora/Physics1D/Interactions/RotationalVelocityMotor.h"
#include "velmora/Physics3D/Bodies/RigidBody.h"
#include "velmora/Physics3D/Charges/MateConnector.h"
#include "velmora/Physics3D/Interactions/ForceMotor.h"
#include "velmora/Physics3D/Interactions/Hinge.h"
#include "velmora/Physics3D/Interactions/LinearSpring.h"
#include "velmora/Physics3D/Interactions/Prismatic.h"
#include "velmora/Physics3D/Interactions/RotationalRange.h"
#include "velmora/Physics3D/Interactions/RotationalVelocityMotor.h"
#include "velmora/Physics3D/Interactions/TorqueMotor.h"
#include "velmora/Physics3D/Interactions/TorsionSpring.h"
#include "velmora/Physics3D/Signals/AngularVelocity3DOutput.h"
#include "velmora/Physics3D/Signals/LinearVelocity3DOutput.h"
#include "velmora/Physics3D/Signals/MateConnector/Acceleration3DOutput.h"
#include "velmora/Physics3D/Signals/MateConnector/AngularAcceleration3DOutput.h"
#include "velmora/Physics3D/Signals/MateConnector/AngularVelocity3DOutput.h"
#include "velmora/Physics3D/Signals/MateConnector/LinearVelocity3DOutput.h"
#include "velmora/Physics3D/Signals/MateConnector/PositionOutput.h"
#include "velmora/Physics3D/Signals/MateConnector/RPYOutput.h"
#include "velmora/Physics3D/Signals/Position3DOutput.h"
#include "velmora/Physics3D/Signals/RPYOutput.h"
#include "velmora/Robotics/EndEffectors/VacuumGripper.h"

#include <absl/container/flat_hash_map.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <typeinfo>

namespace kvovelmora {

namespace {

namespace Signals = velmora::Physics::Signals;
namespace P3D = velmora::Physics3D;
namespace DriveTrain = velmora::DriveTrain;
using velmora::Core::Object;
using ValueSignal = Signals::ValueOutputSignal;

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
    std::shared_ptr<Object> source;
    std::shared_ptr<Object> relativeTo;
};

// The readers of the kinds: each takes an output of its class.
template <typename Typed>
KindedOutput sourced(OutputKind kind, const Signals::Output& output)
{
    return {kind, std::dynamic_pointer_cast<Object>(static_cast<const Typed&>(output).source()),
            nullptr};
}

template <typename Typed>
KindedOutput mateConnector(OutputKind kind, const Signals::Output& output)
{
    const auto& typed = static_cast<const Typed&>(output);
    return {kind, typed.source(), typed.relative_to()};
}

// The 3D velocity outputs: the mate-connector subclass also reports relative to a connector.
template <typename Typed, typename MateTyped>
KindedOutput velocity3D(OutputKind kind, const Signals::Output& output)
{
    KindedOutput kinded = sourced<Typed>(kind, output);
    if (const auto* mate = dynamic_cast<const MateTyped*>(&output)) {
        kinded.relativeTo = mate->relative_to();
    }
    return kinded;
}

template <typename Typed>
KindedOutput torqueConverter(OutputKind kind, const Signals::Output& output)
{
    return {kind, static_cast<const Typed&>(output).torque_converter(), nullptr};
}

// An output class and how its outputs are read.
struct KindRow {
    OutputKind kind;
    bool (*is)(const Signals::Output&);
    KindedOutput (*read)(OutputKind, const Signals::Output&);
};

template <typename Typed>
bool isA(const Signals::Output& output)
{
    return dynamic_cast<const Typed*>(&output) != nullptr;
}

template <typename Typed, KindedOutput (*read)(OutputKind, const Signals::Output&) = sourced<Typed>>
constexpr KindRow row(OutputKind kind)
{
    return {kind, isA<Typed>, read};
}

namespace Mate = P3D::Signals::MateConnector;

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
        velocity3D<P3D::Signals::LinearVelocity3DOutput, Mate::LinearVelocity3DOutput>>(
        OutputKind::LinearVelocity3D),
    row<P3D::Signals::AngularVelocity3DOutput,
        velocity3D<P3D::Signals::AngularVelocity3DOutput, Mate::AngularVelocity3DOutput>>(
        OutputKind::AngularVelocity3D),
    row<Mate::PositionOutput, mateConnector<Mate::PositionOutput>>(OutputKind::MatePosition),
    row<Mate::RPYOutput, mateConnector<Mate::RPYOutput>>(OutputKind::MateRpy),
    row<Mate::AngularAcceleration3DOutput, mateConnector<Mate::AngularAcceleration3DOutput>>(
        OutputKind::MateAngularAcceleration),
    row<Mate::Acceleration3DOutput, mateConnector<Mate::Acceleration3DOutput>>(
        OutputKind::MateAcceleration),
    row<DriveTrain::Signals::TorqueConverterPumpTorqueOutput,
        torqueConverter<DriveTrain::Signals::TorqueConverterPumpTorqueOutput>>(
        OutputKind::PumpTorque),
    row<DriveTrain::Signals::TorqueConverterTurbineTorqueOutput,
        torqueConverter<DriveTrain::Signals::TorqueConverterTurbineTorqueOutput>>(
        OutputKind::TurbineTorque),
};

// The row of the output's class, found once per class: the listeners ask it of every output at
// every step.
const KindRow* kindRowOf(const Signals::Output& output)
{
    thread_local absl::flat_hash_map<const std::type_info*, const KindRow*> rows;
    const auto [found, added] = rows.try_emplace(&typeid(output), nullptr);
    if (added) {
        const auto* first = std::find_if(kindRows.begin(), kindRows.end(),
                                         [&output](const KindRow& row) { return row.is(output); });
        found->second = first != kindRows.end() ? first : nullptr;
    }
    return found->second;
}

KindedOutput kindOf(const Signals::Output& output)
{
    const KindRow* row = kindRowOf(output);
    return row ? row->read(row->kind, output) : KindedOutput{};
}

// Whether the object is one of the classes (or derived from one).
template <typename... Classes>
bool isAny(const Object& object)
{
    return (... || (modelAs<Classes>(&object) != nullptr));
}

// "... does not support the type of the source." for an output of the kind named.
std::string unsupportedSource(const char* outputClass, const Object& output)
{
    return std::string("Physics::Signals::") + outputClass + ": " + output.getName() +
           " does not support the type of the source.";
}

// E2: with the declared type of the source (empty without one).
void logUnsupportedSource(const char* outputClass, const Object& output, const Object* source)
{
    const std::string declared =
        source && source->getDeclaration() ? source->getDeclaration()->getName() : std::string();
    VELMORA_LOG_ERROR("{} {} This error should have been found by VelmoraToKvoMapper.",
                      unsupportedSource(outputClass, output), declared);
}

// E3: without it.
void logUnsupportedSource(const char* outputClass, const Object& output)
{
    VELMORA_LOG_ERROR("{} This error should have been found by VelmoraToKvoMapper.",
                      unsupportedSource(outputClass, output));
}

} // namespace

void logCorruptOutput(const Object& output)
{
    VELMORA_LOG_ERROR("Corrupt simulation unable to process output for {}", output.getName());
}

bool lacksSource(const Signals::Output& output)
{
    const KindedOutput kinded = kindOf(output);
    return kinded.kind != OutputKind::None && !kinded.source;
}

OutputReadings::OutputReadings(OutputSignalListener& listener)
    : m_listener(listener)
    , m_connectors(listener.m_powerLine ? listener.m_powerLine->getConnectors()
                                        : std::vector<kvoPowerLine::ConnectorRef>())
{}

void OutputReadings::send(const OutputPtr& output)
{
    const KindedOutput kinded = kindOf(*output);
    const auto& source = kinded.source;
    if (kinded.kind == OutputKind::Bool) {
        // The output's subclass picks the row, whatever its source.
        readBool(output, source);
        return;
    }
    if (!source) {
        return;
    }
    switch (kinded.kind) {
    case OutputKind::None:
    case OutputKind::Bool:
        return;
    case OutputKind::Int:
        return readInt(output, source);
    case OutputKind::Force1D:
        return readForce(output, source);
    case OutputKind::Duration:
        return readDuration(output, source);
    case OutputKind::Angle:
        return readAngle(output, source);
    case OutputKind::Torque1D:
        return readTorque(output, source);
    case OutputKind::Position1D:
        return readPosition1D(output, source);
    case OutputKind::AngularVelocity1D:
        return readAngularVelocity1D(output, source);
    case OutputKind::LinearVelocity1D:
        return readLinearVelocity1D(output, source);
    case OutputKind::Fraction:
        return readFraction(output, source);
    case OutputKind::RelativeVelocity1D:
        return readRelativeVelocity(output, source);
    case OutputKind::Position3D:
        return readBodyPose(output, source, false);
    case OutputKind::Rpy:
        return readBodyPose(output, source, true);
    case OutputKind::LinearVelocity3D:
        return readVelocity3D(output, source, kinded.relativeTo, false);
    case OutputKind::AngularVelocity3D:
        return readVelocity3D(output, source, kinded.relativeTo, true);
    case OutputKind::MatePosition:
        return readMateConnector(output, source, kinded.relativeTo, MateQuantity::Position);
    case OutputKind::MateRpy:
        return readMateConnector(output, source, kinded.relativeTo, MateQuantity::Rotation);
    case OutputKind::MateAngularAcceleration:
        return readMateConnector(output, source, kinded.relativeTo,
                                 MateQuantity::AngularAcceleration);
    case OutputKind::MateAcceleration:
        return readMateConnector(output, source, kinded.relativeTo, MateQuantity::Acceleration);
    case OutputKind::PumpTorque:
        return readTorqueConverterTorque(output, source, true);
    case OutputKind::TurbineTorque:
        return readTorqueConverterTorque(output, source, false);
    }
}

template <typename T>
T* OutputReadings::engineObject(const Object& object,
                                T* (kvoSDK::Assembly::*get)(const kvo::Name&, bool) const) const
{
    return m_listener.m_assembly ? findEngineObject(*m_listener.m_assembly, object, get) : nullptr;
}

kvoPowerLine::RotationalUnit* OutputReadings::rotationalUnit(const Object& object) const
{
    return m_listener.m_powerLine
               ? dynamic_cast<kvoPowerLine::RotationalUnit*>(
                     m_listener.m_powerLine->getUnit(kvo::Name(engineName(object))))
               : nullptr;
}

template <typename T>
kvo::ref_ptr<T> OutputReadings::connector(const ObjectPtr& object) const
{
    return getSpecificKvoDriveTrainConnector<T>(m_connectors, object);
}

void OutputReadings::sendValue(const std::shared_ptr<Signals::OutputSignal>& signal)
{
    m_listener.m_outputQueue->send(signal);
}

void OutputReadings::readBool(const OutputPtr& output, const ObjectPtr& source)
{
    const Signals::Output* out = output.get();
    std::optional<bool> value;
    if (dynamic_cast<const DriveTrain::Signals::TorqueConverterLockedUpOutput*>(out)) {
        if (modelAs<DriveTrain::EmpiricalTorqueConverter>(source.get())) {
            if (const auto converter = connector<kvoDriveTrain::TorqueConverter>(source)) {
                value = converter->getEnableLockUp();
            }
        }
    } else if (dynamic_cast<const Signals::EngagedOutput*>(out)) {
        if (modelAs<DriveTrain::AutomaticClutch>(source.get())) {
            if (const auto clutch = connector<kvoDriveTrain::DryClutch>(source)) {
                value = clutch->getEngage();
            }
        }
    } else if (dynamic_cast<const Signals::ActivatedOutput*>(out)) {
        if (modelAs<velmora::Robotics::EndEffectors::VacuumGripper>(source.get())) {
            const auto* gripper = dynamic_cast<const kvoModel::SuctionGripper*>(
                engineObject(*source, &kvoSDK::Assembly::getAssembly));
            if (gripper && gripper->getVacuumSystem()) {
                value = gripper->getVacuumSystem()->getEnablePump();
            }
        }
    } else if (dynamic_cast<const Signals::InteractionEnabledOutput*>(out)) {
        if (modelAs<velmora::Physics::Interactions::Interaction>(source.get())) {
            if (const kvo::ElementaryConstraint* controller =
                    m_listener.m_secondaryConstraints.find(*source)) {
                value = controller->getEnable();
            } else if (const kvo::Constraint* joint =
                           engineObject(*source, &kvoSDK::Assembly::getConstraint)) {
                value = joint->getEnable();
            }
        }
    } else {
        logUnsupportedSource("BoolOutput", *output, source.get());
        return;
    }
    if (!source) {
        return;
    }
    if (value) {
        sendValue(ValueSignal::from_bool(*value, output));
    } else {
        logCorruptOutput(*output);
    }
}

void OutputReadings::readInt(const OutputPtr& output, const ObjectPtr& source)
{
    const auto gearBox = modelPointerAs<DriveTrain::GearBox>(source);
    if (!gearBox) {
        logUnsupportedSource("IntOutput", *output, source.get());
        return;
    }
    if (const auto engineGearBox = connector<kvoDriveTrain::GearBox>(source)) {
        const auto reverse = static_cast<std::int64_t>(gearBox->reverse_gears().size());
        sendValue(ValueSignal::from_int(engineGearBox->getGear() - reverse, output));
    } else {
        logCorruptOutput(*output);
    }
}

void OutputReadings::readForce(const OutputPtr& output, const ObjectPtr& source)
{
    if (!modelAs<P3D::Interactions::ForceMotor>(source.get())) {
        return;
    }
    if (const kvo::ElementaryConstraint* motor = m_listener.m_secondaryConstraints.find(*source)) {
        sendValue(ValueSignal::from_force_1d(motor->getCurrentForce(0), output));
    } else {
        VELMORA_LOG_WARN("Source of force: {} is not mapped to KVO secondary constraint.",
                         source->getName());
    }
}

void OutputReadings::readDuration(const OutputPtr& output, const ObjectPtr& source)
{
    const auto clutch = connector<kvoDriveTrain::DryClutch>(source);
    if (!clutch) {
        VELMORA_LOG_WARN("Source of duration: {} is not mapped to KVO Powerline connector.",
                         source->getName());
        return;
    }
    const Signals::Output* out = output.get();
    if (dynamic_cast<const DriveTrain::Signals::AutomaticClutchEngagementDurationOutput*>(out)) {
        sendValue(ValueSignal::from_duration(clutch->getEngageTimeConstant(), output));
    } else if (dynamic_cast<const DriveTrain::Signals::AutomaticClutchDisengagementDurationOutput*>(
                   out)) {
        sendValue(ValueSignal::from_duration(clutch->getDisengageTimeConstant(), output));
    }
}

void OutputReadings::readAngle(const OutputPtr& output, const ObjectPtr& source)
{
    std::optional<double> angle;
    if (modelAs<P3D::Interactions::Hinge>(source.get())) {
        if (const auto* hinge = engineObject(*source, &kvoSDK::Assembly::getConstraint1DOF)) {
            angle = hinge->getAngle();
        }
    } else if (modelAs<velmora::Physics1D::Bodies::RotationalBody>(source.get())) {
        if (const auto* unit = rotationalUnit(*source)) {
            angle = unit->getAngle();
        }
    } else if (modelAs<P3D::Interactions::TorsionSpring>(source.get())) {
        if (const auto* lock = dynamic_cast<const kvo::LockController*>(
                m_listener.m_secondaryConstraints.find(*source))) {
            angle = lock->getPosition();
        }
    }
    if (angle) {
        sendValue(ValueSignal::from_angle(*angle, output));
    } else {
        logCorruptOutput(*output);
    }
}

void OutputReadings::readTorque(const OutputPtr& output, const ObjectPtr& source)
{
    if (isAny<P3D::Interactions::TorqueMotor, P3D::Interactions::TorsionSpring,
              P3D::Interactions::RotationalVelocityMotor, P3D::Interactions::RotationalRange>(
            *source)) {
        if (const kvo::ElementaryConstraint* controller =
                m_listener.m_secondaryConstraints.find(*source)) {
            m_listener.sendSecondaryConstraintTorque(controller, output);
        } else {
            VELMORA_LOG_WARN("Source of torque: {} is not mapped to KVO secondary constraint.",
                             source->getName());
        }
    } else if (modelAs<velmora::Physics1D::Interactions::RotationalVelocityMotor>(source.get())) {
        if (const kvo::Constraint* motor =
                engineObject(*source, &kvoSDK::Assembly::getConstraint)) {
            m_listener.sendSecondaryConstraintTorque(motor->getElementaryConstraint(0), output);
        }
    } else if (isAny<DriveTrain::Gear, DriveTrain::ManualClutch, DriveTrain::GearBox>(*source)) {
        if (const auto coupling = connector<kvoPowerLine::Connector>(source)) {
            m_listener.sendSecondaryConstraintTorque(
                coupling->getConstraint()->getElementaryConstraint(), output);
        } else {
            logCorruptOutput(*output);
        }
    } else if (const auto engine = modelPointerAs<DriveTrain::CombustionEngine>(source)) {
        m_listener.sendCombustionEngineTorque(engine, output);
    } else if (modelAs<DriveTrain::TorqueMotor>(source.get())) {
        const velmora::Core::Any last = source->getDynamic("___the__last__motor__torque___");
        sendValue(ValueSignal::from_torque_1d(last.isReal() ? last.asReal() : 0.0, output));
    } else {
        logUnsupportedSource("Torque1DOutput", *output, source.get());
    }
}

void OutputReadings::readPosition1D(const OutputPtr& output, const ObjectPtr& source)
{
    std::optional<double> position;
    if (modelAs<P3D::Interactions::Prismatic>(source.get())) {
        if (const auto* prismatic = engineObject(*source, &kvoSDK::Assembly::getConstraint1DOF)) {
            position = prismatic->getAngle();
        }
    } else if (modelAs<P3D::Interactions::LinearSpring>(source.get())) {
        if (const auto* lock = dynamic_cast<const kvo::LockController*>(
                m_listener.m_secondaryConstraints.find(*source))) {
            position = lock->getPosition();
        }
    } else {
        logUnsupportedSource("Position1DOutput", *output, source.get());
        return;
    }
    if (position) {
        sendValue(ValueSignal::from_distance(*position, output));
    } else {
        logCorruptOutput(*output);
    }
}

void OutputReadings::readAngularVelocity1D(const OutputPtr& output, const ObjectPtr& source)
{
    std::optional<double> speed;
    if (modelAs<P3D::Interactions::Hinge>(source.get())) {
        if (const auto* hinge = engineObject(*source, &kvoSDK::Assembly::getConstraint1DOF)) {
            speed = hinge->getCurrentSpeed();
        }
    } else if (modelAs<velmora::Physics1D::Bodies::RotationalBody>(source.get())) {
        if (const auto* unit = rotationalUnit(*source)) {
            speed = unit->getAngularVelocity();
        }
    } else if (modelAs<velmora::Physics1D::Interactions::RotationalVelocityMotor>(source.get())) {
        if (const auto* motor = dynamic_cast<const kvoDriveTrain::VelocityConstraint*>(
                engineObject(*source, &kvoSDK::Assembly::getConstraint))) {
            speed = motor->getTargetVelocity();
        }
    } else {
        logUnsupportedSource("AngularVelocity1DOutput", *output, source.get());
        return;
    }
    if (speed) {
        sendValue(ValueSignal::from_angular_velocity_1d(*speed, output));
    } else {
        logCorruptOutput(*output);
    }
}

void OutputReadings::readLinearVelocity1D(const OutputPtr& output, const ObjectPtr& source)
{
    if (!modelAs<P3D::Interactions::Prismatic>(source.get())) {
        logUnsupportedSource("LinearVelocity1DOutput", *output, source.get());
        return;
    }
    if (const auto* prismatic = engineObject(*source, &kvoSDK::Assembly::getConstraint1DOF)) {
        sendValue(ValueSignal::from_velocity_1d(prismatic->getCurrentSpeed(), output));
    } else {
        logCorruptOutput(*output);
    }
}

void OutputReadings::readFraction(const OutputPtr& output, const ObjectPtr& source)
{
    std::optional<double> fraction;
    if (modelAs<DriveTrain::ManualClutch>(source.get())) {
        if (const auto clutch = connector<kvoDriveTrain::DryClutch>(source)) {
            fraction = clutch->getFraction();
        }
    } else if (modelAs<DriveTrain::Gear>(source.get())) {
        if (const auto gear = connector<kvoDriveTrain::Gear>(source)) {
            fraction = gear->getGearRatio();
        }
    } else {
        logUnsupportedSource("FractionOutput", *output, source.get());
        return;
    }
    if (fraction) {
        sendValue(ValueSignal::from_fraction(*fraction, output));
    } else {
        logCorruptOutput(*output);
    }
}

void OutputReadings::readRelativeVelocity(const OutputPtr& output, const ObjectPtr& source)
{
    std::optional<double> ratio;
    if (modelAs<DriveTrain::EmpiricalTorqueConverter>(source.get())) {
        if (const auto converter = connector<kvoDriveTrain::TorqueConverter>(source)) {
            std::set<kvoPowerLine::Unit*> inputs;
            std::set<kvoPowerLine::Unit*> outputs;
            const auto* in = converter->getInputUnits(inputs, true)
                                 ? dynamic_cast<kvoPowerLine::RotationalUnit*>(*inputs.begin())
                                 : nullptr;
            const auto* out = converter->getOutputUnits(outputs, true)
                                  ? dynamic_cast<kvoPowerLine::RotationalUnit*>(*outputs.begin())
                                  : nullptr;
            if (in && out) {
                const double input = in->getAngularVelocity();
                ratio = input == 0.0 ? 0.0 : out->getAngularVelocity() / input;
            }
        }
    } else if (modelAs<DriveTrain::ManualClutch>(source.get())) {
        if (const auto clutch = connector<kvoDriveTrain::DryClutch>(source)) {
            ratio = clutch->getSlip();
        }
    } else {
        logUnsupportedSource("RelativeVelocity1DOutput", *output, source.get());
        return;
    }
    if (ratio) {
        sendValue(ValueSignal::from_angular_velocity_1d(*ratio, output));
    } else {
        logCorruptOutput(*output);
    }
}

void OutputReadings::readBodyPose(const OutputPtr& output, const ObjectPtr& source, bool rotation)
{
    const kvo::RigidBody* body = modelAs<P3D::Bodies::RigidBody>(source.get())
                                     ? engineObject(*source, &kvoSDK::Assembly::getRigidBody)
                                     : nullptr;
    if (!body) {
        logCorruptOutput(*output);
    } else if (rotation) {
        sendValue(ValueSignal::from_rpy(toRpy(body->getFrame()->getRotate()), output));
    } else {
        sendValue(ValueSignal::from_position_3d(toVec3(body->getFrame()->getTranslate()), output));
    }
}

const kvo::ObserverFrame* OutputReadings::relativeFrame(const ObjectPtr& relativeTo,
                                                        bool& missing) const
{
    missing = false;
    if (!relativeTo || isWorldConnector(relativeTo)) {
        return nullptr;
    }
    const kvo::ObserverFrame* frame = findObserverFrame(*relativeTo, m_listener.m_assembly.get());
    missing = frame == nullptr;
    return frame;
}

void OutputReadings::readVelocity3D(const OutputPtr& output, const ObjectPtr& source,
                                    const ObjectPtr& relativeTo, bool angular)
{
    const char* outputClass = angular ? "AngularVelocity3DOutput" : "LinearVelocity3DOutput";
    std::optional<kvo::Vec3> velocity;
    if (modelAs<P3D::Bodies::RigidBody>(source.get())) {
        if (const auto* body = engineObject(*source, &kvoSDK::Assembly::getRigidBody)) {
            velocity = angular ? body->getAngularVelocity() : body->getVelocity();
        } else {
            logCorruptOutput(*output);
        }
    } else if (modelAs<P3D::Charges::MateConnector>(source.get())) {
        if (const auto* frame = findObserverFrame(*source, m_listener.m_assembly.get())) {
            bool missing = false;
            if (const auto* other = relativeFrame(relativeTo, missing)) {
                velocity = angular ? frame->getRelativeAngularVelocity(*other)
                                   : frame->getRelativeVelocity(*other);
            } else if (!missing) {
                velocity = angular ? frame->getAngularVelocity() : frame->getVelocity();
            }
        } else {
            logCorruptOutput(*output);
        }
    } else {
        logUnsupportedSource(outputClass, *output);
    }
    if (angular) {
        if (velocity) {
            sendValue(ValueSignal::from_angular_velocity_3d(toVec3(*velocity), output));
        }
    } else {
        sendValue(ValueSignal::from_velocity_3d(toVec3(velocity.value_or(kvo::Vec3())), output));
    }
}

void OutputReadings::readMateConnector(const OutputPtr& output, const ObjectPtr& source,
                                       const ObjectPtr& relativeTo, MateQuantity quantity)
{
    const auto* frame = findObserverFrame(*source, m_listener.m_assembly.get());
    if (!frame) {
        logCorruptOutput(*output);
        return;
    }
    bool missing = false;
    const auto* other = relativeFrame(relativeTo, missing);
    if (missing) {
        return;
    }
    switch (quantity) {
    case MateQuantity::Position:
        sendValue(ValueSignal::from_position_3d(
            toVec3(other ? frame->getRelativePosition(*other) : frame->getPosition()), output));
        return;
    case MateQuantity::Rotation:
        sendValue(ValueSignal::from_rpy(
            toRpy(other ? frame->getRelativeRotation(*other) : frame->getRotation()), output));
        return;
    case MateQuantity::AngularAcceleration:
        sendValue(ValueSignal::from_angular_acceleration_3d(
            toVec3(other ? frame->getRelativeAngularAcceleration(*other)
                         : frame->getAngularAcceleration()),
            output));
        return;
    case MateQuantity::Acceleration:
        sendValue(ValueSignal::from_acceleration_3d(
            toVec3(other ? frame->getRelativeAcceleration(*other) : frame->getAcceleration()),
            output));
        return;
    }
}

void OutputReadings::readTorqueConverterTorque(const OutputPtr& output, const ObjectPtr& source,
                                               bool pump)
{
    const kvo::Name name(engineName(*source));
    bool found = false;
    for (const auto& each : m_connectors) {
        const auto* converter = dynamic_cast<const kvoDriveTrain::TorqueConverter*>(each.get());
        if (converter && converter->getName() == name) {
            found = true;
            sendValue(ValueSignal::from_torque_1d(
                pump ? -converter->getPumpTorque() : converter->getTurbineTorque(), output));
        }
    }
    if (!found) {
        logCorruptOutput(*output);
    }
}

} // namespace kvovelmora
