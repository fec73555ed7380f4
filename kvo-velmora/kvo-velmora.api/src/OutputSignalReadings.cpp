/*
 * Reads the current engine value behind an output and queues it as a signal. For each output, send
 * asks kindOf for the kind and source, then hands them to the reader of that kind. A reader
 * typically checks the model class of the source, finds the matching engine object (a constraint,
 * a power-line unit or connector, or a secondary constraint), and sends its value with the factory
 * for that quantity. Many readers collect the value in a std::optional, so that an engine object
 * that cannot be found ends in a log message instead of a made-up value. The queue, power line and
 * constraint map belong to the listener.
 */
#include "OutputSignalReadings.h"

#include "ClassTest.h"
#include "OutputKinds.h"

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
#include "velmora/DriveTrain/TorqueMotor.h"
#include "velmora/Log.h"
#include "velmora/ModelDeclaration.h"
#include "velmora/Physics/Interactions/Interaction.h"
#include "velmora/Physics/Signals/ActivatedOutput.h"
#include "velmora/Physics/Signals/DurationOutput.h"
#include "velmora/Physics/Signals/EngagedOutput.h"
#include "velmora/Physics/Signals/InteractionEnabledOutput.h"
#include "velmora/Physics/Signals/ValueOutputSignal.h"
#include "velmora/Physics1D/Bodies/RotationalBody.h"
#include "velmora/Physics1D/Interactions/RotationalVelocityMotor.h"
#include "velmora/Physics3D/Bodies/RigidBody.h"
#include "velmora/Physics3D/Interactions/ForceMotor.h"
#include "velmora/Physics3D/Interactions/Hinge.h"
#include "velmora/Physics3D/Interactions/LinearSpring.h"
#include "velmora/Physics3D/Interactions/Prismatic.h"
#include "velmora/Physics3D/Interactions/RotationalRange.h"
#include "velmora/Physics3D/Interactions/RotationalVelocityMotor.h"
#include "velmora/Physics3D/Interactions/TorqueMotor.h"
#include "velmora/Physics3D/Interactions/TorsionSpring.h"
#include "velmora/Robotics/EndEffectors/VacuumGripper.h"

#include <cstdint>
#include <optional>
#include <set>

namespace kvovelmora {

namespace {

namespace Signals = velmora::Physics::Signals;
namespace P3D = velmora::Physics3D;
namespace DriveTrain = velmora::DriveTrain;
using velmora::Core::Object;
using ValueSignal = Signals::ValueOutputSignal;

// Whether the object is one of the classes (or derived from one).
template <typename... Classes>
bool isAny(const Object& object)
{
    // The fold stops at the first class that matches, and derived classes count as matches.
    return (... || (modelAs<Classes>(&object) != nullptr));
}

// "... does not support the type of the source." for an output of the kind named.
std::string unsupportedSource(const char* outputClass, const Object& output)
{
    return std::string("Physics::Signals::") + outputClass + ": " + output.getName() +
           " does not support the type of the source.";
}

} // namespace

void logUnsupportedSource(const char* outputClass, const Object& output, const Object* source)
{
    // The class name is a help for the log only: with no source, or a source without a
    // declaration, it is left empty and the message is still written.
    const std::string declared =
        source && source->getDeclaration() ? source->getDeclaration()->getName() : std::string();
    VELMORA_LOG_ERROR("{} {} This error should have been found by VelmoraToKvoMapper.",
                      unsupportedSource(outputClass, output), declared);
}

void logUnsupportedSource(const char* outputClass, const Object& output)
{
    VELMORA_LOG_ERROR("{} This error should have been found by VelmoraToKvoMapper.",
                      unsupportedSource(outputClass, output));
}

void logCorruptOutput(const Object& output)
{
    VELMORA_LOG_ERROR("Corrupt simulation unable to process output for {}", output.getName());
}

OutputReadings::OutputReadings(OutputSignalListener& listener)
    : m_listener(listener)
    , m_connectors(listener.m_powerLine ? listener.m_powerLine->getConnectors()
                                        : std::vector<kvoPowerLine::ConnectorRef>())
{}

void OutputReadings::send(const OutputPtr& output)
{
    // Kept for the whole call: kinded shares ownership of the source and the connector, so the
    // references passed to the readers stay valid until they return.
    const KindedOutput kinded = kindOf(*output);
    const auto& source = kinded.source;
    // Bool outputs go first, ahead of the null check, because readBool must report an unsupported
    // output class even when no source is set.
    if (kinded.kind == OutputKind::Bool) {
        // The output's subclass picks the row, whatever its source.
        readBool(output, source);
        return;
    }
    // Outputs of the other kinds send nothing without a source. This also guarantees a non-null
    // source to the readers below, which dereference it freely.
    if (!source) {
        return;
    }
    // There is no default label, so compilers that check enum switches can point out a kind added
    // without a case. None and Bool are listed for that completeness; Bool has already returned
    // above.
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
        // The flag picks the quantity: false for the position, true for the rotation. The velocity
        // cases below use theirs the same way, false for linear and true for angular.
        return readBodyPose(output, source, false);
    case OutputKind::Rpy:
        return readBodyPose(output, source, true);
    case OutputKind::LinearVelocity3D:
        // relativeTo is null here unless the output is of the mate-connector subclass, since
        // velocity3D fills it only then.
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

// Gives null when there is no power line, no unit under the object's path, or a unit that is not
// rotational. Callers leave their value empty in each of these cases and log the output as
// corrupt.
kvoPowerLine::RotationalUnit* OutputReadings::rotationalUnit(const Object& object) const
{
    return m_listener.m_powerLine
               ? dynamic_cast<kvoPowerLine::RotationalUnit*>(
                     m_listener.m_powerLine->getUnit(kvo::Name(enginePath(object))))
               : nullptr;
}

void OutputReadings::sendValue(const std::shared_ptr<Signals::OutputSignal>& signal)
{
    // The queue is not null here: syncOutputSignals returns before building an OutputReadings when
    // there is none.
    m_listener.m_outputQueue->send(signal);
}

void OutputReadings::readBool(const OutputPtr& output, const ObjectPtr& source)
{
    const Signals::Output* out = output.get();
    // Stays empty when the source is of the wrong class or its engine object is missing, which
    // keeps "could not be read" apart from a genuine false.
    std::optional<bool> value;
    // The branches test the output's class first and the source's class second. Once an output
    // class has matched, a source that does not fit leads to the corrupt-output message, not to
    // the unsupported-source one.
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
            // The gripper is looked up as an assembly and then cast to the suction gripper class.
            // Its vacuum system may be absent, so that is checked before the pump state is read.
            const auto* gripper = dynamic_cast<const kvoModel::SuctionGripper*>(
                engineObject(*source, &kvoSDK::Assembly::getAssembly));
            if (gripper && gripper->getVacuumSystem()) {
                value = gripper->getVacuumSystem()->getEnablePump();
            }
        }
    } else if (dynamic_cast<const Signals::InteractionEnabledOutput*>(out)) {
        if (modelAs<velmora::Physics::Interactions::Interaction>(source.get())) {
            // The secondary constraints are tried first; only an interaction not found there is
            // looked up as a whole constraint. The two engine types are unrelated lookups but both
            // answer with getEnable().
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
    // A supported output whose source is merely unset is skipped quietly, as send does for the
    // other kinds. The corrupt-output message is kept for sources that exist but could not be
    // read.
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
    // The model gear box is kept as well as the engine one, because the number of reverse gears
    // comes from the model.
    const auto gearBox = modelPointerAs<DriveTrain::GearBox>(source);
    if (!gearBox) {
        logUnsupportedSource("IntOutput", *output, source.get());
        return;
    }
    if (const auto engineGearBox = connector<kvoDriveTrain::GearBox>(source)) {
        // Shifts the engine's gear index so that the reverse gears come out negative. With 2
        // reverse gears, engine gear 0 is sent as -2, gear 2 as 0 and gear 3 as 1. The size is
        // cast to a signed type first, since an unsigned subtraction would wrap around for the
        // reverse gears.
        const auto reverse = static_cast<std::int64_t>(gearBox->reverse_gears().size());
        sendValue(ValueSignal::from_int(engineGearBox->getGear() - reverse, output));
    } else {
        logCorruptOutput(*output);
    }
}

void OutputReadings::readForce(const OutputPtr& output, const ObjectPtr& source)
{
    // Sources other than a 3D force motor send nothing and log nothing.
    if (!modelAs<P3D::Interactions::ForceMotor>(source.get())) {
        return;
    }
    // A motor's force is read from row 0 of its secondary constraint. A motor that was not mapped
    // to one gets a warning naming the source, not the output.
    if (const kvo::ElementaryConstraint* motor = m_listener.m_secondaryConstraints.find(*source)) {
        sendValue(ValueSignal::from_force_1d(motor->getCurrentForce(0), output));
    } else {
        VELMORA_LOG_WARN("Source of force: {} is not mapped to KVO secondary constraint.",
                         source->getName());
    }
}

void OutputReadings::readDuration(const OutputPtr& output, const ObjectPtr& source)
{
    // The clutch is fetched before the output's class is looked at, so a source without a dry
    // clutch is warned about whichever duration was asked for.
    const auto clutch = connector<kvoDriveTrain::DryClutch>(source);
    if (!clutch) {
        VELMORA_LOG_WARN("Source of duration: {} is not mapped to KVO Powerline connector.",
                         source->getName());
        return;
    }
    const Signals::Output* out = output.get();
    // The output's subclass chooses between the two time constants. A duration output of neither
    // subclass sends nothing.
    if (dynamic_cast<const DriveTrain::Signals::AutomaticClutchEngagementDurationOutput*>(out)) {
        sendValue(ValueSignal::from_duration(clutch->getEngageTimeConstant(), output));
    } else if (dynamic_cast<const DriveTrain::Signals::AutomaticClutchDisengagementDurationOutput*>(
                   out)) {
        sendValue(ValueSignal::from_duration(clutch->getDisengageTimeConstant(), output));
    }
}

void OutputReadings::readAngle(const OutputPtr& output, const ObjectPtr& source)
{
    // Filled by whichever source class matches. A class not handled here leaves it empty too, and
    // so is logged with the same message as a missing engine object.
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
        // Casting a null pointer gives null, so this one test covers both a spring with no mapped
        // constraint and one mapped to something other than a lock controller.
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
        // The lookup is checked here because sendSecondaryConstraintTorque ignores a null
        // constraint silently, and the warning would be lost.
        if (const kvo::ElementaryConstraint* controller =
                m_listener.m_secondaryConstraints.find(*source)) {
            m_listener.sendSecondaryConstraintTorque(controller, output);
        } else {
            VELMORA_LOG_WARN("Source of torque: {} is not mapped to KVO secondary constraint.",
                             source->getName());
        }
    } else if (modelAs<velmora::Physics1D::Interactions::RotationalVelocityMotor>(source.get())) {
        // The 1D velocity motor is looked up as a whole constraint, not in the secondary
        // constraint map, and its elementary constraint 0 supplies the torque. The 3D motor of the
        // same name is handled by the branch above.
        if (const kvo::Constraint* motor =
                engineObject(*source, &kvoSDK::Assembly::getConstraint)) {
            m_listener.sendSecondaryConstraintTorque(motor->getElementaryConstraint(0), output);
        }
    } else if (isAny<DriveTrain::Gear, DriveTrain::ManualClutch, DriveTrain::GearBox>(*source)) {
        // The cast to the common Connector base is enough for gears, clutches and gear boxes
        // alike, since the torque is read from the connector's constraint and not from the
        // specific class.
        if (const auto coupling = connector<kvoPowerLine::Connector>(source)) {
            m_listener.sendSecondaryConstraintTorque(
                coupling->getConstraint()->getElementaryConstraint(), output);
        } else {
            logCorruptOutput(*output);
        }
    } else if (const auto engine = modelPointerAs<DriveTrain::CombustionEngine>(source)) {
        m_listener.sendCombustionEngineTorque(engine, output);
    } else if (modelAs<DriveTrain::TorqueMotor>(source.get())) {
        // This torque is kept as a dynamic value on the model object and not asked from the
        // engine. If it does not hold a real number, 0.0 is sent, so the output still has a signal
        // for the step.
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
            // getAngle() is the coordinate of any one-degree-of-freedom constraint; for a
            // prismatic it is the travel along the axis, which is why it is sent as a distance.
            position = prismatic->getAngle();
        }
    } else if (modelAs<P3D::Interactions::LinearSpring>(source.get())) {
        // A linear spring is mapped to a lock controller, whose position is read directly. Missing
        // and differently typed constraints both leave the value empty.
        if (const auto* lock = dynamic_cast<const kvo::LockController*>(
                m_listener.m_secondaryConstraints.find(*source))) {
            position = lock->getPosition();
        }
    } else {
        logUnsupportedSource("Position1DOutput", *output, source.get());
        // Returning here keeps an unsupported source from being logged a second time as corrupt
        // below.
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
            // The measured speed of the joint, unlike the velocity motor below, which reports a
            // set value.
            speed = hinge->getCurrentSpeed();
        }
    } else if (modelAs<velmora::Physics1D::Bodies::RotationalBody>(source.get())) {
        if (const auto* unit = rotationalUnit(*source)) {
            speed = unit->getAngularVelocity();
        }
    } else if (modelAs<velmora::Physics1D::Interactions::RotationalVelocityMotor>(source.get())) {
        if (const auto* motor = dynamic_cast<const kvoDriveTrain::VelocityConstraint*>(
                engineObject(*source, &kvoSDK::Assembly::getConstraint))) {
            // For a motor the target velocity is sent, not the speed reached, so the reading does
            // not show whether the motor keeps up with its load.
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
    // Only a prismatic has a linear speed here, so this early return replaces the class chain of
    // the other readers.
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
    // Two different quantities share this output: a manual clutch gives its fraction and a gear
    // gives its gear ratio.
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
    // For a torque converter this is output speed over input speed; for a manual clutch it is the
    // slip the engine reports.
    std::optional<double> ratio;
    if (modelAs<DriveTrain::EmpiricalTorqueConverter>(source.get())) {
        if (const auto converter = connector<kvoDriveTrain::TorqueConverter>(source)) {
            std::set<kvoPowerLine::Unit*> inputs;
            std::set<kvoPowerLine::Unit*> outputs;
            // The set is dereferenced only after getInputUnits has reported success. Only the
            // first unit is used, and if it is not rotational the pointer is null and no ratio is
            // computed.
            const auto* in = converter->getInputUnits(inputs, true)
                                 ? dynamic_cast<kvoPowerLine::RotationalUnit*>(*inputs.begin())
                                 : nullptr;
            const auto* out = converter->getOutputUnits(outputs, true)
                                  ? dynamic_cast<kvoPowerLine::RotationalUnit*>(*outputs.begin())
                                  : nullptr;
            if (in && out) {
                const double input = in->getAngularVelocity();
                // An input at 100 and an output at 80 give 0.8. An input of exactly 0.0 gives 0.0,
                // since the division would otherwise yield infinity or NaN; a very small input is
                // still divided by.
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

void OutputReadings::readTorqueConverterTorque(const OutputPtr& output, const ObjectPtr& source,
                                               bool pump)
{
    const kvo::Name name(enginePath(*source));
    bool found = false;
    // Searches the connectors collected at construction by class and path name. The loop does not
    // stop at a match, so every converter of that name sends a signal, and found only records
    // whether there was one.
    for (const auto& each : m_connectors) {
        const auto* converter = dynamic_cast<const kvoDriveTrain::TorqueConverter*>(each.get());
        if (converter && converter->getName() == name) {
            found = true;
            // The pump torque changes sign and the turbine torque does not: an engine value of 50
            // is sent as -50 for the pump and as 50 for the turbine.
            sendValue(ValueSignal::from_torque_1d(
                pump ? -converter->getPumpTorque() : converter->getTurbineTorque(), output));
        }
    }
    if (!found) {
        logCorruptOutput(*output);
    }
}

} // namespace kvovelmora
