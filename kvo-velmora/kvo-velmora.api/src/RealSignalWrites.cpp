// Real input signals: angles, speeds, forces and torques, fractions, positions and durations.

#include "InputSignalWrites.h"

#include "kvovelmora/EngineName.h"

#include "kvo/LockController.h"
#include "kvo/TargetSpeedController.h"
#include "kvoDriveTrain/CombustionEngine.h"
#include "kvoDriveTrain/DryClutch.h"
#include "kvoDriveTrain/Gear.h"
#include "kvoDriveTrain/VelocityConstraint.h"
#include "kvoPowerLine/RotationalUnit.h"
#include "velmora/DriveTrain/AutomaticClutch.h"
#include "velmora/DriveTrain/CombustionEngine.h"
#include "velmora/DriveTrain/Gear.h"
#include "velmora/DriveTrain/ManualClutch.h"
#include "velmora/DriveTrain/Signals/AutomaticClutchDisengagementDurationInput.h"
#include "velmora/DriveTrain/Signals/AutomaticClutchEngagementDurationInput.h"
#include "velmora/DriveTrain/TorqueMotor.h"
#include "velmora/Log.h"
#include "velmora/Physics/Charges/Charge.h"
#include "velmora/Physics/Interactions/Interaction1DOF.h"
#include "velmora/Physics/Signals/AngleInput.h"
#include "velmora/Physics/Signals/AngularVelocity1DInput.h"
#include "velmora/Physics/Signals/DurationInput.h"
#include "velmora/Physics/Signals/Force1DInput.h"
#include "velmora/Physics/Signals/FractionInput.h"
#include "velmora/Physics/Signals/LinearVelocity1DInput.h"
#include "velmora/Physics/Signals/Position1DInput.h"
#include "velmora/Physics/Signals/Torque1DInput.h"
#include "velmora/Physics1D/Interactions/RotationalVelocityMotor.h"
#include "velmora/Physics3D/Interactions/ForceMotor.h"
#include "velmora/Physics3D/Interactions/LinearSpring.h"
#include "velmora/Physics3D/Interactions/LinearVelocityMotor.h"
#include "velmora/Physics3D/Interactions/RotationalVelocityMotor.h"
#include "velmora/Physics3D/Interactions/TorqueMotor.h"
#include "velmora/Physics3D/Interactions/TorsionSpring.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace kvovelmora {

namespace {

namespace Signals = velmora::Physics::Signals;
using velmora::Core::Object;

// The value of a signal for the target that the source's bounds hold it within: the minimum
// wins when they cross; an infinite value takes its bound.
double clampedEffort(double value, const velmora::Physics::Interactions::Interaction1DOF& motor)
{
    // With bounds -10 and 10 an infinite value gives 10. With crossed bounds, minimum 5 and
    // maximum 3, a value of 4 becomes 3 and then 5; std::clamp would be undefined there.
    return std::max(motor.min_effort(), std::min(motor.max_effort(), value));
}

// The map entry of the source as a controller of type C: found and of that type, or not found
// (passed over or a corrupt-input error, as the row says), or of another type (an error).
template <typename C>
C* controllerOf(const SignalTargets& targets, const Object& source, const Object& target,
                bool missingIsCorrupt)
{
    kvo::ElementaryConstraint* entry = targets.controllers.find(source);
    if (!entry) {
        if (missingIsCorrupt) {
            logCorruptInput(target);
        }
        // Null means "nothing to write" in every case, and what had to be logged is logged by
        // then, so callers just skip the write.
        return nullptr;
    }
    auto* controller = dynamic_cast<C*>(entry);
    if (!controller) {
        logCorruptInput(target);
    }
    return controller;
}

// A source of the kind Source whose controller, a C, takes the value through `set`; the
// controller missing is passed over or corrupt input, as the row says; a source of another kind
// is corrupt input.
template <typename Source, typename Input, typename C>
void setController(const SignalTargets& targets, const Input& target, double value,
                   void (C::*set)(double), bool missingIsCorrupt)
{
    // C is deduced from the setter that is passed in, so the choice of setter also fixes the
    // controller type that is looked up. A null source fails the cast and counts as corrupt input.
    const Object* source = sourceOf(target);
    if (!dynamic_cast<const Source*>(source)) {
        logCorruptInput(target);
    } else if (auto* controller = controllerOf<C>(targets, *source, target, missingIsCorrupt)) {
        (controller->*set)(value);
    }
}

// The two motor kinds are found in different places: a Physics1D motor is a constraint of the
// assembly, searched by findEngineObject, while a Physics3D motor has its entry in the controllers
// map.
void applyAngularVelocity(const SignalTargets& targets,
                          const Signals::AngularVelocity1DInput& target, double value)
{
    const Object* source = sourceOf(target);
    if (dynamic_cast<const velmora::Physics1D::Interactions::RotationalVelocityMotor*>(source)) {
        // Without an assembly or a power line the value is passed over with no error.
        if (!targets.assembly || !targets.powerLine) {
            return;
        }
        // Null both when nothing was found and when the constraint is of another type; either is
        // logged as corrupt input.
        auto* constraint = dynamic_cast<kvoDriveTrain::VelocityConstraint*>(
            findEngineObject(*targets.assembly, *source, &kvoSDK::Assembly::getConstraint));
        if (constraint) {
            constraint->setTargetVelocity(value);
        } else {
            logCorruptInput(target);
        }
    } else if (dynamic_cast<const velmora::Physics3D::Interactions::RotationalVelocityMotor*>(
                   source)) {
        if (auto* motor =
                controllerOf<kvo::TargetSpeedController>(targets, *source, target, true)) {
            motor->setSpeed(value);
        }
    } else {
        logCorruptInput(target);
    }
}

// A force or torque motor of Physics3D: its effort for this step is both bounds of its force
// range, the value held within the motor's bounds.
void applyEffort(const SignalTargets& targets,
                 const velmora::Physics::Interactions::Interaction1DOF& motor, const Object& target,
                 double value)
{
    // The false makes a motor without a controller pass silently; an entry of another type is
    // still logged.
    auto* controller = controllerOf<kvo::TargetSpeedController>(targets, motor, target, false);
    const double effort = clampedEffort(value, motor);
    // Clamping does not guarantee a finite effort: an infinite value against an infinite bound
    // stays infinite, so the clamped result is checked again before it reaches the controller.
    if (controller && acceptedValues(targets, target, {effort})) {
        // Equal bounds leave no room around the effort: a value of 12 on a motor limited to -10
        // and 10 sets the range from 10 to 10.
        controller->setForceRange(effort, effort, 0);
    }
}

// A drive-train torque motor: the clamped torque goes to the unit of the first of its charges
// whose holder has a rotational unit in the power line, and is kept on the model motor for its
// torque output; each charge before it without one is an error.
void applyDriveTrainTorque(const SignalTargets& targets, kvoPowerLine::PowerLine& powerLine,
                           velmora::DriveTrain::TorqueMotor& motor, const Object& target,
                           double value)
{
    const double torque = clampedEffort(value, motor);
    // Checked once before the loop, so a refused torque touches neither a unit nor the model
    // motor.
    if (!acceptedValues(targets, target, {torque})) {
        return;
    }
    for (const auto& charge : motor.charges()) {
        // A null charge, a charge without an owner and an owner without a rotational unit all end
        // as a null unit and are handled alike.
        const auto holder = charge ? charge->getOwner() : nullptr;
        auto* unit = holder ? dynamic_cast<kvoPowerLine::RotationalUnit*>(
                                  powerLine.getUnit(kvo::Name(enginePath(*holder))))
                            : nullptr;
        if (!unit) {
            logCorruptInput(target);
            continue;
        }
        // Stored only when a unit takes the torque. The key is what ties this write to the reader
        // of the value, so it has to change in both places together.
        motor.setDynamic("___the__last__motor__torque___", velmora::Core::Any(torque));
        unit->getRotationalDimension()->applyTorque(torque);
        // Stops at the first unit, so the torque is applied once and not again for each further
        // charge. If no charge leads to a unit, nothing is applied or stored.
        return;
    }
}

void applyTorque(const SignalTargets& targets, const Signals::Torque1DInput& target, double value)
{
    // Not const, unlike in the other functions here, because the drive-train motor has the applied
    // torque written back to it.
    Object* source = sourceOf(target);
    if (const auto* motor =
            dynamic_cast<const velmora::Physics3D::Interactions::TorqueMotor*>(source)) {
        applyEffort(targets, *motor, target, value);
    } else if (auto* driveTrainMotor = dynamic_cast<velmora::DriveTrain::TorqueMotor*>(source)) {
        // A drive-train motor needs the power line; without one the value is dropped without an
        // error.
        if (targets.powerLine) {
            applyDriveTrainTorque(targets, *targets.powerLine, *driveTrainMotor, target, value);
        }
    } else {
        VELMORA_LOG_ERROR("Invalid source {} in Torque1DInput", nameOrNull(source));
    }
}

// The meaning of the fraction depends on the source: throttle for a combustion engine, clutch
// fraction for a manual clutch, gear ratio for a gear.
void applyFraction(const SignalTargets& targets, const Signals::FractionInput& target, double value)
{
    const Object* source = sourceOf(target);
    // Each kind is tried only if the ones before it did not match, so at most one of engine,
    // clutch and gear is set and the branches below cannot overlap.
    const auto* engine = dynamic_cast<const velmora::DriveTrain::CombustionEngine*>(source);
    const auto* clutch =
        engine ? nullptr : dynamic_cast<const velmora::DriveTrain::ManualClutch*>(source);
    const bool gear = !engine && !clutch && dynamic_cast<const velmora::DriveTrain::Gear*>(source);
    // Tested before the power line, so a wrong source is reported even when there is no power line
    // to write to.
    if (!engine && !clutch && !gear) {
        VELMORA_LOG_ERROR("Invalid source {} in FractionInput", nameOrNull(source));
        return;
    }
    if (!targets.powerLine) {
        return;
    }
    const kvoPowerLine::PowerLine& powerLine = *targets.powerLine;
    // An engine is a unit of the power line, whereas clutch and gear are connectors, hence the
    // different lookups.
    if (engine) {
        auto* unit = dynamic_cast<kvoDriveTrain::CombustionEngine*>(
            powerLine.getUnit(kvo::Name(enginePath(*engine))));
        if (unit) {
            unit->setThrottle(value);
        } else {
            logCorruptInput(target);
        }
    } else if (clutch) {
        const kvoPowerLine::ConnectorRef connector =
            findConnector(powerLine.getConnectors(), enginePath(*clutch));
        // A clutch without a connector is passed over, while a connector that is not a DryClutch
        // is corrupt input. The gear branch below cannot tell these two apart and logs both.
        if (!connector) {
            return;
        }
        if (auto* dryClutch = dynamic_cast<kvoDriveTrain::DryClutch*>(connector.get())) {
            dryClutch->setFraction(value);
        } else {
            logCorruptInput(target);
        }
    } else if (const auto engineGear = getSpecificKvoDriveTrainConnector<kvoDriveTrain::Gear>(
                   powerLine.getConnectors(), std::dynamic_pointer_cast<Object>(target.source()))) {
        engineGear->setGearRatio(value);
    } else {
        logCorruptInput(target);
    }
}

// Sets the engage or disengage time constant of an automatic clutch. The class of the target, not
// its source, decides which of the two.
void applyDuration(const SignalTargets& targets, const Signals::DurationInput& target, double value)
{
    // Another kind of source, a null source or a missing power line ends here without an error.
    if (!dynamic_cast<const velmora::DriveTrain::AutomaticClutch*>(sourceOf(target)) ||
        !targets.powerLine) {
        return;
    }
    const auto clutch = getSpecificKvoDriveTrainConnector<kvoDriveTrain::DryClutch>(
        targets.powerLine->getConnectors(), std::dynamic_pointer_cast<Object>(target.source()));
    namespace DriveTrainSignals = velmora::DriveTrain::Signals;
    // Both branches require the clutch, so a connector that was not found and a duration input of
    // neither class fall through to the same corrupt-input error.
    if (clutch &&
        dynamic_cast<const DriveTrainSignals::AutomaticClutchEngagementDurationInput*>(&target)) {
        clutch->setEngageTimeConstant(value);
    } else if (clutch &&
               dynamic_cast<const DriveTrainSignals::AutomaticClutchDisengagementDurationInput*>(
                   &target)) {
        clutch->setDisengageTimeConstant(value);
    } else {
        logCorruptInput(target);
    }
}

// Force and torque inputs hold an infinite value within the motor's bounds; every other value
// must be finite.
bool boundsInfinities(const Object& target)
{
    return dynamic_cast<const Signals::Force1DInput*>(&target) ||
           dynamic_cast<const Signals::Torque1DInput*>(&target);
}

} // namespace

// Entry point for real signals: screens the value once, then hands it on by the type of the
// target. The functions above rely on this check, and those that clamp an effort check the result
// again.
void applyRealSignal(const SignalTargets& targets, const Signals::RealInputSignal& signal)
{
    const Signals::Input* target = signal.target_ref();
    if (!target) {
        return;
    }
    const double value = signal.value();
    // An infinite force or torque skips the check because clamping replaces it: with a maximum of
    // 500, plus infinity becomes 500. NaN is not infinite, so it goes through acceptedValues for
    // every target.
    if (!(std::isinf(value) && boundsInfinities(*target)) &&
        !acceptedValues(targets, *target, {value})) {
        return;
    }
    if (const auto* angle = dynamic_cast<const Signals::AngleInput*>(target)) {
        // The true demands a controller for the spring: a missing one is corrupt input. The linear
        // spring further down passes false and is skipped quietly in that case.
        setController<velmora::Physics3D::Interactions::TorsionSpring>(
            targets, *angle, value, &kvo::LockController::setPosition, true);
    } else if (const auto* speed = dynamic_cast<const Signals::AngularVelocity1DInput*>(target)) {
        applyAngularVelocity(targets, *speed, value);
    } else if (const auto* linear = dynamic_cast<const Signals::LinearVelocity1DInput*>(target)) {
        setController<velmora::Physics3D::Interactions::LinearVelocityMotor>(
            targets, *linear, value, &kvo::TargetSpeedController::setSpeed, true);
    } else if (const auto* force = dynamic_cast<const Signals::Force1DInput*>(target)) {
        // A force input whose source is not a Physics3D force motor is passed over without a
        // message, unlike a torque input, which logs an invalid source.
        if (const auto* motor = dynamic_cast<const velmora::Physics3D::Interactions::ForceMotor*>(
                sourceOf(*force))) {
            applyEffort(targets, *motor, *force, value);
        }
    } else if (const auto* torque = dynamic_cast<const Signals::Torque1DInput*>(target)) {
        applyTorque(targets, *torque, value);
    } else if (const auto* fraction = dynamic_cast<const Signals::FractionInput*>(target)) {
        applyFraction(targets, *fraction, value);
    } else if (const auto* position = dynamic_cast<const Signals::Position1DInput*>(target)) {
        setController<velmora::Physics3D::Interactions::LinearSpring>(
            targets, *position, value, &kvo::LockController::setPosition, false);
    } else if (const auto* duration = dynamic_cast<const Signals::DurationInput*>(target)) {
        applyDuration(targets, *duration, value);
    } else {
        // Reached only by a target that matches none of the input types above; nothing is written
        // for it.
        VELMORA_LOG_ERROR("Invalid target {} in RealInputSignal", target->getName());
    }
}

} // namespace kvovelmora
