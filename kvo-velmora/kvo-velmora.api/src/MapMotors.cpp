// Motors, ranges and springs: each becomes a controller of the joint of the mate it acts on
// (its own motor, range or lock the first time, a secondary one after that), or of a joint of
// its own when no mapped mate fits; a velocity motor on a drive-train shaft becomes a velocity
// constraint on the shaft's unit.

#include "kvovelmora/VelmoraToKvoMapper.h"

#include "kvovelmora/EngineName.h"
#include "kvovelmora/JointCompliance.h"

#include "velmora/Log.h"
#include "velmora/Physics/Interactions/Flexibility/LinearElastic.h"
#include "velmora/Physics1D/Bodies/RotationalBody.h"
#include "velmora/Physics1D/Charges/MateConnector.h"
#include "velmora/Physics1D/Interactions/RotationalVelocityMotor.h"
#include "velmora/Physics3D/Interactions/Cylindrical.h"
#include "velmora/Physics3D/Interactions/ForceMotor.h"
#include "velmora/Physics3D/Interactions/Hinge.h"
#include "velmora/Physics3D/Interactions/LinearRange.h"
#include "velmora/Physics3D/Interactions/LinearSpring.h"
#include "velmora/Physics3D/Interactions/LinearVelocityMotor.h"
#include "velmora/Physics3D/Interactions/Prismatic.h"
#include "velmora/Physics3D/Interactions/RotationalRange.h"
#include "velmora/Physics3D/Interactions/RotationalVelocityMotor.h"
#include "velmora/Physics3D/Interactions/TorqueMotor.h"
#include "velmora/Physics3D/Interactions/TorsionSpring.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

namespace kvovelmora {

namespace {

namespace Interactions = velmora::Physics3D::Interactions;

// An effort motor is a target-speed controller held at speed 0 that always applies its effort.
constexpr double effortMotorCompliance = 1e-16;

// A controller hangs on the joint it acts on, which may be of another system than its
// interaction: it is named by its interaction's engine path, by which the signal listeners find
// it wherever it hangs.
kvo::Name controllerName(const velmora::Core::Object& interaction)
{
    return VelmoraToKvoMapper::mapName(enginePath(interaction));
}

// The own controller of a controller's class on a one- or two-degree-of-freedom joint.
template <typename Controller>
Controller* ownController(const kvo::Constraint1DOF& joint)
{
    if constexpr (std::is_same_v<Controller, kvo::TargetSpeedController>) {
        return joint.getMotor1D();
    } else if constexpr (std::is_same_v<Controller, kvo::RangeController>) {
        return joint.getRange1D();
    } else {
        return joint.getLock1D();
    }
}

template <typename Controller>
Controller* ownController(const kvo::Constraint2DOF& joint, std::size_t dof)
{
    if constexpr (std::is_same_v<Controller, kvo::TargetSpeedController>) {
        return joint.getMotor1D(dof);
    } else if constexpr (std::is_same_v<Controller, kvo::RangeController>) {
        return joint.getRange1D(dof);
    } else {
        return joint.getLock1D(dof);
    }
}

// A further controller of the class on the first angle of the joint of that type, added to the
// joint under the interaction's name.
template <typename Controller, typename Model, typename Recipe>
void appendController(kvo::Constraint& joint, kvo::Angle::Type angleType, const Model& interaction,
                      const Recipe& configure)
{
    kvo::AttachmentPair* pair = joint.getAttachmentPair();
    for (const auto& angle : pair->getAngles()) {
        if (angle->getType() == angleType) {
            const kvo::ref_ptr<Controller> controller =
                new Controller(kvo::ConstraintAngleBasedData(pair, angle.get()));
            joint.addSecondaryConstraint(controllerName(interaction), controller.get());
            configure(*controller, interaction);
            return;
        }
    }
    VELMORA_LOG_ERROR("Missing kvo::Angle for {}", interaction.getName());
}

// The bit of a joint's own controller of the class on a degree of freedom among the used ones
// of its mate's record.
template <typename Controller>
std::uint8_t usedBit(std::size_t dof)
{
    constexpr std::size_t kind = std::is_same_v<Controller, kvo::TargetSpeedController> ? 0
                                 : std::is_same_v<Controller, kvo::RangeController>     ? 1
                                                                                        : 2;
    return static_cast<std::uint8_t>(1U << (kind + 3 * dof));
}

// The joint's own controller the first time an interaction reaches it, a secondary one after.
template <typename Controller, typename Model, typename Recipe>
void configureOrAppend(std::uint8_t& used, std::uint8_t bit, kvo::Constraint& joint,
                       Controller* own, kvo::Angle::Type angleType, const Model& interaction,
                       const Recipe& configure)
{
    if (own && (used & bit) == 0) {
        used |= bit;
        configure(*own, interaction);
    } else {
        appendController<Controller>(joint, angleType, interaction, configure);
    }
}

// The force range of row 0, as the model gives it.
void setEffortRange(kvo::ElementaryConstraint& controller,
                    const velmora::Physics::Interactions::Interaction1DOF& interaction)
{
    controller.setForceRange(interaction.min_effort(), interaction.max_effort(), 0);
}

void configureVelocityMotor(kvo::TargetSpeedController& controller,
                            const Interactions::VelocityMotor& motor)
{
    controller.setCompliance(motor.gain() > 0.0 ? 1.0 / motor.gain()
                                                : std::numeric_limits<double>::max());
    controller.setEnable(motor.enabled());
    controller.setSpeed(motor.target_speed());
    if (motor.zero_speed_as_spring()) {
        // The spring's flexibility only scales its damping; it sets no compliance.
        controller.setLockedAtZeroSpeed(true);
        applyRowDissipation(controller, 0, motor.zero_speed_spring_dissipation_ref(),
                            motor.zero_speed_spring_flexibility_ref());
    }
    setEffortRange(controller, motor);
    controller.setName(controllerName(motor));
}

// A torque or force motor: the default effort held within the effort bounds, the minimum
// winning when they cross.
void configureEffortMotor(kvo::TargetSpeedController& controller,
                          const velmora::Physics::Interactions::Interaction1DOF& motor,
                          double defaultEffort)
{
    controller.setCompliance(effortMotorCompliance);
    controller.setEnable(true);
    controller.setSpeed(0.0);
    const double effort = std::max(motor.min_effort(), std::min(motor.max_effort(), defaultEffort));
    controller.setForceRange(effort, effort, 0);
    controller.setName(controllerName(motor));
}

void configureTorqueMotor(kvo::TargetSpeedController& controller,
                          const Interactions::TorqueMotor& motor)
{
    configureEffortMotor(controller, motor, motor.default_torque());
}

void configureForceMotor(kvo::TargetSpeedController& controller,
                         const Interactions::ForceMotor& motor)
{
    configureEffortMotor(controller, motor, motor.default_force());
}

// The enabling, damping and compliance of row 0 that ranges and springs share.
template <typename Model>
void configureElasticRow(kvo::BasicControllerConstraint& controller, const Model& interaction)
{
    controller.setEnable(interaction.enabled());
    applyRowDissipation(controller, 0, interaction.dissipation_ref(),
                        interaction.flexibility_ref());
    applyRowFlexibility(controller, 0, interaction.flexibility_ref());
}

void configureRange(kvo::RangeController& controller,
                    const Interactions::RangeInteraction1DOF& range)
{
    configureElasticRow(controller, range);
    controller.setRange(std::min(range.start(), range.end()), std::max(range.start(), range.end()));
    // Set after the flexibility, so that a free flexibility's zero force range does not stay.
    setEffortRange(controller, range);
    controller.setName(controllerName(range));
}

template <typename Spring>
void configureSpring(kvo::LockController& controller, const Spring& spring, double position)
{
    configureElasticRow(controller, spring);
    setEffortRange(controller, spring);
    controller.setPosition(position);
    controller.setName(controllerName(spring));
}

void configureTorsionSpring(kvo::LockController& controller,
                            const Interactions::TorsionSpring& spring)
{
    configureSpring(controller, spring, spring.angle());
}

void configureLinearSpring(kvo::LockController& controller,
                           const Interactions::LinearSpring& spring)
{
    configureSpring(controller, spring, spring.position());
}

} // namespace

std::size_t VelmoraToKvoMapper::findMateForInteraction(const InteractionPtr& interaction) const
{
    const auto charges = interaction->charges_ref();
    if (charges.empty() || charges.size() > 2) {
        return MappedMate::none;
    }
    const auto found = m_connectorToMate.find(charges[0]);
    if (found == m_connectorToMate.end()) {
        return MappedMate::none;
    }
    const velmora::Core::Object* second = charges.size() > 1 ? charges[1] : nullptr;
    for (std::size_t at = found->second.first; at != MappedMate::none;
         at = m_mappedMates[at].next) {
        const MappedMate& mate = m_mappedMates[at];
        if (mate.mate != interaction.get() && mate.chargeCount == charges.size() &&
            mate.secondCharge == second) {
            return at;
        }
    }
    return MappedMate::none;
}

template <typename Joint, typename Controller, typename Model, typename Recipe>
void VelmoraToKvoMapper::mapInteraction1DOF(const std::shared_ptr<Model>& interaction,
                                            std::size_t mateIndex, kvoSDK::Assembly& assembly,
                                            const std::string& name, const SystemPtr& system,
                                            const Recipe& configure)
{
    // The angle type of the free coordinate, and the degree of freedom of a cylindrical joint
    // of the same kind: 1 rotational, 0 translational.
    constexpr kvo::Angle::Type angleType =
        std::is_same_v<Joint, kvo::Hinge> ? kvo::Dof::ROTATIONAL : kvo::Dof::TRANSLATIONAL;
    MappedMate* mate = mateIndex == MappedMate::none ? nullptr : &m_mappedMates[mateIndex];
    constexpr bool rotational = std::is_same_v<Joint, kvo::Hinge>;
    if (mate && (rotational ? mate->hinge : mate->prismatic)) {
        if (kvo::Constraint1DOF* found = mate->oneDof.get()) {
            configureOrAppend(mate->usedControllers, usedBit<Controller>(0), *found,
                              ownController<Controller>(*found), angleType, *interaction,
                              configure);
            return;
        }
    } else if (mate && mate->cylindrical) {
        if (kvo::Constraint2DOF* found = mate->twoDof.get()) {
            configureOrAppend(mate->usedControllers, usedBit<Controller>(angleType), *found,
                              ownController<Controller>(*found, angleType), angleType, *interaction,
                              configure);
            return;
        }
    }
    // No mapped mate of the kind: a joint of its own, which only its controller holds.
    const kvo::ref_ptr<Joint> joint = createJoint<Joint>(interaction, name, system);
    if (!joint) {
        return;
    }
    joint->setForceRange(kvo::RangeReal(0.0, 0.0));
    joint->setName(mapName(engineName(*interaction)));
    configure(*ownController<Controller>(*joint), *interaction);
    assembly.add(joint.get());
}

kvoDriveTrain::VelocityConstraintRef VelmoraToKvoMapper::mapVelocityMotor1D(
    const std::shared_ptr<velmora::Physics1D::Interactions::RotationalVelocityMotor>& motor) const
{
    const auto charges = motor->charges();
    if (charges.empty() || !charges.front()) {
        return nullptr;
    }
    const auto body = std::dynamic_pointer_cast<velmora::Physics1D::Bodies::RotationalBody>(
        charges.front()->getOwner());
    const auto found = body ? m_shafts.find(body) : m_shafts.end();
    auto* unit = found != m_shafts.end()
                     ? dynamic_cast<kvoPowerLine::RotationalUnit*>(found->second.get())
                     : nullptr;
    if (!unit) {
        return nullptr;
    }
    kvoDriveTrain::VelocityConstraintRef constraint = new kvoDriveTrain::VelocityConstraint(unit);
    constraint->setForceRange(kvo::RangeReal(std::min(motor->min_effort(), motor->max_effort()),
                                             std::max(motor->min_effort(), motor->max_effort())));
    constraint->setName(mapName(engineName(*motor)));
    constraint->setTargetVelocity(motor->target_speed());
    return constraint;
}

void VelmoraToKvoMapper::mapMotorsRangesAndSprings(const SystemPtr& system,
                                                   kvoSDK::Assembly& assembly)
{
    const auto mapAll = [&](auto joint, auto controller, auto model, const auto& configure) {
        using Joint = typename decltype(joint)::type;
        using Controller = typename decltype(controller)::type;
        using Model = typename decltype(model)::type;
        for (const auto& [member, interaction] : membersOf(*system).entriesOf<Model>()) {
            mapInteraction1DOF<Joint, Controller>(interaction, findMateForInteraction(interaction),
                                                  assembly, member, system, configure);
        }
    };
    using Hinge = std::type_identity<kvo::Hinge>;
    using Prismatic = std::type_identity<kvo::Prismatic>;
    using Motor = std::type_identity<kvo::TargetSpeedController>;
    using Range = std::type_identity<kvo::RangeController>;
    using Lock = std::type_identity<kvo::LockController>;

    // The motor, range and lock of the free degree of freedom of each joint made (of both of a
    // cylindrical one) are taken at most once each: the mates' records tell which are taken.
    mapAll(Hinge(), Motor(), std::type_identity<Interactions::RotationalVelocityMotor>(),
           configureVelocityMotor);
    mapAll(Hinge(), Motor(), std::type_identity<Interactions::TorqueMotor>(), configureTorqueMotor);
    for (const auto& [member, motor] :
         membersOf(*system)
             .entriesOf<velmora::Physics1D::Interactions::RotationalVelocityMotor>()) {
        if (const auto constraint = mapVelocityMotor1D(motor)) {
            assembly.add(constraint.get());
        }
    }
    mapAll(Prismatic(), Motor(), std::type_identity<Interactions::LinearVelocityMotor>(),
           configureVelocityMotor);
    mapAll(Prismatic(), Motor(), std::type_identity<Interactions::ForceMotor>(),
           configureForceMotor);
    mapAll(Hinge(), Range(), std::type_identity<Interactions::RotationalRange>(), configureRange);
    mapAll(Prismatic(), Range(), std::type_identity<Interactions::LinearRange>(), configureRange);
    mapAll(Hinge(), Lock(), std::type_identity<Interactions::TorsionSpring>(),
           configureTorsionSpring);
    mapAll(Prismatic(), Lock(), std::type_identity<Interactions::LinearSpring>(),
           configureLinearSpring);
}

} // namespace kvovelmora
