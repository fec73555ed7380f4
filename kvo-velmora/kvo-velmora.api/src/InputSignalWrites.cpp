// Integer, vector and bool input signals, and what the writes of every kind share.

#include "InputSignalWrites.h"

#include "kvovelmora/VelmoraToKvoMapper.h"

#include "kvoDriveTrain/DryClutch.h"
#include "kvoDriveTrain/GearBox.h"
#include "kvoDriveTrain/TorqueConverter.h"
#include "kvoModel/SuctionGripper.h"
#include "velmora/DriveTrain/AutomaticClutch.h"
#include "velmora/DriveTrain/EmpiricalTorqueConverter.h"
#include "velmora/DriveTrain/GearBox.h"
#include "velmora/DriveTrain/Signals/TorqueConverterLockUpInput.h"
#include "velmora/Log.h"
#include "velmora/Physics/Interactions/Interaction.h"
#include "velmora/Physics/Signals/ActivateInput.h"
#include "velmora/Physics/Signals/BoolInput.h"
#include "velmora/Physics/Signals/EnableInteractionInput.h"
#include "velmora/Physics/Signals/EngageInput.h"
#include "velmora/Physics/Signals/IntInput.h"
#include "velmora/Physics3D/Bodies/RigidBody.h"
#include "velmora/Physics3D/Signals/AngularVelocity3DInput.h"
#include "velmora/Physics3D/Signals/LinearVelocity3DInput.h"
#include "velmora/Robotics/EndEffectors/VacuumGripper.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace kvovelmora {

namespace {

namespace Signals = velmora::Physics::Signals;
using velmora::Core::Object;

// The connector of a drive-train interaction as a T; null, after the connector's error when none
// has its name, without the power line or when it is of another kind.
template <typename T>
kvo::ref_ptr<T> connectorAs(const SignalTargets& targets, const std::shared_ptr<Object>& source)
{
    // Without a power line this gives null and looks nothing up, so callers that treat null as
    // corrupt input must test the power line themselves first.
    return targets.powerLine
               ? getSpecificKvoDriveTrainConnector<T>(targets.powerLine->getConnectors(), source)
               : nullptr;
}

// A gear number on the gear box's engine gear box, as the mapper numbers its gears.
void selectGear(const SignalTargets& targets, const Signals::IntInput& target,
                const std::shared_ptr<velmora::DriveTrain::GearBox>& gearBox, std::int64_t gear)
{
    // A missing power line ends the write silently. Without this test the null from connectorAs
    // would be logged below as a corrupt simulation.
    if (!targets.powerLine) {
        return;
    }
    if (const auto engineGearBox = connectorAs<kvoDriveTrain::GearBox>(targets, gearBox)) {
        // The signal's gear number is not handed to setGear as it stands: the mapper translates
        // it, given both the model's gear box and the engine's.
        engineGearBox->setGear(VelmoraToKvoMapper::mapGearBoxGear(gearBox, engineGearBox, gear));
    } else {
        logCorruptInput(target);
    }
}

// A body's velocity or angular velocity, in world terms.
void setBodyVelocity(const SignalTargets& targets, const Signals::Input& target,
                     const Object* source, const velmora::Math::Vec3* value, const char* inputKind,
                     void (kvo::RigidBody::*set)(const kvo::Vec3&))
{
    // The source is tested before the assembly, so a wrong source is reported even when there is
    // nothing to write to. The cast also fails for a null source, which is what makes the
    // dereference of source further down valid.
    if (!dynamic_cast<const velmora::Physics3D::Bodies::RigidBody*>(source)) {
        VELMORA_LOG_ERROR("Invalid source {} in {}", nameOrNull(source), inputKind);
        return;
    }
    if (!targets.assembly) {
        return;
    }
    // A signal may carry no vector at all. The body then keeps the velocity it has, and only a
    // debug message is left.
    if (!value) {
        VELMORA_LOG_DEBUG("Vec3InputSignal for {} without a value passed over", target.getName());
        return;
    }
    // The three components are judged together, so (1, NaN, 0) is refused as a whole and no part
    // of it reaches the body.
    if (!acceptedValues(targets, target, {value->x(), value->y(), value->z()})) {
        return;
    }
    // The pointer to getRigidBody chooses which of the assembly's lookups is used; the other
    // writes pass getConstraint or getAssembly to the same helper.
    kvo::RigidBody* body =
        findEngineObject(*targets.assembly, *source, &kvoSDK::Assembly::getRigidBody);
    // The setter arrives as a member pointer, which lets linear and angular velocity share every
    // check above and differ only in this call.
    if (body) {
        (body->*set)(kvo::Vec3(value->x(), value->y(), value->z()));
    } else {
        logCorruptInput(target);
    }
}

// The controller made for the interaction, else its joint: enabled or disabled.
void enableInteraction(const SignalTargets& targets, const Signals::BoolInput& target,
                       const Object& interaction, bool enable)
{
    // The controllers are asked first, and need no assembly. When one is found the function
    // returns, so a joint that the assembly may hold for the same interaction is left alone.
    if (kvo::ElementaryConstraint* controller = targets.controllers.find(interaction)) {
        controller->setEnable(enable);
        return;
    }
    if (!targets.assembly) {
        return;
    }
    // Reached only when no controller was made for the interaction; failing to find a joint as
    // well is what counts as corrupt.
    if (kvo::Constraint* joint =
            findEngineObject(*targets.assembly, interaction, &kvoSDK::Assembly::getConstraint)) {
        joint->setEnable(enable);
    } else {
        logCorruptInput(target);
    }
}

// Looks the gripper up among the assembly's assemblies, since the engine's suction gripper is one,
// and switches the pump of its vacuum system.
void activateGripper(const SignalTargets& targets, const Signals::BoolInput& target,
                     const Object& gripper, bool activate)
{
    if (!targets.assembly) {
        return;
    }
    // The cast gives null both for an assembly that was not found and for one that is no suction
    // gripper, so these cases and a gripper without a vacuum system all end in the one message
    // below.
    auto* suctionGripper = dynamic_cast<kvoModel::SuctionGripper*>(
        findEngineObject(*targets.assembly, gripper, &kvoSDK::Assembly::getAssembly));
    if (suctionGripper && suctionGripper->getVacuumSystem()) {
        suctionGripper->getVacuumSystem()->setEnablePump(activate);
    } else {
        logCorruptInput(target);
    }
}

// The drive-train connector of the input's source, as a T, switched by `set`; no such connector
// is corrupt input.
template <typename T>
void switchConnector(const SignalTargets& targets, const Signals::BoolInput& target,
                     void (T::*set)(bool), bool value)
{
    // As in selectGear, no power line means nothing to do, and must be told apart from a connector
    // that is missing on an existing power line.
    if (!targets.powerLine) {
        return;
    }
    // T is deduced from the setter the caller passes, so the setter alone decides which kind of
    // connector is looked for. The lookup takes a shared pointer, hence the pointer cast of the
    // source.
    if (const auto connector =
            connectorAs<T>(targets, std::dynamic_pointer_cast<Object>(target.source()))) {
        (connector.get()->*set)(value);
    } else {
        logCorruptInput(target);
    }
}

// The signal's target as an In; null, after "Invalid target <name, or null> in <signal kind>",
// for none or one of another kind.
template <typename In>
const In* targetAs(const Signals::InputSignal& signal, const char* signalKind)
{
    const Signals::Input* target = signal.target_ref();
    // A dynamic_cast of null is null, so an unset target and one of another kind take the same
    // branch, and nameOrNull copes with both in the message.
    const auto* input = dynamic_cast<const In*>(target);
    if (!input) {
        VELMORA_LOG_ERROR("Invalid target {} in {}", nameOrNull(target), signalKind);
    }
    return input;
}

} // namespace

std::string nameOrNull(const Object* object)
{
    return object ? object->getName() : "null";
}

void logCorruptInput(const Object& target)
{
    VELMORA_LOG_ERROR("Corrupt simulation unable to process input for {}", target.getName());
}

bool acceptedValues(const SignalTargets& targets, const Object& target,
                    std::initializer_list<double> values)
{
    // A finite write takes the target out of the refused set, which arms the message again. For
    // the values NaN, NaN, 1.0, NaN the error is logged at the first and the fourth.
    if (std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); })) {
        targets.nonFinite.erase(&target);
        return true;
    }
    // The second member of insert's result is true only when the target was not yet in the set, so
    // a repeated refusal stays quiet. The set can change through the const targets because the
    // member is a reference.
    if (targets.nonFinite.insert(&target).second) {
        VELMORA_LOG_ERROR("Non-finite value in input signal for {}", target.getName());
    }
    return false;
}

void applyIntSignal(const SignalTargets& targets, const Signals::IntInputSignal& signal)
{
    const auto* input = targetAs<Signals::IntInput>(signal, "IntInputSignal");
    if (!input) {
        return;
    }
    // A gear box is the one source an integer input is written for; any other source, or none, is
    // reported and nothing is written.
    if (const auto gearBox =
            std::dynamic_pointer_cast<velmora::DriveTrain::GearBox>(input->source())) {
        selectGear(targets, *input, gearBox, signal.value());
    } else {
        VELMORA_LOG_ERROR("Invalid source {} in IntInput", nameOrNull(sourceOf(*input)));
    }
}

void applyVec3Signal(const SignalTargets& targets, const Signals::Vec3InputSignal& signal)
{
    const Signals::Input* target = signal.target_ref();
    // The target is tried as a linear velocity first and as an angular one next. A null target
    // fails both casts and is reported by the last branch as "null".
    if (const auto* linear =
            dynamic_cast<const velmora::Physics3D::Signals::LinearVelocity3DInput*>(target)) {
        setBodyVelocity(targets, *linear, sourceOf(*linear), signal.value_ref(),
                        "LinearVelocity3DInput", &kvo::RigidBody::setVelocity);
    } else if (const auto* angular =
                   dynamic_cast<const velmora::Physics3D::Signals::AngularVelocity3DInput*>(
                       target)) {
        setBodyVelocity(targets, *angular, sourceOf(*angular), signal.value_ref(),
                        "AngularVelocity3DInput", &kvo::RigidBody::setAngularVelocity);
    } else {
        VELMORA_LOG_ERROR("Invalid target {} in Vec3InputSignal", nameOrNull(target));
    }
}

void applyBoolSignal(const SignalTargets& targets, const Signals::BoolInputSignal& signal)
{
    const auto* input = targetAs<Signals::BoolInput>(signal, "BoolInputSignal");
    if (!input) {
        return;
    }
    const bool value = signal.value();
    const Object* source = sourceOf(*input);
    // The input's kind picks the branch, and the source's kind is then checked within it before
    // any engine object is looked up. A source that passed its cast is not null, so the calls may
    // dereference it.
    if (dynamic_cast<const Signals::EnableInteractionInput*>(input)) {
        if (dynamic_cast<const velmora::Physics::Interactions::Interaction*>(source)) {
            enableInteraction(targets, *input, *source, value);
        }
    } else if (dynamic_cast<const Signals::EngageInput*>(input)) {
        if (dynamic_cast<const velmora::DriveTrain::AutomaticClutch*>(source)) {
            // The model's automatic clutch is driven as a dry clutch connector in the engine,
            // whose setEngage takes the signal's value unchanged.
            switchConnector(targets, *input, &kvoDriveTrain::DryClutch::setEngage, value);
        } else {
            logCorruptInput(*input);
        }
    } else if (dynamic_cast<const Signals::ActivateInput*>(input)) {
        if (dynamic_cast<const velmora::Robotics::EndEffectors::VacuumGripper*>(source)) {
            activateGripper(targets, *input, *source, value);
        } else {
            logCorruptInput(*input);
        }
    } else if (dynamic_cast<const velmora::DriveTrain::Signals::TorqueConverterLockUpInput*>(
                   input)) {
        if (dynamic_cast<const velmora::DriveTrain::EmpiricalTorqueConverter*>(source)) {
            switchConnector(targets, *input, &kvoDriveTrain::TorqueConverter::enableLockUp, value);
        } else {
            VELMORA_LOG_ERROR("Invalid source {} in BoolInput", nameOrNull(source));
        }
    } else {
        // targetAs has already ruled out null here, so the name can be read directly; what remains
        // is a bool input of a kind that no branch handles.
        VELMORA_LOG_ERROR("Invalid target {} in BoolInputSignal", input->getName());
    }
}

} // namespace kvovelmora
